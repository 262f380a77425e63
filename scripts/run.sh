#!/usr/bin/env bash
# Starts the tool in the sample folder; without the window (no Qt build), the
# command-line companion measures the sample image instead.
set -euo pipefail
build=${1:-build}
cd "$build/sample"
if [[ -x ../mottlex ]]; then
  exec ../mottlex
fi
exec ../mottlex-cli xxx.bmp
