#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: printing through a printer's colour profile. A 24-megapixel
camera-like JPEG on "2x2 Sem Bordas" (140 tiles) and "3x3" (35), written as
the PDF a printer gets, without a profile and through one (a display
profile from colord-data, matrix and curves, and a printer profile in
tables of 33 points a side, both intents), side by side, alternating. Wall
time is the median of runs, memory the peak resident size. Never part of
the tests.

    python3 bench/colour.py [--quillon build/src/app/quillon] [--runs 5]
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import make_photo, measure  # noqa: E402

MATRIX = "/usr/share/color/icc/colord/AdobeRGB1998.icc"


def make_table_profile(work):
    """The test suite's printer profile in tables (33 points a side, its
    perceptual table unlike its colorimetric one), written by
    quillon_bench_tableprofile. None when that is not built."""
    helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "bench",
                          "quillon_bench_tableprofile")
    if not os.access(helper, os.X_OK):
        return None
    path = os.path.join(work, "impressora.icc")
    subprocess.run([helper, path], check=True)
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quillon", default="build/src/app/quillon")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory() as work:
        photo = os.path.join(work, "foto24.jpg")
        make_photo(photo, 6000, 4000)
        cases = [("no profile", []),
                 ("matrix profile, relative", ["--profile", MATRIX]),
                 ("matrix profile, perceptual", ["--profile", MATRIX, "--intent", "perceptual"])]
        table = make_table_profile(work)
        if table:
            cases += [("table profile, relative", ["--profile", table]),
                      ("table profile, perceptual", ["--profile", table, "--intent", "perceptual"])]
        pdf = os.path.join(work, "sheet.pdf")
        rows = {}
        for _ in range(args.runs):
            for layout in ("2x2 Sem Bordas", "3x3"):
                for name, options in cases:
                    t, peak = measure([args.quillon, "--pdf", pdf, photo, "--layout", layout] +
                                      options, 1)
                    rows.setdefault((layout, name), []).append((t, peak))
        print("| layout | colour | quillon --pdf s (median) | x no profile | peak MiB |")
        print("|---|---|---|---|---|")
        for layout in ("2x2 Sem Bordas", "3x3"):
            base = sorted(t for t, _ in rows[(layout, "no profile")])
            base = base[len(base) // 2]
            for name, _ in cases:
                runs = rows[(layout, name)]
                times = sorted(t for t, _ in runs)
                median = times[len(times) // 2]
                print(f"| {layout} | {name} | {median:.3f} | {median / base:.2f} "
                      f"| {max(p for _, p in runs):.0f} |")


if __name__ == "__main__":
    main()
