#!/usr/bin/env bash
# Renders the main window after one Execute on the sample image to
# docs/window.png, the profile window Profile then opens to
# docs/profile.png, the same with a region set to docs/region.png and with
# the tile map over the region to docs/tilemap.png, the sample repeat
# scans' split to docs/repeat-window.png, on
# Qt's offscreen platform (no display needed) with a 1920 x 1080 screen; then
# the command line's plot of the sample repeat scans to docs/repeat.png and
# the spectra of the banded and the mottled sample prints to
# docs/spectrum.png and docs/spectrum-mottled.png.
# Usage: bash scripts/screenshot.sh [BUILD-FOLDER]
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
tool="$build/tools/mottlex-window-picture"
if [[ ! -x $tool ]]; then
  echo "screenshot: $tool is missing; build with the window (MOTTLEX_WITH_GUI=ON) first" >&2
  exit 1
fi
# The run writes resultSD.csv: work on a copy of the sample, not in it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/sample/xxx.bmp" "$build/sample/scan-a.png" "$build/sample/scan-b.png" "$build/sample/banded.png" \
  "$build/sample/mottled.png" "$work/"
mkdir -p "$root/docs"
QT_QPA_PLATFORM="offscreen:configfile=$root/scripts/screenshot-screen.json" LC_ALL=C.UTF-8 \
  "$tool" "$work" "$root/docs/window.png" "$root/docs/profile.png" - "$root/docs/region.png" \
  "$root/docs/repeat-window.png" "$root/docs/tilemap.png"
cli=$(cd "$build" && pwd)/mottlex-cli
(cd "$work" && "$cli" --repeat --plot "$root/docs/repeat.png" scan-a.png scan-b.png >/dev/null)
(cd "$work" && LC_ALL=C.UTF-8 "$cli" --spectrum-plot "$root/docs/spectrum.png" banded.png >/dev/null)
(cd "$work" && LC_ALL=C.UTF-8 "$cli" --spectrum-plot "$root/docs/spectrum-mottled.png" mottled.png >/dev/null)
echo "Wrote docs/window.png, docs/profile.png, docs/region.png, docs/tilemap.png, docs/repeat-window.png," \
  "docs/repeat.png, docs/spectrum.png and docs/spectrum-mottled.png"
