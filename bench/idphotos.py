#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: ID photos from a 24-megapixel JPEG with a face (the
public-domain astronaut portrait from python3-skimage, three times its
size, off-centre in a camera-sized photo), side by side, alternating:
`--frame fill` and `--frame face` on "3x4", and a document's photos
(`--id icao-35x45`, levelled) with the background kept and replaced.
Wall time is the median of runs, memory the peak resident size. Never
part of the tests.

    python3 bench/idphotos.py [--quillon build/src/app/quillon] [--runs 5]
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import make_portrait, measure  # noqa: E402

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
        photo = make_portrait(work)
        pdf = os.path.join(work, "sheet.pdf")
        rows = {}
        for _ in range(args.runs):
            for name, options in CASES:
                t, peak = measure([args.quillon, "--pdf", pdf, photo] + options, 1)
                rows.setdefault(name, []).append((t, peak))
        print("| 24 MP JPEG, one face | quillon --pdf s (median) | peak MiB |")
        print("|---|---|---|")
        for name, _ in CASES:
            runs = rows[name]
            times = sorted(t for t, _ in runs)
            print(f"| {name} | {times[len(times) // 2]:.3f} | {max(p for _, p in runs):.0f} |")


if __name__ == "__main__":
    main()
