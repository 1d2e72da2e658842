// The effect's editor: a 620 x 177 bitmap panel with seven sliders, eight
// knobs, three on/off buttons, five value displays and an about panel, all
// mirroring the effect's parameters in both directions.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "gui/controls.h"
#include "params/program.h"
#include "vst/aeffguieditor.h"

class AutoFilterEditor : public AEffGUIEditor, public CControlListener {
 public:
  explicit AutoFilterEditor(AudioEffect* effect);
  ~AutoFilterEditor() override;

  bool open(void* parentWindow) override;
  void close() override;
  // Shows what other threads sent, then runs the kit's idle step.
  void idle() override;
  void setParameter(VstInt32 index, float value) override;
  void valueChanged(CDrawContext* context, CControl* control) override;

 private:
  struct SliderLayout;
  struct KnobLayout;
  struct ButtonLayout;
  struct DisplayLayout;
  static const SliderLayout kSliders[];
  static const KnobLayout kKnobs[];
  static const ButtonLayout kButtons[];
  static const DisplayLayout kDisplays[];

  void loadBitmaps();
  void releaseBitmaps();
  void createViews();
  void applyParameter(VstInt32 index, float value);
  void applyPending();
  void setControl(CControl* control, float value) {
    if (control) control->setValue(value);
  }
  bool onWindowThread() const { return std::this_thread::get_id() == windowThread.load(std::memory_order_relaxed); }

  CHorizontalSlider* resonanceSlider = nullptr;
  CHorizontalSlider* minFreqSlider = nullptr;
  CHorizontalSlider* maxFreqSlider = nullptr;
  CHorizontalSlider* lfoFreqSlider = nullptr;
  CHorizontalSlider* detectVolSlider = nullptr;
  CHorizontalSlider* detectRelSlider = nullptr;
  CHorizontalSlider* cutoffSlider = nullptr;

  CAnimKnob* lfoTypeKnob = nullptr;
  CAnimKnob* filterKnob = nullptr;
  CAnimKnob* redKnob = nullptr;
  CAnimKnob* redAmountKnob = nullptr;
  CAnimKnob* eqFreqKnob = nullptr;
  CAnimKnob* eqAmountKnob = nullptr;
  CAnimKnob* interpolKnob = nullptr;
  CAnimKnob* mixKnob = nullptr;

  COnOffButton* redOnButton = nullptr;
  COnOffButton* eqOnButton = nullptr;
  COnOffButton* intOnButton = nullptr;

  CParamDisplay* resonanceDisplay = nullptr;
  CParamDisplay* lfoFreqDisplay = nullptr;
  CParamDisplay* detectVolDisplay = nullptr;
  CParamDisplay* detectRelDisplay = nullptr;
  CParamDisplay* cutoffDisplay = nullptr;

  CSplashScreen* aboutPanel = nullptr;

  CBitmap* background = nullptr;
  CBitmap* detectVolHandle = nullptr;
  CBitmap* detectRelHandle = nullptr;
  CBitmap* lfoFreqHandle = nullptr;
  CBitmap* cutoffHandle = nullptr;
  CBitmap* resonanceHandle = nullptr;
  CBitmap* minFreqMarker = nullptr;
  CBitmap* maxFreqMarker = nullptr;
  CBitmap* onOffImages = nullptr;
  CBitmap* knobStrip = nullptr;
  CBitmap* lfoTypeStrip = nullptr;
  CBitmap* filterStrip = nullptr;
  CBitmap* aboutImage = nullptr;

  // Values set from threads other than the window's wait here, in memory
  // that lives as long as the editor, until the next idle step shows them:
  // such a thread never touches the views, which close may delete.
  std::atomic<float> inbox[kNumParams] = {};
  std::atomic<std::uint32_t> pending{0};
  std::atomic<bool> windowOpen{false};
  std::atomic<std::thread::id> windowThread{};
  static_assert(std::atomic<float>::is_always_lock_free && std::atomic<std::uint32_t>::is_always_lock_free &&
                    std::atomic<std::thread::id>::is_always_lock_free,
                "the audio thread must never wait on the editor");
};
