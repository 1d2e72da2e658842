// The editor's layout: one row per view, in the order the views are created,
// which is also the order they are drawn in. Each parameter has exactly one
// control; five of them also have a value display.
#pragma once

#include <cstdint>

#include "editor/editor_parameters.h"
#include "editor/value_converters.h"
#include "gui/controls.h"
#include "params/parameters.h"
#include "resources/bitmap_sizes.h"

// The bitmaps loaded at every opening, in the order they are held.
enum EditorBitmap : std::int32_t {
  kDetectVolHandle,
  kDetectRelHandle,
  kLfoFreqHandle,
  kCutoffHandle,
  kResonanceHandle,
  kMinFreqMarker,
  kMaxFreqMarker,
  kOnOffImages,
  kKnobStrip,
  kLfoTypeStrip,
  kFilterStrip,
  kAboutImage,
  kNumEditorBitmaps
};

inline constexpr long kEditorBitmapIds[kNumEditorBitmaps] = {119, 120, 121, 122, 123, 124,
                                                             125, 126, 128, 130, 131, 132};
inline constexpr long kPanelBitmapId = 118;

struct SliderRow {
  AutoFilterParameter parameter;
  CRect size;
  EditorBitmap handle;
  long iMinPos;
  long iMaxPos;
};

struct KnobRow {
  AutoFilterParameter parameter;
  CRect size;
  EditorBitmap strip;
  long subPixmaps;
};

struct ButtonRow {
  AutoFilterParameter parameter;
  CRect size;
};

struct DisplayRow {
  AutoFilterParameter parameter;
  CRect size;
  CColor grey;
  CParamDisplayConvert convert;
};

inline constexpr SliderRow kSliderRows[] = {
    {kMinFreq, {30, 110, 254, 116}, kMinFreqMarker, 31, 209},
    {kMaxFreq, {54, 125, 254, 132}, kMaxFreqMarker, 56, 230},
    {kCutoff, {44, 116, 228, 125}, kCutoffHandle, 43, 214},
    {kDetectVol, {44, 30, 228, 50}, kDetectVolHandle, 43, 214},
    {kDetectRel, {44, 57, 228, 77}, kDetectRelHandle, 43, 214},
    {kLfoFreq, {44, 84, 228, 104}, kLfoFreqHandle, 43, 214},
    {kResonance, {44, 138, 228, 158}, kResonanceHandle, 43, 214},
};

// A knob's strip holds one image per waveform or filter type, or 140 for a
// continuous knob, each image this high.
inline constexpr long kContinuousKnobImages = 140;
inline constexpr CCoord kKnobImageHeight = 31;

inline constexpr KnobRow kKnobRows[] = {
    {kLfoType, {273, 62, 306, 93}, kLfoTypeStrip, kNumWaveforms},
    {kFilter, {273, 116, 306, 147}, kFilterStrip, kNumFilterTypes},
    {kRed, {409, 62, 440, 93}, kKnobStrip, kContinuousKnobImages},
    {kRedAmount, {466, 62, 497, 93}, kKnobStrip, kContinuousKnobImages},
    {kEqFreq, {409, 116, 440, 147}, kKnobStrip, kContinuousKnobImages},
    {kEqAmount, {466, 116, 497, 147}, kKnobStrip, kContinuousKnobImages},
    {kInterpol, {540, 62, 571, 93}, kKnobStrip, kContinuousKnobImages},
    {kMix, {540, 116, 571, 147}, kKnobStrip, kContinuousKnobImages},
};

inline constexpr ButtonRow kButtonRows[] = {
    {kRedOn, {390, 50, 398, 57}},
    {kEqOn, {390, 104, 398, 111}},
    {kIntOn, {526, 50, 534, 57}},
};

inline constexpr DisplayRow kDisplayRows[] = {
    {kDetectVol, {96, 23, 140, 30}, {244, 244, 244, 0}, decibelStringConvert},
    {kDetectRel, {96, 50, 140, 57}, {242, 242, 242, 0}, millisecondStringConvert},
    {kLfoFreq, {96, 77, 140, 84}, {240, 240, 240, 0}, hertzStringConvert},
    {kCutoff, {96, 104, 140, 111}, {239, 239, 239, 0}, percentStringConvert},
    {kResonance, {96, 131, 140, 138}, {239, 239, 239, 0}, percentStringConvert},
};

// The strip below the panel, for the extras a format has (none in the VST 2
// build): its picture starts on the panel's footer, which it draws again
// below its own groups, so the panel above keeps every pixel. The stereo
// group's picture lies over the strip where the format has the link.
inline constexpr long kStripBitmapId = 500;
inline constexpr long kStereoGroupBitmapId = 501;
// The division row with every cell lit; the switch draws the chosen one.
inline constexpr long kDivisionCellsBitmapId = 502;
// What shows while an extra has no effect (its switch is off), drawn by the
// artwork program in the panel's style: Division's part of the tempo group
// and its lit cells, the stereo group with Phase dimmed, the knob dimmed.
inline constexpr long kDivisionDimmedBitmapId = 503;
inline constexpr long kDivisionCellsDimmedBitmapId = 504;
inline constexpr long kStereoGroupDimmedBitmapId = 505;
inline constexpr long kKnobStripDimmedBitmapId = 506;
inline constexpr CPoint kDivisionDimmedPosition(12, 170);
inline constexpr CCoord kStripTop = 164;
inline constexpr CPoint kStereoGroupPosition(456, 165);

// The strip's pictures, loaded at every opening of a panel that has it.
enum StripBitmap : std::int32_t {
  kStripImage,
  kStereoGroupImage,
  kDivisionCellsImage,
  kDivisionDimmedImage,
  kDivisionCellsDimmedImage,
  kStereoGroupDimmedImage,
  kKnobStripDimmedImage
};
inline constexpr long kStripBitmapIds[] = {kStripBitmapId,           kStereoGroupBitmapId,
                                           kDivisionCellsBitmapId,   kDivisionDimmedBitmapId,
                                           kDivisionCellsDimmedBitmapId, kStereoGroupDimmedBitmapId,
                                           kKnobStripDimmedBitmapId};
inline constexpr CCoord kExtendedPanelHeight = kStripTop + bitmapSize(kStripBitmapId).height;

inline constexpr CRect kSyncButton(13, 172, 21, 179);
inline constexpr CRect kLinkButton(465, 172, 473, 179);
inline constexpr CRect kDivisionRow(13, 184, 447, 200);
inline constexpr CRect kPhaseKnob(574, 171, 605, 202);
// Right-aligned whole degrees on the strip's flat grey.
inline constexpr CRect kPhaseDisplay(500, 190, 544, 197);
inline constexpr CColor kStripGrey{237, 237, 237, 0};
// The phase display's digits while Phase is dimmed, as faded as the degree
// sign the artwork draws beside them.
inline constexpr CColor kDimmedTextGrey{180, 180, 180, 0};

// Extras that act only while a switch is on: Division with Sync, Phase with
// Link. While the switch is off their views are dimmed, yet they still take
// edits (a musician may pick the division before turning sync on).
struct SwitchedExtra {
  PanelExtra extra;
  PanelExtra switchedBy;
};
inline constexpr SwitchedExtra kSwitchedExtras[] = {{kDivisionExtra, kSyncExtra}, {kPhaseExtra, kLinkExtra}};

static_assert(bitmapSize(kDivisionCellsBitmapId).width == kDivisionRow.right - kDivisionRow.left &&
                  bitmapSize(kDivisionCellsBitmapId).height == kDivisionRow.bottom - kDivisionRow.top &&
                  (kDivisionRow.right - kDivisionRow.left) % kDivisionSteps == 0,
              "the division row's picture does not hold one equal cell per step: redraw the artwork");
static_assert(bitmapSize(kDivisionCellsDimmedBitmapId).width == bitmapSize(kDivisionCellsBitmapId).width &&
                  bitmapSize(kDivisionCellsDimmedBitmapId).height == bitmapSize(kDivisionCellsBitmapId).height &&
                  bitmapSize(kStereoGroupDimmedBitmapId).width == bitmapSize(kStereoGroupBitmapId).width &&
                  bitmapSize(kStereoGroupDimmedBitmapId).height == bitmapSize(kStereoGroupBitmapId).height &&
                  bitmapSize(kKnobStripDimmedBitmapId).height == bitmapSize(kEditorBitmapIds[kKnobStrip]).height,
              "a dimmed picture is not laid out as the one it stands in for: redraw the artwork");
static_assert(bitmapSize(kStripBitmapId).width == bitmapSize(kPanelBitmapId).width &&
                  kStripTop < bitmapSize(kPanelBitmapId).height,
              "the strip must span the panel and start on it");

// Before any click the arrow keys move this knob: the one the panel has
// always created last, named so that a control added later leaves it be.
inline constexpr AutoFilterParameter kArrowKeysTarget = kMix;

// The three sliders of the CUTOFF group: a change of any one sets all three,
// the others from the values the format reads back.
inline constexpr AutoFilterParameter kCutoffGroup[] = {kMinFreq, kMaxFreq, kCutoff};

constexpr bool everyParameterHasOneControl() {
  std::int32_t tags[std::size(kSliderRows) + std::size(kKnobRows) + std::size(kButtonRows)] = {};
  std::size_t n = 0;
  for (const SliderRow& row : kSliderRows) tags[n++] = row.parameter;
  for (const KnobRow& row : kKnobRows) tags[n++] = row.parameter;
  for (const ButtonRow& row : kButtonRows) tags[n++] = row.parameter;
  return coversEveryParameter(tags);
}
static_assert(everyParameterHasOneControl(), "the editor needs one control per parameter");

constexpr bool isKnob(AutoFilterParameter parameter) {
  for (const KnobRow& row : kKnobRows)
    if (row.parameter == parameter) return true;
  return false;
}
static_assert(isKnob(kArrowKeysTarget), "the arrow keys move a knob before any click");

// Each knob's strip, as the bitmap file holds it, has exactly its images.
constexpr bool everyKnobStripHoldsItsImages() {
  for (const KnobRow& row : kKnobRows)
    if (bitmapSize(kEditorBitmapIds[row.strip]).height != row.subPixmaps * kKnobImageHeight) return false;
  return true;
}
static_assert(everyKnobStripHoldsItsImages(), "a knob's strip lacks or has extra images: redraw the artwork");
