#!/usr/bin/env bash
# Writes the pictures the toolkit tests decode: plain colours, so that a
# decoded pixel can be checked exactly (the JPEG within its loss). The files
# are committed; run this again only to change them. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 300x200 xc:'rgb(200,10,30)' -quality 100 large.jpg
convert -size 12x8 xc:'rgb(0,0,255)' small.gif
