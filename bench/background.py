#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: how clean a new background is, on real portraits with
regions marked by hand (boxes of background and of the person, in each
photo's own pixels). Each photo is made ready with a white background as a
35 x 45 mm document's photo (build/bench/quillon_bench_backgroundsurvey);
within the document's frame, each background box's share of pixels turned
white (every channel at 247 or more) and each person box's mean change
(levels, 0 to 255, over the three channels). Never part of the tests.

    python3 bench/background.py [--survey build/bench/quillon_bench_backgroundsurvey]

The photos are those scripts/fetch-photos.sh takes out of their packages
($QUILLON_PHOTOS, or ~/.cache/quillon/photos), and two that Debian installs.
"""
import argparse
import os
import subprocess
import sys
import tempfile

CACHE = os.environ.get("QUILLON_PHOTOS") or os.path.join(
    os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "quillon", "photos")

# photo: (what its background is, background boxes, person boxes); x1, y1, x2, y2.
REGIONS = {
    os.path.join(CACHE, "gramps-Aksel_Andersson.jpg"): (
        "dark, mottled; dark coat",
        [(130, 10, 170, 100), (360, 10, 400, 90), (128, 180, 150, 240)],
        [(210, 120, 330, 200), (230, 260, 320, 330), (340, 300, 400, 355)]),
    os.path.join(CACHE, "gramps-E_W_Dahlgren.jpg"): (
        "dark brown wall; bald, dark dinner jacket",
        [(250, 10, 290, 80), (500, 10, 570, 100), (248, 150, 268, 220)],
        [(330, 170, 450, 260), (480, 380, 560, 430), (400, 390, 440, 430)]),
    os.path.join(CACHE, "kphotoalbum-anne_helene.jpg"): (
        "a beach: sky, sand, people",
        [(117, 90, 135, 130), (235, 90, 253, 140), (242, 170, 253, 230)],
        [(150, 150, 220, 230), (150, 255, 200, 266)]),
    "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg": (
        "a flag and the sky; a cap",
        [(120, 5, 175, 35), (360, 10, 405, 80), (375, 150, 405, 250), (120, 200, 140, 280)],
        [(200, 180, 330, 290), (170, 90, 360, 150), (130, 340, 200, 365)]),
    "/usr/lib/python3/dist-packages/skimage/data/astronaut.png": (
        "a flag, a wall",
        [(147, 5, 165, 40), (285, 5, 302, 60), (290, 125, 302, 145)],
        [(185, 80, 265, 160), (170, 20, 280, 60), (190, 180, 260, 200)]),
    os.path.join(CACHE, "rmagick-Flower_Hat.jpg"): (
        "plain sky; a white hat, a hand raised",
        [(1, 25, 12, 55)],
        [(60, 110, 120, 170), (30, 20, 90, 50), (40, 0, 110, 20), (40, 215, 110, 245)]),
    os.path.join(CACHE, "gramps-O3.jpg"): (
        "plain white; a tweed hat",
        [(5, 5, 60, 70), (200, 5, 240, 60)],
        [(70, 120, 170, 190), (80, 10, 170, 60)]),
    os.path.join(CACHE, "gramps-Alimehemet.jpg"): (
        "an engraving's hatching; a fez",
        [(110, 80, 150, 160), (310, 80, 330, 170)],
        [(180, 150, 280, 230), (120, 300, 200, 320)]),
}


def load(path):
    """The image as rows of (r, g, b), through ImageMagick's plain text."""
    text = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    return int(size[0]), int(size[1]), text


def pixels(image, box):
    w, h, data = image
    x1, y1, x2, y2 = (max(0, min(v, lim)) for v, lim in zip(box, (w, h, w, h)))
    for y in range(y1, y2):
        row = data[3 * (y * w + x1):3 * (y * w + x2)]
        for i in range(0, len(row), 3):
            yield row[i], row[i + 1], row[i + 2]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--survey", default="build/bench/quillon_bench_backgroundsurvey")
    args = ap.parse_args()
    photos = [p for p in REGIONS if os.path.exists(p)]
    missing = [p for p in REGIONS if not os.path.exists(p)]
    if missing:
        sys.exit("missing (run scripts/fetch-photos.sh): " + ", ".join(missing))
    with tempfile.TemporaryDirectory() as work:
        out = subprocess.run([args.survey, work] + photos, check=True, capture_output=True,
                             text=True).stdout
        rows = {r.split("\t")[0]: r.split("\t") for r in out.splitlines()[1:]}
        print("| photo | background | regions turned white (share each) | person change "
              "(levels each) | clothes lost | s |")
        print("|---|---|---|---|---|---|")
        worst_bg, worst_person = 1.0, 0.0
        for path in photos:
            name = os.path.splitext(os.path.basename(path))[0]
            what, bg, person = REGIONS[path]
            row = rows.get(name)
            if not row or len(row) < 7:
                print(f"| {name} | {what} | {row[1] if row else 'no answer'} | | |")
                continue
            scale = float(row[1])
            frame = [float(v) for v in row[3:7]]
            orig = load(os.path.join(work, name + ".orig.png"))
            white = load(os.path.join(work, name + ".white.png"))

            def inside(box):
                # The box as the document's frame shows it, in the images' pixels.
                x1, y1 = max(box[0], frame[0]), max(box[1], frame[1])
                x2, y2 = min(box[2], frame[2]), min(box[3], frame[3])
                if x2 - x1 < 2 or y2 - y1 < 2:
                    return None
                return tuple(int(round(v * scale)) for v in (x1, y1, x2, y2))

            shares, changes = [], []
            for box in bg:
                b = inside(box)
                if b is None:
                    shares.append("outside")
                    continue
                px = list(pixels(white, b))
                share = sum(1 for p in px if min(p) >= 247) / max(1, len(px))
                worst_bg = min(worst_bg, share)
                shares.append(f"{100 * share:.1f} %")
            for box in person:
                b = inside(box)
                if b is None:
                    changes.append("outside")
                    continue
                a, c = list(pixels(orig, b)), list(pixels(white, b))
                change = sum(abs(p - q) for u, v in zip(a, c) for p, q in zip(u, v)) / (
                    3 * max(1, len(a)))
                worst_person = max(worst_person, change)
                changes.append(f"{change:.2f}")
            print(f"| {name} | {what} | {', '.join(shares)} | {', '.join(changes)} "
                  f"| {float(row[7]):.2f} | {float(row[2]):.2f} |")
        print(f"\nworst background region: {100 * worst_bg:.1f} % white; "
              f"worst person region: {worst_person:.2f} levels")


if __name__ == "__main__":
    main()
