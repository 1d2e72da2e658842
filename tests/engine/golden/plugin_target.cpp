/*
 * Loads the plug-in and runs audio through it as a host does. The constructor starts the watch
 * before the effect is created, then opens it and switches it on; a failure leaves its message in
 * problem and ends there. The destructor undoes this in reverse, and process makes no check of its
 * own.
 */
#include "tests/engine/golden/plugin_target.h"

PluginTarget::PluginTarget() {
  const std::string path = pluginPath();
  if (!library.open(path)) {
    problem = "cannot load " + path + ": " + library.error();
    return;
  }
  guard.emplace(library);
  if (!guard->watching()) {
    problem = "cannot watch the start-up of " + path;
    return;
  }
  effect = EffectHandle(host.createEffect(library.entry()));
  if (!effect.get()) {
    problem = "no effect from " + path;
    return;
  }
  effect.dispatch(effOpen);
  effect.dispatch(effMainsChanged, 0, 1);
}

PluginTarget::~PluginTarget() {
  if (effect.get()) {
    effect.dispatch(effMainsChanged, 0, 0);
    effect.close();
  }
}

void PluginTarget::process(float** inputs, float** outputs, std::int32_t count, bool replacing) {
  if (replacing) {
    effect.processReplacing(inputs, outputs, count);
  } else {
    effect.process(inputs, outputs, count);
  }
}
