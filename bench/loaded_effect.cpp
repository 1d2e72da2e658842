/*
 * Opens a plug-in library, makes one effect from it and drives it through its dispatcher as a host
 * would. load() sets the rate and block size that the callback reports, then calls the entry point
 * and brings the effect to its running state; the destructor switches it off and closes it.
 * BlockFeed passes noise through a loaded effect, while secondsToConstruct() makes and closes
 * instances of its own.
 */
#include "bench/loaded_effect.h"

#include <chrono>

#include "bench/bench_case.h"

namespace {

constexpr VstIntPtr kHostVersion = 2400;
// The callback does not look at which effect is asking, so the latest load() sets the answers for
// all of them.
float hostSampleRate = 48000;
int hostBlockSize = 512;

VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, float opt = 0) {
  return effect->dispatcher(effect, opcode, index, value, nullptr, opt);
}

}  // namespace

VstIntPtr VSTCALLBACK LoadedEffect::callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  switch (opcode) {
    case audioMasterVersion:
      return kHostVersion;
    case audioMasterGetSampleRate:
      return static_cast<VstIntPtr>(hostSampleRate);
    case audioMasterGetBlockSize:
      return hostBlockSize;
    default:
      return 0;
  }
}

std::unique_ptr<LoadedEffect> LoadedEffect::load(const std::string& path, float sampleRate, int maxBlock,
                                                 std::string& error) {
  // Set before the entry call, as an effect may ask for them while it is being constructed.
  hostSampleRate = sampleRate;
  hostBlockSize = maxBlock;
  std::unique_ptr<LoadedEffect> loaded(new LoadedEffect);
  if (!loaded->library.open(path)) {
    error = loaded->library.error();
    return nullptr;
  }
  const PluginEntry entry = loaded->library.entry();
  loaded->effect = entry ? entry(&LoadedEffect::callback) : nullptr;
  if (!loaded->effect || loaded->effect->magic != kEffectMagic) {
    error = path + " gives no effect";
    // Cleared so that the destructor sends nothing to an effect that failed the check.
    loaded->effect = nullptr;
    return nullptr;
  }
  dispatch(loaded->effect, effOpen);
  dispatch(loaded->effect, effSetSampleRate, 0, 0, sampleRate);
  dispatch(loaded->effect, effSetBlockSize, 0, maxBlock);
  dispatch(loaded->effect, effMainsChanged, 0, 1);
  return loaded;
}

LoadedEffect::~LoadedEffect() {
  if (!effect) return;
  // The library is a member and is destroyed after this body, so it is still there while the
  // effect closes.
  dispatch(effect, effMainsChanged, 0, 0);
  closeEffect(effect);
}

void closeEffect(AEffect* effect) { dispatch(effect, effClose); }

// made must not be empty, as its size divides the time. Its earlier contents are overwritten.
double secondsToConstruct(PluginEntry entry, std::vector<AEffect*>& made) {
  const auto start = std::chrono::steady_clock::now();
  for (AEffect*& effect : made) effect = entry(&LoadedEffect::callback);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (AEffect* effect : made)
    if (effect) closeEffect(effect);
  return seconds / double(made.size());
}

namespace {

constexpr int kNoiseLength = 1 << 16;

}  // namespace

BlockFeed::BlockFeed(int block) : block(block), noise(benchNoise(kNoiseLength)), out0(block), out1(block) {}

void BlockFeed::processWith(const LoadedEffect& effect) {
  float* inputs[2] = {noise.data() + position, noise.data() + position};
  float* outputs[2] = {out0.data(), out1.data()};
  effect.processReplacing(inputs, outputs, block);
  position += block;
  if (position + block > kNoiseLength) position = 0;
}
