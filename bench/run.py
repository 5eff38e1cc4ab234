#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: quillon --pdf against a full djpeg decode and an ImageMagick
pipeline, for photos of 6, 24 and 48 megapixels on layouts of 6, 35 and 140
tiles, and loading each photo into the window's preview. Prints Markdown
tables of wall time (median of runs), peak memory and job size. Never part
of the tests.

    python3 bench/run.py [--quillon build/src/app/quillon]
                         [--preview build/bench/quillon_bench_preview] [--runs 3] [--quick]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

LAYOUTS = [("8x8", 6), ("3x3", 35), ("2x2 Sem Bordas", 140)]
PHOTOS = [(6, 3000, 2000), (24, 6000, 4000), (48, 8485, 5657)]


def measure(cmd, runs):
    """Median wall seconds and the largest peak RSS (MiB) over `runs` runs."""
    times, peak = [], 0
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        times.append(time.perf_counter() - start)
        err = proc.stderr.read().decode(errors="replace")
        proc.stderr.close()
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"failed: {' '.join(cmd)}\n{err}")
        peak = max(peak, usage.ru_maxrss / 1024)
    return statistics.median(times), peak


ASTRONAUT = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png"


def make_portrait(work):
    """A 24 MP camera-like JPEG with one face: the public-domain astronaut
    portrait (python3-skimage) three times its size, off-centre, as a phone
    frames a person. Returns its path."""
    background = os.path.join(work, "fundo.jpg")
    make_photo(background, 6000, 4000)
    photo = os.path.join(work, "retrato24.jpg")
    subprocess.run(["convert", background, "(", ASTRONAUT, "-resize", "300%", ")",
                    "-geometry", "+3400+900", "-composite", "-quality", "92", photo],
                   check=True)
    return photo


def make_photo(path, width, height):
    # Smooth shapes plus grain, so the JPEG is as hard to code as a camera photo.
    subprocess.run(["convert", "-size", f"{width}x{height}", "gradient:#f0b070-#3060a0",
                    "-fill", "#f8e8d8", "-draw",
                    f"circle {width//2},{height//2} {width//2},{height//5}",
                    "-attenuate", "0.6", "+noise", "Gaussian", "-quality", "92", path],
                   check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quillon", default="build/src/app/quillon")
    ap.add_argument("--preview", default="build/bench/quillon_bench_preview")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--quick", action="store_true", help="only the 24 MP photo on 140 tiles")
    args = ap.parse_args()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    os.environ.update(env)

    photos = [p for p in PHOTOS if not args.quick or p[0] == 24]
    layouts = [l for l in LAYOUTS if not args.quick or l[1] == 140]
    previews = []
    with tempfile.TemporaryDirectory() as work:
        print("| photo | file | layout | quillon s | djpeg s | ratio | ImageMagick s | speed-up | "
              "quillon MiB | ImageMagick MiB | job | job / photo |")
        print("|---|---|---|---|---|---|---|---|---|---|---|---|")
        for mp, w, h in photos:
            photo = os.path.join(work, f"photo{mp}.jpg")
            make_photo(photo, w, h)
            size = os.path.getsize(photo)
            djpeg_cmd = ["djpeg", "-outfile", os.devnull, photo]
            djpeg, _ = measure(djpeg_cmd, args.runs)
            shown = subprocess.run([args.preview, photo, str(max(3, args.runs))], check=True,
                                   capture_output=True, text=True).stdout.strip()
            previews.append((mp, float(shown), djpeg))
            for name, tiles in layouts:
                # The reference is timed again next to each row: the machine's load drifts.
                djpeg, _ = measure(djpeg_cmd, args.runs)
                pdf = os.path.join(work, "sheet.pdf")
                q, qmem = measure([args.quillon, "--pdf", pdf, photo, "--layout", name], args.runs)
                job = os.path.getsize(pdf)
                cols = {6: "2x3", 35: "5x7", 140: "10x14"}[tiles]
                px = {6: "1890x1890", 35: "709x709", 140: "473x473"}[tiles]
                tile = os.path.join(work, "t.png")
                sheet = os.path.join(work, "sheet.png")
                im_cmd = ["sh", "-c",
                          f"convert '{photo}' -flop -resize '{px}!' '{tile}' && "
                          f"montage '{tile}' -duplicate {tiles - 1} -tile {cols} "
                          f"-geometry +0+0 '{sheet}'"]
                im, immem = measure(im_cmd, max(1, args.runs // 2))
                print(f"| {mp} MP | {size / 1e6:.1f} MB | {name} ({tiles}) | {q:.3f} | "
                      f"{djpeg:.3f} | {q / djpeg:.2f}x | {im:.2f} | {im / q:.1f}x | "
                      f"{qmem:.0f} | {immem:.0f} | {job / 1e3:.0f} kB | "
                      f"{100 * job / size:.2f}% |", flush=True)
        print()
        print("| photo | into the window's preview s | djpeg s | ratio |")
        print("|---|---|---|---|")
        for mp, shown, djpeg in previews:
            print(f"| {mp} MP | {shown:.3f} | {djpeg:.3f} | {shown / djpeg:.2f}x |")


if __name__ == "__main__":
    main()
