/*
 * Loads a plug-in and runs one mono signal through each of its instances. The constructor creates
 * the instances, prepare opens them and switches them on, and process can follow. Program and
 * parameter changes go to every instance, while queries ask the first one, so the rack needs at
 * least one channel.
 */
#include "tools/render/effect_rack.h"

#include <algorithm>
#include <cctype>

#include "tools/render/options.h"

namespace {

// Long enough for any text a plug-in writes; the interface gives no size.
constexpr int kTextBuffer = 256;

// Names compare case-insensitively and without trailing blanks, so "mix"
// finds the parameter the plug-in calls "Mix     ".
std::string comparableName(const std::string& name) {
  // Works on a copy, so error messages can still quote the name as it was typed.
  std::string result = name;
  while (!result.empty() && result.back() == ' ') result.pop_back();
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

std::string trimmed(const std::string& text) {
  std::string result = text;
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

}  // namespace

EffectRack::EffectRack(const std::string& pluginPath, int channels) {
  // The steps go from library to entry point to instance, each with its own message, so a failure
  // tells how far loading got.
  if (!library.open(pluginPath))
    throw RenderError("cannot load plug-in " + pluginPath + ": " + library.error());
  const PluginEntry entry = library.entry();
  if (!entry) throw RenderError("plug-in " + pluginPath + " has no VST entry point");
  for (int c = 0; c < channels; ++c) {
    AEffect* effect = host.createEffect(entry);
    if (!effect || effect->magic != kEffectMagic)
      throw RenderError("plug-in " + pluginPath + " did not start");
    effects.emplace_back(effect);
  }
}

EffectRack::~EffectRack() {
  for (EffectHandle& effect : effects) {
    // Only a rack that went through prepare was switched on, so only then is it switched off
    // before closing.
    if (running) effect.dispatch(effMainsChanged, 0, 0);
    effect.close();
  }
}

// Sample rate and block size are set while the effect is still off; switching it on comes last.
void EffectRack::prepare(float sampleRate, int maxBlockSize) {
  for (const EffectHandle& effect : effects) {
    effect.dispatch(effOpen);
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    effect.dispatch(effSetBlockSize, 0, maxBlockSize);
    effect.dispatch(effMainsChanged, 0, 1);
  }
  running = true;
  // Both buffers hold maxBlockSize samples, which is the most frames a later process call may ask
  // for.
  silence.assign(static_cast<size_t>(maxBlockSize), 0.0f);
  discard.assign(static_cast<size_t>(maxBlockSize), 0.0f);
}

void EffectRack::selectProgram(int program) {
  if (program < 0 || program >= numPrograms())
    throw UsageError("--program " + std::to_string(program) + " is out of range 0.." +
                      std::to_string(numPrograms() - 1));
  for (const EffectHandle& effect : effects) effect.dispatch(effSetProgram, 0, program);
}

void EffectRack::setParameter(int index, float value) {
  for (const EffectHandle& effect : effects) effect.setParameter(index, value);
}

int EffectRack::findParameter(const std::string& key) const {
  // Text that parses as a number is taken as an index and never tried as a name: "3" is parameter
  // 3, or an error if there are fewer than four.
  if (const auto number = parseInteger(key)) {
    if (*number >= 0 && *number < numParameters()) return static_cast<int>(*number);
    throw UsageError("--set: no parameter with index " + key + " (0.." +
                      std::to_string(numParameters() - 1) + ")");
  }
  const std::string wanted = comparableName(key);
  // The first match wins if two names compare equal.
  for (int index = 0; index < numParameters(); ++index)
    if (comparableName(parameterName(index)) == wanted) return index;
  throw UsageError("--set: unknown parameter '" + key + "' (--list shows the names)");
}

int EffectRack::currentProgram() const { return static_cast<int>(effects.front().dispatch(effGetProgram)); }

std::string EffectRack::parameterName(int index) const { return dispatchText(effGetParamName, index); }

std::string EffectRack::parameterDisplay(int index) const {
  return trimmed(dispatchText(effGetParamDisplay, index));
}

std::string EffectRack::programName(int program) {
  // The name is read from the selected program, so the program has to be selected first. This
  // touches the first instance only.
  effects.front().dispatch(effSetProgram, 0, program);
  return currentProgramName();
}

std::string EffectRack::currentProgramName() const { return dispatchText(effGetProgramName, 0); }

std::string EffectRack::dispatchText(int opcode, int index) const {
  // Zeroed, so a plug-in that writes nothing yields an empty string.
  char text[kTextBuffer] = {};
  effects.front().dispatch(opcode, index, 0, text);
  text[kTextBuffer - 1] = '\0';
  return text;
}

void EffectRack::process(float* const* channelsIn, float* const* channelsOut, int frames) {
  for (size_t c = 0; c < effects.size(); ++c) {
    // Each instance gets two inputs and two outputs: the channel goes through the first of each,
    // the second input is silent and the second output is thrown away.
    float* inputs[2] = {channelsIn[c], silence.data()};
    float* outputs[2] = {channelsOut[c], discard.data()};
    effects[c].processReplacing(inputs, outputs, frames);
  }
}
