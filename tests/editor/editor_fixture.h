// An effect created as a host creates it, its editor opened without a
// window, and helpers to find the views and read the frame's pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <iterator>
#include <vector>

#include "editor/autofiltereditor.h"
#include "editor/editor_layout.h"
#include "gui/cbitmap.h"
#include "gui/controls.h"
#include "host/test_host.h"
#include "plugin/autofilter.h"
#include "plugin/entry.h"
#include "plugin/vst_editor.h"

// Positions of the views in the frame, found from the editor's layout table
// in the order the editor creates them: the sliders, the knobs, the
// buttons, the displays, then the about panel. A parameter without a row of
// the kind asked for fails to compile.
template <typename Row, std::size_t N>
constexpr int rowOf(const Row (&rows)[N], AutoFilterParameter parameter) {
  for (std::size_t i = 0; i < N; ++i)
    if (rows[i].parameter == parameter) return static_cast<int>(i);
  throw "no such row";
}

constexpr int kFirstKnobView = static_cast<int>(std::size(kSliderRows));
constexpr int kFirstButtonView = kFirstKnobView + static_cast<int>(std::size(kKnobRows));
constexpr int kFirstDisplayView = kFirstButtonView + static_cast<int>(std::size(kButtonRows));
constexpr int kAboutPanelView = kFirstDisplayView + static_cast<int>(std::size(kDisplayRows));
constexpr int kViewCount = kAboutPanelView + 1;

constexpr int sliderView(AutoFilterParameter p) { return rowOf(kSliderRows, p); }
constexpr int knobView(AutoFilterParameter p) { return kFirstKnobView + rowOf(kKnobRows, p); }
constexpr int buttonView(AutoFilterParameter p) { return kFirstButtonView + rowOf(kButtonRows, p); }
constexpr int displayView(AutoFilterParameter p) { return kFirstDisplayView + rowOf(kDisplayRows, p); }

constexpr int kMinFreqSliderView = sliderView(kMinFreq);
constexpr int kMaxFreqSliderView = sliderView(kMaxFreq);
constexpr int kCutoffSliderView = sliderView(kCutoff);
constexpr int kDetectVolSliderView = sliderView(kDetectVol);
constexpr int kDetectRelSliderView = sliderView(kDetectRel);
constexpr int kLfoFreqSliderView = sliderView(kLfoFreq);
constexpr int kResonanceSliderView = sliderView(kResonance);
constexpr int kLfoTypeKnobView = knobView(kLfoType);
constexpr int kFilterKnobView = knobView(kFilter);
constexpr int kRedKnobView = knobView(kRed);
constexpr int kRedAmountKnobView = knobView(kRedAmount);
constexpr int kEqFreqKnobView = knobView(kEqFreq);
constexpr int kEqAmountKnobView = knobView(kEqAmount);
constexpr int kInterpolKnobView = knobView(kInterpol);
constexpr int kMixKnobView = knobView(kMix);
constexpr int kRedOnButtonView = buttonView(kRedOn);
constexpr int kEqOnButtonView = buttonView(kEqOn);
constexpr int kIntOnButtonView = buttonView(kIntOn);
constexpr int kDetectVolDisplayView = displayView(kDetectVol);
constexpr int kDetectRelDisplayView = displayView(kDetectRel);
constexpr int kLfoFreqDisplayView = displayView(kLfoFreq);
constexpr int kCutoffDisplayView = displayView(kCutoff);
constexpr int kResonanceDisplayView = displayView(kResonance);

// A panel with extras has the strip's views after those, in this order: its
// picture, Division's dimmed picture, Sync, Division; with Link and Phase the
// stereo group's picture, Link, Phase and its display.
enum StripView : int {
  kStripPicture,
  kDivisionDimmedView,
  kSyncButtonView,
  kDivisionView,
  kStereoPicture,
  kLinkButtonView,
  kPhaseKnobView,
  kPhaseDisplayView,
  kStripViews
};

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    descriptor = host.createEffect(createEffectInstance);
    ASSERT_NE(descriptor, nullptr);
    effect = static_cast<AutoFilter*>(static_cast<AudioEffect*>(descriptor->object));
    editor = &static_cast<VstEditor*>(effect->getEditor())->panel();
    ASSERT_NE(editor, nullptr);
  }
  void TearDown() override {
    if (descriptor) EffectHandle(descriptor).close();
  }

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0) {
    return descriptor->dispatcher(descriptor, opcode, index, value, ptr, opt);
  }
  // Opens without a parent window and draws once, as the host's first idle does.
  void openEditor() {
    ASSERT_EQ(dispatch(effEditOpen), 1);
    idle();
  }
  void idle() { dispatch(effEditIdle); }
  CFrame* frame() const { return editor->getFrame(); }
  CView* view(int index) const { return frame()->getView(index); }
  CControl* control(int index) const { return static_cast<CControl*>(view(index)); }
  CAnimKnob* knob(int index) const { return static_cast<CAnimKnob*>(view(index)); }
  CHorizontalSlider* slider(int index) const { return static_cast<CHorizontalSlider*>(view(index)); }
  void click(CCoord x, CCoord y, long buttons = kLButton) {
    frame()->onMouseDown(CPoint(x, y), buttons);
    frame()->onMouseUp(CPoint(x, y), buttons);
  }
  void setEffectParameter(VstInt32 index, float value) { descriptor->setParameter(descriptor, index, value); }

  TestHost host;
  AEffect* descriptor = nullptr;
  AutoFilter* effect = nullptr;
  AutoFilterEditor* editor = nullptr;
};

// Pixels drawn the way the frame draws: the panel, then a bitmap's piece.
struct Picture {
  CCoord width = 0;
  CCoord height = 0;
  std::vector<std::uint32_t> pixels;

  static Picture of(const CBitmap& bitmap) {
    Picture p{bitmap.getWidth(), bitmap.getHeight(), {}};
    for (CCoord y = 0; y < p.height; ++y)
      for (CCoord x = 0; x < p.width; ++x) p.pixels.push_back(bitmap.pixel(x, y));
    return p;
  }
  static Picture of(const CPixelBuffer& buffer) { return Picture{buffer.width, buffer.height, buffer.pixels}; }
  std::uint32_t at(CCoord x, CCoord y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // Lays the bitmap's pixels from (sourceX, sourceY) on at (x, y); white
  // is left out when transparent.
  void paste(const CBitmap& bitmap, CCoord x, CCoord y, CCoord sourceX, CCoord sourceY, CCoord w, CCoord h,
             bool transparent) {
    for (CCoord row = 0; row < h; ++row)
      for (CCoord column = 0; column < w; ++column) {
        const std::uint32_t p = bitmap.pixel(sourceX + column, sourceY + row);
        if (!transparent || p != 0xFFFFFF) pixels[static_cast<std::size_t>(y + row) * width + x + column] = p;
      }
  }
};

// How many pixels of rect differ between the two pictures.
inline int differingPixels(const Picture& a, const Picture& b, const CRect& rect) {
  int count = 0;
  for (CCoord y = rect.top; y < rect.bottom; ++y)
    for (CCoord x = rect.left; x < rect.right; ++x)
      if (a.at(x, y) != b.at(x, y)) ++count;
  return count;
}

// One reference to a resource bitmap for the length of a test.
struct HeldBitmap {
  explicit HeldBitmap(long id) : bitmap(new CBitmap(id)) {}
  ~HeldBitmap() { bitmap->forget(); }
  HeldBitmap(const HeldBitmap&) = delete;
  HeldBitmap& operator=(const HeldBitmap&) = delete;
  const CBitmap& operator*() const { return *bitmap; }
  const CBitmap* operator->() const { return bitmap; }
  CBitmap* bitmap;
};

// How many pixels of rect in the panel at scale 1 differ clearly from the
// mean of their 2 x 2 block in the panel at scale 2.
inline int clearlyDifferentPixels(const CPixelBuffer& once, const CPixelBuffer& twice, const CRect& rect) {
  int count = 0;
  for (CCoord y = rect.top; y < rect.bottom; ++y)
    for (CCoord x = rect.left; x < rect.right; ++x)
      for (int shift = 0; shift <= 16; shift += 8) {
        int sum = 0;
        for (int k = 0; k < 4; ++k) sum += static_cast<int>((twice.at(2 * x + k % 2, 2 * y + k / 2) >> shift) & 0xFF);
        if (std::abs(sum / 4 - static_cast<int>((once.at(x, y) >> shift) & 0xFF)) > 48) {
          ++count;
          break;
        }
      }
  return count;
}

// How many pixels of rect (in frame pixels) are drawn as 2 x 2 blocks of
// one colour in the panel at scale 2.
inline int doubledBlocks(const CPixelBuffer& twice, const CRect& rect) {
  int count = 0;
  for (CCoord y = 2 * rect.top; y < 2 * rect.bottom; y += 2)
    for (CCoord x = 2 * rect.left; x < 2 * rect.right; x += 2) {
      const std::uint32_t p = twice.at(x, y);
      count += twice.at(x + 1, y) == p && twice.at(x, y + 1) == p && twice.at(x + 1, y + 1) == p;
    }
  return count;
}
