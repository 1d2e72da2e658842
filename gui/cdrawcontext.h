// The one renderer of the kit: draws into a frame's pixel buffer, clipped to
// a rectangle. Every backend shows the same pixels.
//
// Callers speak in frame pixels; a context of scale 2 draws each of them as
// 2 x 2 pixels of its buffer, with bitmaps and glyphs drawn at that
// resolution, so the views never know the scale.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/glyphs.h"
#include "gui/types.h"

class CBitmap;

// 0x00RRGGBB pixels, rows from the top.
struct CPixelBuffer {
  CCoord width = 0;
  CCoord height = 0;
  std::vector<std::uint32_t> pixels;

  void resize(CCoord w, CCoord h) {
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
  }
  std::uint32_t at(CCoord x, CCoord y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

// The kit's font table. Only one size is rasterised; every entry draws with it.
enum CFont {
  kSystemFont = 0,
  kNormalFontVeryBig,
  kNormalFontBig,
  kNormalFont,
  kNormalFontSmall,
  kNormalFontSmaller,
  kNormalFontVerySmall,
  kSymbolFont,
};

std::uint32_t packColor(const CColor& color);

class CDrawContext {
 public:
  explicit CDrawContext(CPixelBuffer& buffer, CCoord scale = 1);

  // Drawing never leaves this rectangle, nor the buffer.
  void setClipRect(const CRect& clip);
  CCoord getScale() const { return scale; }

  void fillRect(const CRect& rect, const CColor& color);
  void frameRect(const CRect& rect, const CColor& color);
  // One line, vertically centred in rect.
  void drawString(const char* text, const CRect& rect, CHoriTxtAlign align, CFont font, const CColor& color);

  static const GlyphSet& glyphsOf(CFont font, CCoord scale = 1);
  // In the buffer's pixels at that scale.
  static CCoord stringWidth(const char* text, CFont font, CCoord scale = 1);

 private:
  // Bitmaps draw themselves (CBitmap::draw, drawTransparent), through this
  // alone: the bitmap's pixels from offset on fill rect; with
  // whiteTransparent, pure white pixels keep what lies beneath.
  friend class CBitmap;
  void drawBitmap(const CBitmap& bitmap, const CRect& rect, const CPoint& offset, bool whiteTransparent);

  void fillPixels(const CRect& pixels, std::uint32_t color);
  void blend(CCoord x, CCoord y, std::uint32_t color, unsigned coverage);
  void drawGlyph(const Glyph& glyph, const GlyphSet& set, CCoord penX, CCoord baseline, std::uint32_t color);

  CPixelBuffer& buffer;
  CCoord scale;
  CRect clip;  // in the buffer's pixels
};
