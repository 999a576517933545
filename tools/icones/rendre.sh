#!/bin/sh
# Renders the application icon PNGs from icone-application.svg (needs rsvg-convert from
# librsvg2-bin; ImageMagick's convert, when present, recompresses them losslessly).
# Run from anywhere: sh tools/icones/rendre.sh
set -eu

ici=$(cd "$(dirname "$0")" && pwd)
public="$ici/../../interface/public"
source="$ici/icone-application.svg"

rendre() { # taille destination
  rsvg-convert -w "$1" -h "$1" "$source" -o "$2"
  if command -v convert >/dev/null 2>&1; then
    convert "$2" -strip -define png:compression-level=9 -define png:compression-filter=5 \
      -define png:compression-strategy=1 "$2.tmp.png"
    mv "$2.tmp.png" "$2"
  fi
}

rendre 256 "$public/icon-256.png"
rendre 512 "$public/icon-512.png"
# The 512-pixel logo and icon-512.png are one document for the host: keep the bytes identical.
cp "$public/icon-512.png" "$public/medias/logos/logo-securite-privee-512.png"
ls -l "$public/icon-256.png" "$public/icon-512.png" "$public/medias/logos/logo-securite-privee-512.png"
