// The effect's editor: a 620 x 177 bitmap panel with seven sliders, eight
// knobs, three on/off buttons, five value displays and an about panel, all
// mirroring the effect's parameters in both directions. It reaches the
// parameters only through EditorParameters, so every plug-in format can show
// it. A format with extras (tempo sync, a stereo link) gets them on a strip
// below the panel, which makes it taller.
#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>
#include <limits>
#include <thread>

#include "editor/editor_layout.h"
#include "editor/editor_parameters.h"
#include "gui/cbitmap.h"
#include "gui/cframe.h"
#include "gui/controls.h"

class AutoFilterEditor : public CFrameOwner, public CControlListener {
 public:
  // At scale 2 the panel is drawn at twice the resolution, from artwork and
  // glyphs made at that size, for HiDPI screens.
  explicit AutoFilterEditor(EditorParameters& parameters, CCoord scale = 1);
  ~AutoFilterEditor();
  AutoFilterEditor(const AutoFilterEditor&) = delete;
  AutoFilterEditor& operator=(const AutoFilterEditor&) = delete;

  // The panel's size in its own pixels, known before the first opening,
  // and in the pixels of its window.
  CCoord getWidth() const { return background->getWidth(); }
  CCoord getHeight() const { return hasStrip() ? kExtendedPanelHeight : background->getHeight(); }
  CCoord getScale() const { return scale; }
  CCoord getWindowWidth() const { return getWidth() * scale; }
  CCoord getWindowHeight() const { return getHeight() * scale; }

  // Builds the views from the current values, in a child of parentWindow (or
  // in no window when it is null); a second open replaces the first.
  bool open(void* parentWindow);
  void close();
  // Shows what other threads sent, then runs the kit's idle step.
  void idle();
  // A parameter changed; may arrive on any thread.
  void setParameter(std::int32_t index, float value);
  bool onKeyDown(const CKeyEvent& key);

  CFrame* getFrame() const { return frame; }
  // Raised by every change shown while open, cleared by the idle step; any
  // thread may raise it.
  void postUpdate() { updatePending.store(true, std::memory_order_relaxed); }
  bool isUpdatePending() const { return updatePending.load(std::memory_order_relaxed); }

  void valueChanged(CDrawContext* context, CControl* control) override;
  void beginEdit(long tag) override;
  void endEdit(long tag) override;

 private:
  bool hasStrip() const;
  void loadBitmaps();
  void releaseBitmaps();
  void createViews();
  void createStripViews();
  void createTempoViews();
  void createStereoViews();
  void dimWith(PanelExtra extra, CView* view);
  void showSwitch(std::int32_t index, float value);
  void addControl(CControl* control, std::int32_t index);
  void applyParameter(std::int32_t index, float value);
  void applyPending();
  bool onWindowThread() const { return std::this_thread::get_id() == windowThread.load(std::memory_order_relaxed); }

  EditorParameters& parameters;
  CCoord scale;
  CFrame* frame = nullptr;
  CBitmap* background = nullptr;
  CBitmap* bitmaps[kNumEditorBitmaps] = {};
  CBitmap* stripBitmaps[std::size(kStripBitmapIds)] = {};
  // By parameter or extra; null where the panel has no such view.
  CControl* controls[kEditorValueEnd] = {};
  CParamDisplay* displays[kEditorValueEnd] = {};
  // The views each extra dims while its switch is off: its group's picture,
  // its control and its display.
  CView* dimmedWith[kEditorValueEnd][3] = {};
  CSplashScreen* aboutPanel = nullptr;
  bool inIdle = false;

  // Values set from threads other than the window's wait here, in memory
  // that lives as long as the editor, until the next idle step shows them:
  // such a thread never touches the views, which close may delete.
  using PendingMask = std::uint32_t;
  static_assert(kEditorValueEnd <= std::numeric_limits<PendingMask>::digits, "one pending bit per value");
  std::atomic<float> inbox[kEditorValueEnd] = {};
  std::atomic<PendingMask> pending{0};
  std::atomic<bool> updatePending{false};
  std::atomic<bool> windowOpen{false};
  std::atomic<std::thread::id> windowThread{};
  static_assert(std::atomic<float>::is_always_lock_free && std::atomic<PendingMask>::is_always_lock_free &&
                    std::atomic<bool>::is_always_lock_free && std::atomic<std::thread::id>::is_always_lock_free,
                "the audio thread must never wait on the editor");
};
