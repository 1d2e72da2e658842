/*
 * Drives an effect's editor through window lifetimes that break the usual nesting of open and
 * close, and reports each outcome as text, empty on success. The orders are reached through a
 * table of function pointers; each makes its own window, so they share only the effect and the
 * window system passed in.
 */
#include "tests/host_window_orders.h"

namespace {

constexpr VstInt32 kCutoffIndex = 7;

void idle(HostWindows& windows, const EffectHandle& effect, int times) {
  for (int i = 0; i < times; ++i) {
    effect.dispatch(effEditIdle);
    windows.pump();
  }
}

std::string openOn(HostWindows& windows, void* window, const EffectHandle& effect) {
  if (effect.dispatch(effEditOpen, 0, 0, window) != 1) return "effEditOpen on the host's window failed";
  idle(windows, effect, 3);
  if (!windows.hasChild(window)) return "the editor showed no window in the host's";
  return {};
}

std::string destroyThenClose(HostWindows& windows, const EffectHandle& effect) {
  void* window = windows.create();
  // The problem is kept rather than returned at once, so the window is still destroyed and the
  // editor still closed after a failed open.
  std::string problem = openOn(windows, window, effect);
  windows.destroy(window);
  effect.dispatch(effEditClose);
  return problem;
}

std::string destroyThenIdle(HostWindows& windows, const EffectHandle& effect) {
  void* window = windows.create();
  std::string problem = openOn(windows, window, effect);
  windows.destroy(window);
  for (int i = 0; i < 30; ++i) {
    // Steps through 0.0 to 0.9 three times, so i = 13 sets 0.3.
    effect.setParameter(kCutoffIndex, static_cast<float>(i % 10) / 10.0f);
    idle(windows, effect, 1);
  }
  effect.dispatch(effEditClose);
  return problem;
}

std::string openOnMissingWindow(HostWindows& windows, const EffectHandle& effect) {
  void* missing = windows.create();
  windows.destroy(missing);
  // Counted after create and destroy, so the window's own cost stays out. Where nothing is
  // counted, both readings are -1 and the comparison passes.
  const int resourcesBefore = windows.resourcesInUse();
  std::string problem;
  if (effect.dispatch(effEditOpen, 0, 0, missing) != 0) problem = "effEditOpen on a window that does not exist answered 1";
  idle(windows, effect, 3);
  effect.dispatch(effEditClose);
  if (problem.empty() && windows.resourcesInUse() != resourcesBefore)
    problem = "the failed effEditOpen left a connection or handle open";
  return problem;
}

}  // namespace

const HostWindowOrder kHostWindowOrders[3] = {
    {"the host destroys its window, then closes the editor", destroyThenClose},
    {"the host destroys its window, then idles on after parameter changes", destroyThenIdle},
    {"the host opens the editor on a window that does not exist", openOnMissingWindow},
};

std::string openAgain(HostWindows& windows, const EffectHandle& effect) {
  void* window = windows.create();
  std::string problem = openOn(windows, window, effect);
  effect.dispatch(effEditClose);
  windows.destroy(window);
  return problem.empty() ? problem : "afterwards: " + problem;
}
