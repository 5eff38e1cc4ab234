#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: ID photos from a 24-megapixel JPEG with a face (the
public-domain astronaut portrait from python3-skimage, three times its
size, off-centre in a camera-sized photo), and from close-ups that the
face fills, as phone portraits are (the public-domain officer's portrait
from python-matplotlib-data enlarged to 26 and 48 megapixels), side by
side, alternating: `--frame fill` and `--frame face` on "3x4", and a
document's photos (`--id icao-35x45`, levelled) with the background kept
and replaced. Wall time is the median of runs, memory the peak resident
size. Never part of the tests.

    python3 bench/idphotos.py [--quillon build/src/app/quillon] [--runs 5]
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import make_portrait, measure  # noqa: E402

OFFICER = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg"


def make_close_up(work, width, height):
    """The officer's portrait (512 x 600) enlarged to width x height, with
    camera grain: a face that fills a phone's photo. Returns its path."""
    photo = os.path.join(work, f"perto{width}x{height}.jpg")
    subprocess.run(["convert", OFFICER, "-resize", f"{width}x{height}!", "-attenuate", "0.4",
                    "+noise", "Gaussian", "-quality", "92", photo], check=True)
    return photo

CASES = [
    ("--frame fill", ["--layout", "3x4", "--frame", "fill", "--no-mirror"]),
    ("--frame face", ["--layout", "3x4", "--frame", "face", "--no-mirror"]),
    ("--id icao-35x45", ["--id", "icao-35x45"]),
    ("--id icao-35x45 --background white", ["--id", "icao-35x45", "--background", "white"]),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quillon", default="build/src/app/quillon")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory() as work:
        photos = [
            ("24 MP, a face off-centre", make_portrait(work)),
            ("26 MP close-up", make_close_up(work, 4704, 5513)),
            ("48 MP close-up", make_close_up(work, 6400, 7500)),
        ]
        pdf = os.path.join(work, "sheet.pdf")
        rows = {}
        for _ in range(args.runs):
            for photo_name, photo in photos:
                for name, options in CASES:
                    t, peak = measure([args.quillon, "--pdf", pdf, photo] + options, 1)
                    rows.setdefault((photo_name, name), []).append((t, peak))
        print("| photo | case | quillon --pdf s (median) | peak MiB |")
        print("|---|---|---|---|")
        for photo_name, _ in photos:
            for name, _ in CASES:
                runs = rows[(photo_name, name)]
                times = sorted(t for t, _ in runs)
                print(f"| {photo_name} | {name} | {times[len(times) // 2]:.3f} "
                      f"| {max(p for _, p in runs):.0f} |")


if __name__ == "__main__":
    main()
