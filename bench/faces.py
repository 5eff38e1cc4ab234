#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: `quillon --pdf --frame face` against `--frame fill` of the same
24-megapixel JPEG with a face (the public-domain astronaut portrait from
python3-skimage, enlarged into a camera-like photo), on "3x4", side by side,
alternating. Wall time is the median of runs, memory the peak resident size.
Never part of the tests.

    python3 bench/faces.py [--quillon build/src/app/quillon] [--runs 5]
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import make_portrait, measure  # noqa: E402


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
            for frame in ("fill", "face"):
                t, peak = measure([args.quillon, "--pdf", pdf, photo, "--layout", "3x4",
                                   "--frame", frame, "--no-mirror"], 1)
                rows.setdefault(frame, []).append((t, peak))
        size = os.path.getsize(photo) / 1e6
        print("| photo | file | --frame | quillon --pdf s | peak MiB |")
        print("|---|---|---|---|---|")
        for frame, runs in rows.items():
            times = sorted(t for t, _ in runs)
            print(f"| 24 MP JPEG, one face | {size:.1f} MB | {frame} | "
                  f"{times[len(times) // 2]:.3f} | {max(p for _, p in runs):.0f} |")


if __name__ == "__main__":
    main()
