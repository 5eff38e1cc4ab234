#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: `quillon --print` of a 24-megapixel JPEG on "8x8" to a queue on
an Epson ESC/P-R driver, against one full djpeg decode of the same file,
timed in alternation. Starts its own private CUPS server (the test script's)
and waits for each job to leave the queue before the next run, so that the
driver's work does not weigh on the next timing. Never part of the tests.

    python3 bench/printer.py [--quillon build/src/app/quillon] [--runs 5]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import make_photo, measure  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def wait_idle():
    for _ in range(600):
        if not subprocess.run(["lpstat", "-o"], capture_output=True, text=True).stdout.strip():
            return
        time.sleep(0.1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quillon", default="build/src/app/quillon")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    server = tempfile.mkdtemp(prefix="quillon-bench-cups.", dir="/tmp")
    script = os.path.join(ROOT, "scripts", "cups-test-server.sh")
    sock = subprocess.run([script, "start", server], check=True, capture_output=True,
                          text=True).stdout.strip()
    os.environ.update(CUPS_SERVER=sock, QT_QPA_PLATFORM="offscreen")
    try:
        with tempfile.TemporaryDirectory() as work:
            photo = os.path.join(work, "photo24.jpg")
            make_photo(photo, 6000, 4000)
            size = os.path.getsize(photo)
            q_times, d_times, peak = [], [], 0
            for _ in range(args.runs):
                d, _ = measure(["djpeg", "-outfile", os.devnull, photo], 1)
                q, mem = measure([args.quillon, "--print", photo, "--layout", "8x8",
                                  "--printer", "quillon-epson"], 1)
                wait_idle()
                d_times.append(d)
                q_times.append(q)
                peak = max(peak, mem)
            spool = os.path.join(server, "spool")
            jobs = sorted(f for f in os.listdir(spool) if f.startswith("d"))
            job = os.path.getsize(os.path.join(spool, jobs[-1]))
            q, d = statistics.median(q_times), statistics.median(d_times)
            print("| photo | file | layout | queue | quillon --print s | djpeg s | ratio | "
                  "peak MiB | job | job / photo |")
            print("|---|---|---|---|---|---|---|---|---|---|")
            print(f"| 24 MP | {size / 1e6:.1f} MB | 8x8 | Epson ESC/P-R (300 dpi) | {q:.3f} | "
                  f"{d:.3f} | {q / d:.2f}x | {peak:.0f} | {job / 1e3:.0f} kB | "
                  f"{100 * job / size:.2f}% |")
    finally:
        subprocess.run([script, "stop", server])
        subprocess.run(["rm", "-rf", server])


if __name__ == "__main__":
    main()
