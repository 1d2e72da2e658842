#include "editor/autofiltereditor.h"

#include "editor/value_converters.h"
#include "gui/cbitmap.h"
#include "vst/audioeffect.h"

namespace {

constexpr long kBackgroundId = 118;
constexpr long kAboutTag = 18;

constexpr CColor kTextGrey{95, 95, 95, 0};
constexpr CColor kGrey244{244, 244, 244, 0};
constexpr CColor kGrey242{242, 242, 242, 0};
constexpr CColor kGrey240{240, 240, 240, 0};
constexpr CColor kGrey239{239, 239, 239, 0};

// The displays' backgrounds start this far right in the panel.
constexpr CCoord kDisplayBackLeft = 90;

const CRect kAboutRect(256, 1, 619, 44);
const CPoint kAboutPosition(145, 50);

}  // namespace

// One row of the layout per view, in the order the views are created, which
// is also the order they are drawn in.
struct AutoFilterEditor::SliderLayout {
  CHorizontalSlider* AutoFilterEditor::*view;
  VstInt32 tag;
  CRect size;
  CBitmap* AutoFilterEditor::*handle;
  long iMinPos;
  long iMaxPos;
};

struct AutoFilterEditor::KnobLayout {
  CAnimKnob* AutoFilterEditor::*view;
  VstInt32 tag;
  CRect size;
  CBitmap* AutoFilterEditor::*strip;
  long subPixmaps;
};

struct AutoFilterEditor::ButtonLayout {
  COnOffButton* AutoFilterEditor::*view;
  VstInt32 tag;
  CRect size;
};

struct AutoFilterEditor::DisplayLayout {
  CParamDisplay* AutoFilterEditor::*view;
  VstInt32 parameter;
  CRect size;
  CColor grey;
  CParamDisplayConvert convert;
};

const AutoFilterEditor::SliderLayout AutoFilterEditor::kSliders[] = {
    {&AutoFilterEditor::minFreqSlider, kMinFreq, CRect(30, 110, 254, 116), &AutoFilterEditor::minFreqMarker, 31, 209},
    {&AutoFilterEditor::maxFreqSlider, kMaxFreq, CRect(54, 125, 254, 132), &AutoFilterEditor::maxFreqMarker, 56, 230},
    {&AutoFilterEditor::cutoffSlider, kCutoff, CRect(44, 116, 228, 125), &AutoFilterEditor::cutoffHandle, 43, 214},
    {&AutoFilterEditor::detectVolSlider, kDetectVol, CRect(44, 30, 228, 50), &AutoFilterEditor::detectVolHandle, 43,
     214},
    {&AutoFilterEditor::detectRelSlider, kDetectRel, CRect(44, 57, 228, 77), &AutoFilterEditor::detectRelHandle, 43,
     214},
    {&AutoFilterEditor::lfoFreqSlider, kLfoFreq, CRect(44, 84, 228, 104), &AutoFilterEditor::lfoFreqHandle, 43, 214},
    {&AutoFilterEditor::resonanceSlider, kResonance, CRect(44, 138, 228, 158), &AutoFilterEditor::resonanceHandle,
     43, 214},
};

const AutoFilterEditor::KnobLayout AutoFilterEditor::kKnobs[] = {
    {&AutoFilterEditor::lfoTypeKnob, kLfoType, CRect(273, 62, 306, 93), &AutoFilterEditor::lfoTypeStrip, 5},
    {&AutoFilterEditor::filterKnob, kFilter, CRect(273, 116, 306, 147), &AutoFilterEditor::filterStrip, 3},
    {&AutoFilterEditor::redKnob, kRed, CRect(409, 62, 440, 93), &AutoFilterEditor::knobStrip, 140},
    {&AutoFilterEditor::redAmountKnob, kRedAmount, CRect(466, 62, 497, 93), &AutoFilterEditor::knobStrip, 140},
    {&AutoFilterEditor::eqFreqKnob, kEqFreq, CRect(409, 116, 440, 147), &AutoFilterEditor::knobStrip, 140},
    {&AutoFilterEditor::eqAmountKnob, kEqAmount, CRect(466, 116, 497, 147), &AutoFilterEditor::knobStrip, 140},
    {&AutoFilterEditor::interpolKnob, kInterpol, CRect(540, 62, 571, 93), &AutoFilterEditor::knobStrip, 140},
    {&AutoFilterEditor::mixKnob, kMix, CRect(540, 116, 571, 147), &AutoFilterEditor::knobStrip, 140},
};

const AutoFilterEditor::ButtonLayout AutoFilterEditor::kButtons[] = {
    {&AutoFilterEditor::redOnButton, kRedOn, CRect(390, 50, 398, 57)},
    {&AutoFilterEditor::eqOnButton, kEqOn, CRect(390, 104, 398, 111)},
    {&AutoFilterEditor::intOnButton, kIntOn, CRect(526, 50, 534, 57)},
};

const AutoFilterEditor::DisplayLayout AutoFilterEditor::kDisplays[] = {
    {&AutoFilterEditor::detectVolDisplay, kDetectVol, CRect(96, 23, 140, 30), kGrey244, decibelStringConvert},
    {&AutoFilterEditor::detectRelDisplay, kDetectRel, CRect(96, 50, 140, 57), kGrey242, millisecondStringConvert},
    {&AutoFilterEditor::lfoFreqDisplay, kLfoFreq, CRect(96, 77, 140, 84), kGrey240, hertzStringConvert},
    {&AutoFilterEditor::cutoffDisplay, kCutoff, CRect(96, 104, 140, 111), kGrey239, percentStringConvert},
    {&AutoFilterEditor::resonanceDisplay, kResonance, CRect(96, 131, 140, 138), kGrey239, percentStringConvert},
};

AutoFilterEditor::AutoFilterEditor(AudioEffect* effect) : AEffGUIEditor(effect) {
  background = new CBitmap(kBackgroundId);
  rect.top = 0;
  rect.left = 0;
  rect.bottom = static_cast<VstInt16>(background->getHeight());
  rect.right = static_cast<VstInt16>(background->getWidth());
}

AutoFilterEditor::~AutoFilterEditor() {
  // A host that destroys the effect with the window open would otherwise
  // leave the window and its views behind.
  close();
  if (background) background->forget();
  background = nullptr;
}

// The twelve bitmaps loaded at every opening, in the order they are held.
void AutoFilterEditor::loadBitmaps() {
  struct Slot {
    CBitmap* AutoFilterEditor::*bitmap;
    long id;
  };
  static const Slot kSlots[] = {
      {&AutoFilterEditor::detectVolHandle, 119}, {&AutoFilterEditor::detectRelHandle, 120},
      {&AutoFilterEditor::lfoFreqHandle, 121},   {&AutoFilterEditor::cutoffHandle, 122},
      {&AutoFilterEditor::resonanceHandle, 123}, {&AutoFilterEditor::minFreqMarker, 124},
      {&AutoFilterEditor::maxFreqMarker, 125},   {&AutoFilterEditor::onOffImages, 126},
      {&AutoFilterEditor::knobStrip, 128},       {&AutoFilterEditor::lfoTypeStrip, 130},
      {&AutoFilterEditor::filterStrip, 131},     {&AutoFilterEditor::aboutImage, 132},
  };
  for (const Slot& slot : kSlots)
    if (!(this->*slot.bitmap)) this->*slot.bitmap = new CBitmap(slot.id);
}

void AutoFilterEditor::releaseBitmaps() {
  for (CBitmap** held : {&detectVolHandle, &detectRelHandle, &lfoFreqHandle, &cutoffHandle, &resonanceHandle,
                         &minFreqMarker, &maxFreqMarker, &onOffImages, &knobStrip, &lfoTypeStrip, &filterStrip,
                         &aboutImage}) {
    if (*held) (*held)->forget();
    *held = nullptr;
  }
}

bool AutoFilterEditor::open(void* parentWindow) {
  if (frame) close();
  AEffGUIEditor::open(parentWindow);
  loadBitmaps();

  // Values queued before an earlier close are stale; from here on the
  // views are built from the effect's current values.
  pending.store(0);
  windowThread.store(std::this_thread::get_id());
  windowOpen.store(true);

  frame = new CFrame(CRect(0, 0, background->getWidth(), background->getHeight()), parentWindow, this);
  frame->setBackground(background);
  createViews();
  return true;
}

void AutoFilterEditor::createViews() {
  for (const SliderLayout& s : kSliders) {
    auto* slider = new CHorizontalSlider(s.size, this, s.tag, s.iMinPos, s.iMaxPos, this->*s.handle, background,
                                         CPoint(s.size.left, s.size.top), kLeft);
    slider->setOffsetHandle(CPoint(0, 0));
    slider->setValue(effect->getParameter(s.tag));
    frame->addView(this->*s.view = slider);
  }
  for (const KnobLayout& k : kKnobs) {
    setKnobMode(kLinearMode);
    auto* knob = new CAnimKnob(k.size, this, k.tag, k.subPixmaps, 31, this->*k.strip, CPoint(0, 0));
    knob->setValue(effect->getParameter(k.tag));
    knob->setTransparency(true);
    if (k.tag != kFilter) {
      knob->setMin(0);
      knob->setMax(1);
    }
    frame->addView(this->*k.view = knob);
  }
  for (const ButtonLayout& b : kButtons) {
    auto* button = new COnOffButton(b.size, this, b.tag, onOffImages);
    button->setValue(effect->getParameter(b.tag));
    frame->addView(this->*b.view = button);
  }
  for (const DisplayLayout& d : kDisplays) {
    auto* display = new CParamDisplay(d.size, background, 0);
    display->setFont(kNormalFontVerySmall);
    display->setFontColor(kTextGrey);
    display->setBackColor(d.grey);
    display->setHoriAlign(kLeftText);
    display->setBackOffset(CPoint(kDisplayBackLeft, d.size.top));
    display->setFrameColor(d.grey);
    display->setValue(effect->getParameter(d.parameter));
    display->setStringConvert(d.convert);
    frame->addView(this->*d.view = display);
  }
  const CRect shown(kAboutPosition.h, kAboutPosition.v, kAboutPosition.h + aboutImage->getWidth(),
                    kAboutPosition.v + aboutImage->getHeight());
  aboutPanel = new CSplashScreen(kAboutRect, this, kAboutTag, aboutImage, shown, CPoint(0, 0));
  frame->addView(aboutPanel);
}

void AutoFilterEditor::close() {
  windowOpen.store(false);
  if (frame) {
    delete frame;
    frame = nullptr;
  }
  releaseBitmaps();
  AEffGUIEditor::close();
}

void AutoFilterEditor::idle() {
  applyPending();
  AEffGUIEditor::idle();
}

void AutoFilterEditor::setParameter(VstInt32 index, float value) {
  if (!windowOpen.load()) return;
  if (onWindowThread()) {
    applyParameter(index, value);
    return;
  }
  if (isParameterIndex(index)) {
    inbox[index].store(value, std::memory_order_relaxed);
    pending.fetch_or(std::uint32_t{1} << index, std::memory_order_release);
  } else {
    postUpdate();
  }
}

void AutoFilterEditor::applyPending() {
  std::uint32_t bits = pending.exchange(0, std::memory_order_acquire);
  for (VstInt32 index = 0; bits; ++index, bits >>= 1)
    if (bits & 1) applyParameter(index, inbox[index].load(std::memory_order_relaxed));
}

void AutoFilterEditor::applyParameter(VstInt32 index, float value) {
  if (!frame) return;
  switch (index) {
    case kDetectVol:
      setControl(detectVolSlider, value);
      setControl(detectVolDisplay, value);
      break;
    case kDetectRel:
      setControl(detectRelSlider, value);
      setControl(detectRelDisplay, value);
      break;
    case kLfoType:
      setControl(lfoTypeKnob, value);
      break;
    case kLfoFreq:
      setControl(lfoFreqSlider, value);
      setControl(lfoFreqDisplay, value);
      break;
    case kFilter:
      setControl(filterKnob, value);
      break;
    case kMinFreq:
      if (minFreqSlider) {
        setControl(maxFreqSlider, effect->getParameter(kMaxFreq));
        setControl(cutoffSlider, effect->getParameter(kCutoff));
        setControl(minFreqSlider, value);
      }
      break;
    case kMaxFreq:
      if (maxFreqSlider) {
        setControl(minFreqSlider, effect->getParameter(kMinFreq));
        setControl(maxFreqSlider, value);
        setControl(cutoffSlider, effect->getParameter(kCutoff));
      }
      break;
    case kCutoff:
      if (cutoffSlider) {
        setControl(maxFreqSlider, effect->getParameter(kMaxFreq));
        setControl(cutoffSlider, value);
        setControl(minFreqSlider, effect->getParameter(kMinFreq));
      }
      setControl(cutoffDisplay, value);
      break;
    case kResonance:
      setControl(resonanceSlider, value);
      setControl(resonanceDisplay, value);
      break;
    case kRedOn:
      setControl(redOnButton, value);
      break;
    case kRed:
      setControl(redKnob, value);
      break;
    case kRedAmount:
      setControl(redAmountKnob, value);
      break;
    case kEqOn:
      setControl(eqOnButton, value);
      break;
    case kEqFreq:
      setControl(eqFreqKnob, value);
      break;
    case kEqAmount:
      setControl(eqAmountKnob, value);
      break;
    case kIntOn:
      setControl(intOnButton, value);
      break;
    case kInterpol:
      setControl(interpolKnob, value);
      break;
    case kMix:
      setControl(mixKnob, value);
      break;
    default:
      break;
  }
  postUpdate();
}

void AutoFilterEditor::valueChanged(CDrawContext* context, CControl* control) {
  const auto tag = static_cast<VstInt32>(control->getTag());
  const float value = control->getValue();
  if (isParameterIndex(tag)) effect->setParameterAutomated(tag, value);
  control->update(context);
}
