/*
 * Paints rectangles, bitmaps and text straight into the pixel buffer. Public calls scale their
 * frame rectangles to buffer pixels first, then cut them to clip, which is itself kept within the
 * buffer; the pixel loops rely on that for their indices. Fills and bitmaps overwrite what lies
 * beneath, while glyphs are mixed into it by their coverage.
 */
#include "gui/cdrawcontext.h"

#include "gui/cbitmap.h"

namespace {
constexpr std::uint32_t kTransparentWhite = 0xFFFFFF;
}

std::uint32_t packColor(const CColor& color) {
  return (std::uint32_t{color.red} << 16) | (std::uint32_t{color.green} << 8) | color.blue;
}

CDrawContext::CDrawContext(CPixelBuffer& buffer, CCoord scale)
    : buffer(buffer), scale(scale), clip(0, 0, buffer.width, buffer.height) {}

void CDrawContext::setClipRect(const CRect& newClip) {
  // Replaces the clip before it rather than narrowing it. At scale 2 an edge at 10 becomes 20.
  clip = newClip.scaled(scale).intersection(CRect(0, 0, buffer.width, buffer.height));
}

void CDrawContext::fillRect(const CRect& rect, const CColor& color) { fillPixels(rect.scaled(scale), packColor(color)); }

void CDrawContext::fillPixels(const CRect& pixels, std::uint32_t color) {
  const CRect r = pixels.intersection(clip);
  for (CCoord y = r.top; y < r.bottom; ++y)
    for (CCoord x = r.left; x < r.right; ++x) buffer.pixels[static_cast<std::size_t>(y) * buffer.width + x] = color;
}

// The four edges lie inside rect, since right and bottom are exclusive. Each is one frame pixel
// thick, so two buffer pixels at scale 2.
void CDrawContext::frameRect(const CRect& rect, const CColor& color) {
  fillRect(CRect(rect.left, rect.top, rect.right, rect.top + 1), color);
  fillRect(CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), color);
  fillRect(CRect(rect.left, rect.top, rect.left + 1, rect.bottom), color);
  fillRect(CRect(rect.right - 1, rect.top, rect.right, rect.bottom), color);
}

// A bitmap drawn at another scale than its own would be cut or stretched
// wrongly, so it is left out; the editor loads each set at its frame's scale.
// A bitmap draws itself through the context's blit, which is defined here
// beside it, so the bitmap's own file needs nothing of the context.
void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
  context->drawBitmap(*this, rect, offset, false);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
  context->drawBitmap(*this, rect, offset, true);
}

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& rect, const CPoint& offset, bool whiteTransparent) {
  if (bitmap.getScale() != scale) return;
  // The destination, cut to where both the clip and the bitmap reach.
  const CRect target = rect.scaled(scale);
  const CPoint shift(offset.h * scale, offset.v * scale);
  CRect r = target.intersection(clip);
  // Where the whole bitmap would lie in the buffer, with its pixel at offset on the target's
  // corner. With target.left 100 and a shift of 60, source.left is 40, so column 100 shows bitmap
  // column 60.
  const CRect source(target.left - shift.h, target.top - shift.v, target.left - shift.h + bitmap.getPixelWidth(),
                     target.top - shift.v + bitmap.getPixelHeight());
  // Keeps x - source.left and y - source.top within the bitmap, as pixel() does no check of its
  // own. Parts of rect the bitmap doesn't reach stay as they were.
  r = r.intersection(source);
  for (CCoord y = r.top; y < r.bottom; ++y) {
    std::uint32_t* out = &buffer.pixels[static_cast<std::size_t>(y) * buffer.width];
    for (CCoord x = r.left; x < r.right; ++x) {
      const std::uint32_t p = bitmap.pixel(x - source.left, y - source.top);
      if (!whiteTransparent || p != kTransparentWhite) out[x] = p;
    }
  }
}

const GlyphSet& CDrawContext::glyphsOf(CFont, CCoord scale) { return scale == 2 ? kSmallFont2x : kSmallFont; }

// Characters without a glyph add no width. drawString skips them too, so the measured width
// matches how far its pen moves.
CCoord CDrawContext::stringWidth(const char* text, CFont font, CCoord scale) {
  const GlyphSet& set = glyphsOf(font, scale);
  CCoord w = 0;
  for (const char* c = text; *c; ++c)
    if (const Glyph* g = set.find(*c)) w += g->advance;
  return w;
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align, CFont font,
                              const CColor& color) {
  const GlyphSet& set = glyphsOf(font, scale);
  const CCoord width = stringWidth(text, font, scale);
  const CRect box = rect.scaled(scale);
  // Left and right alignment keep a margin of one frame pixel. In a box from 0 to 100 at scale 1,
  // a text 30 wide starts at 1, at 35 when centred, or at 69 when right-aligned.
  CCoord penX = box.left + scale;
  if (align == kCenterText) penX = box.left + (box.width() - width) / 2;
  if (align == kRightText) penX = box.right - scale - width;
  // Centres ascent plus descent in the box: with height 20, ascent 9 and descent 3 the baseline is
  // (20 - 12) / 2 + 9 = 13 below the top.
  const CCoord baseline = box.top + (box.height() - (set.ascent + set.descent)) / 2 + set.ascent;

  // Text too long for its box is cut at the edges; the caller's clip comes back afterwards.
  const CRect saved = clip;
  clip = clip.intersection(box);
  const std::uint32_t packed = packColor(color);
  for (const char* c = text; *c; ++c) {
    const Glyph* g = set.find(*c);
    if (!g) continue;
    drawGlyph(*g, set, penX, baseline, packed);
    penX += g->advance;
  }
  clip = saved;
}

void CDrawContext::drawGlyph(const Glyph& glyph, const GlyphSet& set, CCoord penX, CCoord baseline,
                             std::uint32_t color) {
  const unsigned char* coverage = set.coverage + glyph.offset;
  for (CCoord row = 0; row < glyph.height; ++row)
    for (CCoord column = 0; column < glyph.width; ++column)
      blend(penX + glyph.left + column, baseline + glyph.top + row, color, coverage[row * glyph.width + column]);
}

void CDrawContext::blend(CCoord x, CCoord y, std::uint32_t color, unsigned coverage) {
  // The right and bottom edges are exclusive. With the clip at the full buffer, x == clip.right
  // would land in the next row and y == clip.bottom past the last one.
  if (coverage == 0 || !clip.pointInside(CPoint(x, y)) || x == clip.right || y == clip.bottom) return;
  std::uint32_t& out = buffer.pixels[static_cast<std::size_t>(y) * buffer.width + x];
  std::uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned under = (out >> shift) & 0xFF;
    const unsigned over = (color >> shift) & 0xFF;
    // Adding 127 rounds to the nearest value: 200 over 101 at coverage 128 is 150.69, giving 151.
    // Coverage 255 gives exactly the new colour.
    const unsigned channel = (over * coverage + under * (255 - coverage) + 127) / 255;
    mixed |= channel << shift;
  }
  out = mixed;
}
