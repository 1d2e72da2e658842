#!/usr/bin/env bash
# placeholder-bmp.sh WIDTH HEIGHT OUT: a plain grey 24-bit BMP of that size,
# so the resource script compiles while a bitmap is still being drawn.
set -euo pipefail
width=$1 height=$2 out=$3
stride=$(( (width * 3 + 3) / 4 * 4 ))
pixels=$(( stride * height ))
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
{
  printf 'BM'; le32 $((54 + pixels)); le32 0; le32 54
  le32 40; le32 "$width"; le32 "$height"; printf '\x01\x00\x18\x00'; le32 0; le32 "$pixels"
  le32 2835; le32 2835; le32 0; le32 0
  head -c "$pixels" /dev/zero | tr '\0' '\200'
} >"$out"
