#!/usr/bin/env bash
# Builds SPEEDTST.COM, GLYPHS.COM and SCRNTEXT.COM and lays out the page in build/web:
# the page's own files, the programs and the emulator's files from node_modules.
# Usage: web/build.sh [SITE [DOS_BUILD]]   (build/web and build/dos when not given)
# Serve it with: python3 -m http.server --bind 127.0.0.1 --directory build/web 8000
set -euo pipefail
cd "$(dirname "$0")/.."

site=${1:-build/web}
dos=${2:-build/dos}
cmake --preset dos -B "$dos" >/dev/null
cmake --build "$dos" --target speedtst scrntext glyphs
npm ci --prefix web --no-audit --no-fund --loglevel=error

rm -rf "$site"
mkdir -p "$site/emulators"
cp web/index.html web/style.css web/*.js web/calibration.json "$site/"
python3 web/speed_choices.py web/speeds.json web/calibration.json "$site/index.html"
cp "$dos/SPEEDTST.COM" "$dos/SCRNTEXT.COM" "$dos/GLYPHS.COM" "$site/"
emulator=web/node_modules/emulators
cp "$emulator/dist/emulators.js" "$emulator/dist/wdosbox.js" "$emulator/dist/wdosbox.wasm" \
   "$emulator/LICENSE" "$emulator/package.json" "$site/emulators/"
# The emulator is GPL-2.0 object code: the page carries the offer of its source.
maintainer=$(sed -n 's/^SPEEDTEST_MAINTAINER:STRING=//p' "$dos/CMakeCache.txt")
python3 web/emulator_source_offer.py "$emulator" "$maintainer" \
    "${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}" >"$site/emulators/SOURCE-OFFER.txt"
echo "The page is in $site"
