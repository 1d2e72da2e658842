/*
 * Ties an effect to the host that created it and wraps the calls that start it and read its
 * parameters back as text.
 */
#include "instance.h"

#include "report.h"

// The host must exist first, since it creates the effect; as the earlier member it also outlives
// the handle.
Instance::Instance(PluginEntry entry) : testHost(std::make_unique<TestHost>()) {
  handle = EffectHandle(testHost->createEffect(entry));
}

bool Instance::hasEditor() const { return ok() && (handle.get()->flags & effFlagsHasEditor) != 0; }

void Instance::start(float sampleRate, int blockSize) {
  handle.dispatch(effOpen);
  handle.dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
  handle.dispatch(effSetBlockSize, 0, blockSize);
  handle.dispatch(effMainsChanged, 0, 1);
}

std::string parameterName(const EffectHandle& effect, int index) {
  // Zeroed, so an effect that writes nothing yields an empty name.
  char name[64] = {};
  effect.dispatch(effGetParamName, index, 0, name);
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  return trimmed;
}

std::string describeParameters(const EffectHandle& effect) {
  std::string text;
  const VstInt32 count = effect.get()->numParams;
  for (VstInt32 index = 0; index < count; ++index) {
    if (!text.empty()) text += ' ';
    // Nine digits identify a float exactly.
    text += format("%s=%.9g", parameterName(effect, index).c_str(), double(effect.getParameter(index)));
  }
  return text;
}
