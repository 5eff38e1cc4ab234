#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: a sheet of 8 different 24 MP JPEG photos. Times
`quillon --pdf` sharing "3x4" among them (and one --count job of several
sheets) against the sum of one full djpeg decode of each photo, alternating,
and gives quillon's peak resident memory. Never part of the tests.

    python3 bench/several.py [--quillon build/src/app/quillon] [--runs 5]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from run import measure  # noqa: E402

COLOURS = ["#f0b070-#3060a0", "#a0f070-#603090", "#70a0f0-#906030", "#f07090-#30a060",
           "#e0e060-#2040a0", "#60e0e0-#a04020", "#c080f0-#408020", "#80c0c0-#c04080"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quillon", default="build/src/app/quillon")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory() as work:
        photos = []
        for i, colours in enumerate(COLOURS):
            path = os.path.join(work, f"foto{i}.jpg")
            # Each its own gradient, so that no two decode alike.
            subprocess.run(["convert", "-size", "6000x4000", f"gradient:{colours}",
                            "-attenuate", "0.6", "+noise", "Gaussian", "-quality", "92", path],
                           check=True)
            photos.append(path)
        out = os.path.join(work, "folha.pdf")
        jobs = {
            "3x4, 8 pictures sharing (36 tiles)": ["--layout", "3x4"],
            "8x8, --count 2 (3 sheets)": ["--layout", "8x8", "--count", "2"],
        }
        print("| job | quillon s | sum of 8 djpeg s | ratio | quillon peak MiB |")
        print("|---|---|---|---|---|")
        for name, options in jobs.items():
            q, d, peak = [], [], 0
            # Alternating, so that the machine's load falls on both alike.
            for _ in range(args.runs):
                t, m = measure([args.quillon, "--pdf", out] + photos + options, 1)
                q.append(t)
                peak = max(peak, m)
                d.append(sum(measure(["djpeg", "-outfile", os.devnull, p], 1)[0] for p in photos))
            qm, dm = statistics.median(q), statistics.median(d)
            print(f"| {name} | {qm:.2f} | {dm:.2f} | {qm / dm:.2f}x | {peak:.0f} |")


if __name__ == "__main__":
    main()
