/*
 * Keeps one window's views in step with the format's values, both ways. Opening loads the
 * pictures, then builds the views from the layout tables and current values; closing undoes it and
 * leaves only the panel's background loaded. A user's edit leaves through valueChanged and is
 * shown once the format hands it back to setParameter. There the window's own thread updates the
 * views at once, while other threads leave the value in inbox with a bit in pending, for the next
 * idle.
 */
#include "editor/autofiltereditor.h"

namespace {

// Outside the parameter range, so that no parameter, however many the
// record holds, shares the about panel's tag.
constexpr long kAboutTag = kNumParams;
// kNumParams is the gap between the last parameter and kSyncExtra, which is kNumParams + 1.
// valueChanged relies on it to keep the about panel's clicks from becoming edits.
static_assert(!isEditorValue(kAboutTag));
constexpr CColor kTextGrey{95, 95, 95, 0};

// The displays' backgrounds start this far right in the panel.
constexpr CCoord kDisplayBackLeft = 90;

constexpr CRect kAboutRect(256, 1, 619, 44);
constexpr CPoint kAboutPosition(145, 50);

bool inCutoffGroup(std::int32_t index) {
  for (std::int32_t member : kCutoffGroup)
    if (member == index) return true;
  return false;
}

// Where a picture lies, its top left at at.
CRect placed(CPoint at, const CBitmap* bitmap) {
  return CRect(at.h, at.v, at.h + bitmap->getWidth(), at.v + bitmap->getHeight());
}

}  // namespace

// Any scale but 2 becomes 1, so the background takes the member, not the argument. It is made
// here, not in open, because getWidth and getHeight read it before the first opening.
AutoFilterEditor::AutoFilterEditor(EditorParameters& parameters, CCoord scale)
    : parameters(parameters), scale(scale == 2 ? 2 : 1), background(new CBitmap(kPanelBitmapId, this->scale)) {}

AutoFilterEditor::~AutoFilterEditor() {
  // A host that destroys the effect with the window open would otherwise
  // leave the window and its views behind.
  close();
  background->forget();
}

// Asked anew by getHeight, loadBitmaps and createStripViews, so a format's answer must stay the
// same while a window opens: a strip appearing after the loading would find null pictures.
bool AutoFilterEditor::hasStrip() const {
  for (std::int32_t extra = kSyncExtra; extra < kEditorValueEnd; ++extra)
    if (parameters.hasExtra(static_cast<PanelExtra>(extra))) return true;
  return false;
}

void AutoFilterEditor::loadBitmaps() {
  for (std::int32_t slot = 0; slot < kNumEditorBitmaps; ++slot)
    if (!bitmaps[slot]) bitmaps[slot] = new CBitmap(kEditorBitmapIds[slot], scale);
  if (!hasStrip()) return;
  for (std::size_t slot = 0; slot < std::size(kStripBitmapIds); ++slot)
    if (!stripBitmaps[slot]) stripBitmaps[slot] = new CBitmap(kStripBitmapIds[slot], scale);
}

// Clearing each slot matters as much as the forget: loadBitmaps fills only null slots, so a stale
// pointer would be used again at the next opening.
void AutoFilterEditor::releaseBitmaps() {
  for (CBitmap*& held : bitmaps) {
    if (held) held->forget();
    held = nullptr;
  }
  for (CBitmap*& held : stripBitmaps) {
    if (held) held->forget();
    held = nullptr;
  }
}

bool AutoFilterEditor::open(void* parentWindow) {
  if (frame) close();
  postUpdate();
  loadBitmaps();

  // Values queued before an earlier close are stale; from here on the
  // views are built from the current values.
  pending.store(0);
  // Stored before windowOpen, which setParameter reads first: a thread that sees the window open
  // also sees which thread owns it.
  windowThread.store(std::this_thread::get_id());
  windowOpen.store(true);

  frame = new CFrame(CRect(0, 0, getWidth(), getHeight()), parentWindow, this, scale);
  if (parentWindow && !frame->hasSystemWindow()) {
    close();  // the host's window cannot hold ours (gone, or no window system)
    return false;
  }
  frame->setBackground(background);
  createViews();
  return true;
}

// Entering the control in controls is what lets applyParameter find it later; the frame owns it,
// so close only clears the pointer.
void AutoFilterEditor::addControl(CControl* control, std::int32_t index) {
  control->setValue(parameters.getParameter(index));
  frame->addView(controls[index] = control);
}

void AutoFilterEditor::createViews() {
  for (const SliderRow& s : kSliderRows) {
    auto* slider = new CHorizontalSlider(s.size, this, s.parameter, s.iMinPos, s.iMaxPos, bitmaps[s.handle], background,
                                         CPoint(s.size.left, s.size.top), kLeft);
    slider->setOffsetHandle(CPoint(0, 0));
    addControl(slider, s.parameter);
  }
  frame->setKnobMode(kLinearMode);
  for (const KnobRow& k : kKnobRows) {
    auto* knob = new CAnimKnob(k.size, this, k.parameter, k.subPixmaps, kKnobImageHeight, bitmaps[k.strip], CPoint(0, 0));
    knob->setTransparency(true);
    addControl(knob, k.parameter);
  }
  for (const ButtonRow& b : kButtonRows)
    addControl(new COnOffButton(b.size, this, b.parameter, bitmaps[kOnOffImages]), b.parameter);
  // Has to follow the knob loop, as the target's slot in controls is null until then.
  frame->setDefaultKeyTarget(controls[kArrowKeysTarget]);
  for (const DisplayRow& d : kDisplayRows) {
    auto* display = new CParamDisplay(d.size, background, 0);
    display->setFont(kNormalFontVerySmall);
    display->setFontColor(kTextGrey);
    display->setBackColor(d.grey);
    display->setHoriAlign(kLeftText);
    // The displays themselves start at 96, so their background is taken from 6 pixels further
    // left.
    display->setBackOffset(CPoint(kDisplayBackLeft, d.size.top));
    display->setFrameColor(d.grey);
    display->setValue(parameters.getParameter(d.parameter));
    display->setStringConvert(d.convert);
    frame->addView(displays[d.parameter] = display);
  }
  const CBitmap* about = bitmaps[kAboutImage];
  const CRect shown(kAboutPosition.h, kAboutPosition.v, kAboutPosition.h + about->getWidth(),
                    kAboutPosition.v + about->getHeight());
  aboutPanel = new CSplashScreen(kAboutRect, this, kAboutTag, bitmaps[kAboutImage], shown, CPoint(0, 0));
  frame->addView(aboutPanel);
  // Comes last because the strip starts at 164, on the panel's footer, and must be drawn over it.
  createStripViews();
}

void AutoFilterEditor::createStripViews() {
  if (!hasStrip()) return;
  frame->addView(new CBitmapView(placed(CPoint(0, kStripTop), stripBitmaps[kStripImage]), stripBitmaps[kStripImage]));
  createTempoViews();
  if (parameters.hasExtra(kLinkExtra) || parameters.hasExtra(kPhaseExtra)) createStereoViews();
  // Runs after the views exist, since showSwitch reaches them through dimmedWith. An extra whose
  // switch the format lacks is never dimmed.
  for (const SwitchedExtra& s : kSwitchedExtras)
    if (parameters.hasExtra(s.switchedBy)) showSwitch(s.switchedBy, parameters.getParameter(s.switchedBy));
}

void AutoFilterEditor::createTempoViews() {
  if (parameters.hasExtra(kDivisionExtra)) {
    // Shows the strip beneath until dimmed; made first, so Sync's lamp lies over it.
    CBitmap* dimmed = stripBitmaps[kDivisionDimmedImage];
    auto* group = new CBitmapView(placed(kDivisionDimmedPosition, dimmed), nullptr);
    group->setDimmedBitmap(dimmed);
    frame->addView(group);
    dimWith(kDivisionExtra, group);
  }
  if (parameters.hasExtra(kSyncExtra))
    addControl(new COnOffButton(kSyncButton, this, kSyncExtra, bitmaps[kOnOffImages]), kSyncExtra);
  if (parameters.hasExtra(kDivisionExtra)) {
    // The row is 447 - 13 = 434 pixels wide, which gives its 14 steps 31 pixels each.
    auto* cells = new CSegmentSwitch(kDivisionRow, this, kDivisionExtra, kDivisionSteps, stripBitmaps[kDivisionCellsImage]);
    cells->setDimmedBackground(stripBitmaps[kDivisionCellsDimmedImage]);
    addControl(cells, kDivisionExtra);
    dimWith(kDivisionExtra, cells);
  }
}

void AutoFilterEditor::createStereoViews() {
  CBitmap* picture = stripBitmaps[kStereoGroupImage];
  auto* group = new CBitmapView(placed(kStereoGroupPosition, picture), picture);
  group->setDimmedBitmap(stripBitmaps[kStereoGroupDimmedImage]);
  frame->addView(group);
  if (parameters.hasExtra(kLinkExtra))
    addControl(new COnOffButton(kLinkButton, this, kLinkExtra, bitmaps[kOnOffImages]), kLinkExtra);
  // With Link alone the group's picture is never entered in dimmedWith, so it stays lit whatever
  // the switch says.
  if (!parameters.hasExtra(kPhaseExtra)) return;
  dimWith(kPhaseExtra, group);
  auto* knob = new CAnimKnob(kPhaseKnob, this, kPhaseExtra, kContinuousKnobImages, kKnobImageHeight, bitmaps[kKnobStrip]);
  knob->setDimmedBackground(stripBitmaps[kKnobStripDimmedImage]);
  knob->setTransparency(true);
  knob->setDefaultValue(0);  // in phase
  addControl(knob, kPhaseExtra);
  dimWith(kPhaseExtra, knob);
  auto* display = new CParamDisplay(kPhaseDisplay);
  display->setFont(kNormalFontVerySmall);
  display->setFontColor(kTextGrey);
  display->setDimmedFontColor(kDimmedTextGrey);
  display->setBackColor(kStripGrey);
  display->setFrameColor(kStripGrey);
  display->setHoriAlign(kRightText);
  display->setValue(parameters.getParameter(kPhaseExtra));
  display->setStringConvert(degreeStringConvert);
  frame->addView(displays[kPhaseExtra] = display);
  dimWith(kPhaseExtra, display);
}

// Takes the extra's first free slot. Phase fills all three with its group, knob and display, so a
// fourth view needs a longer row in dimmedWith.
void AutoFilterEditor::dimWith(PanelExtra extra, CView* view) {
  for (CView*& slot : dimmedWith[extra])
    if (!slot) {
      slot = view;
      return;
    }
}

// Dims the extras the switch turns on while it is off, as its lamp shows it.
void AutoFilterEditor::showSwitch(std::int32_t index, float value) {
  // An index that switches nothing matches no row, so applyParameter can call this for every
  // value.
  for (const SwitchedExtra& s : kSwitchedExtras)
    if (s.switchedBy == index)
      for (CView* view : dimmedWith[s.extra])
        if (view) view->setDimmed(value == 0);
}

// Turns other threads away first, then deletes the views, and only then lets go of the pictures
// they draw from. Every step accepts an editor that is not open, so open and the destructor call
// it freely.
void AutoFilterEditor::close() {
  windowOpen.store(false);
  if (frame) {
    delete frame;
    frame = nullptr;
  }
  for (CControl*& control : controls) control = nullptr;
  for (CParamDisplay*& display : displays) display = nullptr;
  for (auto& views : dimmedWith)
    for (CView*& view : views) view = nullptr;
  aboutPanel = nullptr;
  releaseBitmaps();
}

void AutoFilterEditor::idle() {
  applyPending();
  // A control's listener may come back here while the frame is in its step.
  if (inIdle) return;
  inIdle = true;
  // Cleared before the frame's step, so a change arriving during the step raises it again and is
  // not lost.
  updatePending.store(false, std::memory_order_relaxed);
  if (frame) frame->idle();
  inIdle = false;
}

bool AutoFilterEditor::onKeyDown(const CKeyEvent& key) { return frame && frame->onKeyDown(key); }

void AutoFilterEditor::setParameter(std::int32_t index, float value) {
  // A value sent while closed can be dropped, because the next open reads them all from the
  // format.
  if (!windowOpen.load()) return;
  if (onWindowThread()) {
    applyParameter(index, value);
    return;
  }
  if (isEditorValue(index)) {
    inbox[index].store(value, std::memory_order_relaxed);
    // The release pairs with the acquire in applyPending: whoever sees the bit also sees the value
    // stored before it. Two values for one index before an idle leave only the later one.
    pending.fetch_or(PendingMask{1} << index, std::memory_order_release);
  } else {
    postUpdate();
  }
}

void AutoFilterEditor::applyPending() {
  // Takes all the bits in one step, so one set afterwards waits for the next idle. With 3 and 5
  // waiting the mask is 40; the loop shifts it down, applies those two and stops once it is 0.
  PendingMask bits = pending.exchange(0, std::memory_order_acquire);
  for (std::int32_t index = 0; bits; ++index, bits >>= 1)
    if (bits & 1) applyParameter(index, inbox[index].load(std::memory_order_relaxed));
}

void AutoFilterEditor::applyParameter(std::int32_t index, float value) {
  // An idle after close can still find queued values, with no views left to show them.
  if (!frame) return;
  if (inCutoffGroup(index)) {
    for (std::int32_t member : kCutoffGroup)
      controls[member]->setValue(member == index ? value : parameters.getParameter(member));
  } else if (isEditorValue(index) && controls[index]) {
    controls[index]->setValue(value);
  }
  if (isEditorValue(index) && displays[index]) displays[index]->setValue(value);
  showSwitch(index, value);
  postUpdate();
}

void AutoFilterEditor::valueChanged(CDrawContext* context, CControl* control) {
  const auto tag = static_cast<std::int32_t>(control->getTag());
  const float value = control->getValue();
  // Only the control that was moved is redrawn here; its display, the dimming and the rest of the
  // cutoff group follow when the value returns through setParameter.
  if (isEditorValue(tag)) parameters.editParameter(tag, value);
  control->update(context);
}

// Unlike valueChanged this filters nothing, so a format has to expect tags that are no parameter,
// kAboutTag among them.
void AutoFilterEditor::beginEdit(long tag) { parameters.beginEdit(static_cast<std::int32_t>(tag)); }

void AutoFilterEditor::endEdit(long tag) { parameters.endEdit(static_cast<std::int32_t>(tag)); }
