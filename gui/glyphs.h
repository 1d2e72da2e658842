// A pre-rasterised font: 8-bit coverage per glyph, placed relative to the
// baseline, so text looks the same on every platform and in tests.
#pragma once

struct Glyph {
  signed char advance;
  signed char left;  // from the pen position to the bitmap's first column
  signed char top;   // from the baseline to the bitmap's first row (negative: above)
  unsigned char width;
  unsigned char height;
  unsigned int offset;  // into the set's coverage bytes
};

struct GlyphSet {
  int ascent;
  int descent;
  int first;
  int last;
  const Glyph* glyphs;
  const unsigned char* coverage;

  const Glyph* find(char c) const {
    const int code = static_cast<unsigned char>(c);
    return code >= first && code <= last ? &glyphs[code - first] : nullptr;
  }
};

// Arial-metric sans-serif with a 9-pixel character height, and the same at
// 18 pixels for panels drawn at twice the resolution.
extern const GlyphSet kSmallFont;
extern const GlyphSet kSmallFont2x;
