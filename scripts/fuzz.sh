#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the copies conversion and the picture loader with libFuzzer and
# AddressSanitizer for SECONDS each (default 60), starting from the seed
# corpus. Crashes land in build-fuzz/findings/; copy a reproducer into
# fuzz/found/<target>/ so that the tests replay it from then on.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_FUZZ=ON \
    -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" >/dev/null
cmake --build "$root/build-fuzz" -j"$(nproc)" --target fuzz_copies fuzz_picture
corpus="$root/build-fuzz/corpus"
"$root/fuzz/make-corpus.sh" "$corpus" >/dev/null
mkdir -p "$root/build-fuzz/findings"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
status=0
for target in copies picture; do
    echo "== fuzz_$target, ${seconds}s"
    # git keeps no empty folder: a clean clone may have no reproducers yet.
    mkdir -p "$corpus/$target-run" "$root/fuzz/found/$target"
    "$root/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$root/build-fuzz/findings/$target-" \
        "$corpus/$target-run" "$corpus/$target" "$root/fuzz/found/$target" \
        2>"$root/build-fuzz/fuzz_$target.log" || status=1
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb|ERROR|Done" \
        "$root/build-fuzz/fuzz_$target.log" || true
done
ls "$root/build-fuzz/findings"
exit $status
