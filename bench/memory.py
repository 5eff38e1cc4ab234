#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: the memory of a sheet of forty different 12 MP JPEG photos
filled into "3x3", in each mode that writes it: --pdf, --image, and both
again from the sheet saved with --save-sheet. Every mode reads each photo
cut to its frame at the size it prints, one at a time, so that none holds
forty decoded photos. Gives the peak resident memory and the time, median
of the runs. Never part of the tests.

    python3 bench/memory.py [--quillon build/src/app/quillon] [--runs 3] [--photos 40]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from run import measure  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quillon", default="build/src/app/quillon")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--photos", type=int, default=40)
    args = ap.parse_args()
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory() as work:
        photos = []
        for i in range(args.photos):
            path = os.path.join(work, f"foto{i:02d}.jpg")
            # Each its own gradient and grain, so that no two decode alike.
            hue = (i * 37) % 360
            subprocess.run(["convert", "-size", "4000x3000",
                            f"gradient:hsl({hue},70%,70%)-hsl({(hue + 150) % 360},60%,30%)",
                            "-attenuate", "0.5", "+noise", "Gaussian", "-quality", "90", path],
                           check=True)
            photos.append(path)
        sheet = os.path.join(work, "folha.json")
        subprocess.run([args.quillon, "--save-sheet", sheet] + photos +
                       ["--layout", "3x3", "--frame", "fill"], check=True,
                       stdout=subprocess.DEVNULL)
        pdf, image = os.path.join(work, "folha.pdf"), os.path.join(work, "folha.jpg")
        jobs = {
            "--pdf": ["--pdf", pdf] + photos + ["--layout", "3x3", "--frame", "fill"],
            "--image": ["--image", image] + photos + ["--layout", "3x3", "--frame", "fill"],
            "--pdf --sheet": ["--pdf", pdf, "--sheet", sheet],
            "--image --sheet": ["--image", image, "--sheet", sheet],
        }
        print(f"{args.photos} photos of 12 MP on \"3x3\", filled, median of {args.runs}:\n")
        print("| mode | s | peak MiB |")
        print("|---|---|---|")
        for name, options in jobs.items():
            times, peaks = [], []
            for _ in range(args.runs):
                t, m = measure([args.quillon] + options, 1)
                times.append(t)
                peaks.append(m)
            print(f"| {name} | {statistics.median(times):.2f} | {max(peaks):.0f} |")


if __name__ == "__main__":
    main()
