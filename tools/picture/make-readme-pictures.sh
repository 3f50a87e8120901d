#!/usr/bin/env bash
# Remakes the README's pictures of the window with telleran-picture (built by ./build.sh).
# The animated scenes need ImageMagick's convert; without it they are skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."
picture=${PICTURE:-build/tools/telleran-picture}
out=docs/pictures
mkdir -p "$out"

busy=(--set in=2 --set weight=0.55 --set ignite=0.5 --set heat=0.45 --set air=0.6 --set punch=0.5
      --set limiter_enabled=1 --set limiter_threshold=-4)

"$picture" --out "$out/full-chain.png" "${busy[@]}" --audio 4 --card 5
"$picture" --plugin Body --out "$out/body.png" --set weight=0.7 --audio 3
"$picture" --plugin Sheen --out "$out/sheen.png" --set air=0.6 --audio 3
"$picture" --plugin Tape --out "$out/tape-bypassed.png" --set heat=0.5 --set tape_enabled=0 --audio 3

# The card's flip back to its face, and the five scenes moving with the music.
"$picture" --out "$out/card-flip.png" --card 24.10 --frames 8 --every 90 --audio 0 --crop 66,96,110,128
convert=/usr/bin/convert
if [ -x "$convert" ]; then
    tmp=$(mktemp -d)
    # Two strips of 18 frames, 50 ms apart (one strip of 36 is wider than ImageMagick accepts).
    "$picture" --out "$tmp/a.png" "${busy[@]}" --audio 3 --frames 18 --every 50 --crop 212,112,748,128
    "$picture" --out "$tmp/b.png" "${busy[@]}" --audio 3.9 --frames 18 --every 50 --crop 212,112,748,128
    "$convert" "$tmp/a.png" "$tmp/b.png" -crop 752x128 +repage -crop 748x128+0+0 +repage \
        -set delay 5 -loop 0 -layers optimize "$out/scenes.gif"
    rm -rf "$tmp"
fi
ls -l "$out"
