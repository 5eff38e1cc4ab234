#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, starts a private CUPS server and runs
# every test; the server is stopped at the end, also when tests fail.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-deps.sh"
"$here/build.sh"
# The real photos the face tests run on, kept between runs.
export QUILLON_PHOTOS=${QUILLON_PHOTOS:-${XDG_CACHE_HOME:-$HOME/.cache}/quillon/photos}
"$here/fetch-photos.sh"

# Under /tmp, not in the work tree: the spooler's backends run as user lp
# and must reach the output folder.
cups_dir=$(mktemp -d /tmp/quillon-cups.XXXXXX)
cleanup() {
    "$here/cups-test-server.sh" stop "$cups_dir" || true
    rm -rf "$cups_dir"
}
trap cleanup EXIT
export CUPS_SERVER
CUPS_SERVER=$("$here/cups-test-server.sh" start "$cups_dir")
export QUILLON_CUPS_OUT="$cups_dir/out"
export QUILLON_CUPS_DIR="$cups_dir"
export XDG_RUNTIME_DIR="$cups_dir/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# Settings the tests store (printers' calibrations) stay here, never in the user's own.
export XDG_CONFIG_HOME="$cups_dir/config"
mkdir -p "$XDG_CONFIG_HOME"

cd "$here/../build"
ctest --output-on-failure "$@"
