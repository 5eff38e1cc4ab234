#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: photos as phones and cameras write them, to `quillon --pdf` on
"3x3": a 12-megapixel HEIC, and a 24-megapixel JPEG with and without an
Adobe RGB profile (converted to sRGB at load). Wall time is the median of
runs, memory the peak resident size. Never part of the tests.

    python3 bench/pictures.py [--quillon build/src/app/quillon] [--runs 5]
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import make_photo, measure  # noqa: E402

ADOBE = "/usr/share/color/icc/colord/AdobeRGB1998.icc"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quillon", default="build/src/app/quillon")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory() as work:
        png = os.path.join(work, "photo12.png")
        make_photo(png, 4000, 3000)
        subprocess.run(["convert", png, "-strip", "PNG24:" + png], check=True)
        heic = os.path.join(work, "photo12.heic")
        subprocess.run(["heif-enc", "-q", "85", png, "-o", heic], check=True,
                       stdout=subprocess.DEVNULL)
        plain = os.path.join(work, "photo24.jpg")
        make_photo(plain, 6000, 4000)
        adobe = os.path.join(work, "photo24-adobe.jpg")
        # The same pixels taken as Adobe RGB: the profile is embedded, not applied.
        subprocess.run(["convert", plain, "-profile", ADOBE, adobe], check=True)
        pdf = os.path.join(work, "sheet.pdf")
        rows = [("12 MP HEIC", heic), ("24 MP JPEG, no profile", plain),
                ("24 MP JPEG, Adobe RGB profile", adobe)]
        print("| picture | file | --pdf on 3x3 s | peak MiB |")
        print("|---|---|---|---|")
        for name, path in rows:
            t, mem = measure([args.quillon, "--pdf", pdf, path, "--layout", "3x3"], args.runs)
            print(f"| {name} | {os.path.getsize(path) / 1e6:.1f} MB | {t:.3f} | {mem:.0f} |",
                  flush=True)


if __name__ == "__main__":
    main()
