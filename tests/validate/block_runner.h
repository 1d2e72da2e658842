// Runs one effect block by block as a host does and checks every block:
// output channel 0 finite and not subnormal for finite input, recovery after
// non-finite input, output channel 1 zeroed or untouched as the mode asks,
// nothing written beyond the block or into the inputs, and, with the
// real-time interposer loaded, no forbidden call inside the process call.
#pragma once

#include <string>
#include <vector>

#include "host/test_host.h"
#include "report.h"
#include "rt_probe.h"
#include "signals.h"

enum class Mode { kReplacing, kAccumulating };
enum class Layout { kSeparate, kInPlace };

const char* modeName(Mode mode);
const char* layoutName(Layout layout);

constexpr int kMaxBlock = 4096;

// Finite input samples after a non-finite one within which the output may
// still be non-finite.
constexpr int kRecoverySamples = 4;

// Under a held input (silence, DC; -0.0001 even cancels the filter input's
// offset of 0.0001 to exactly 0) the stages settle toward rest, and the
// formulas take their state through the subnormal range on the way. An input
// held this long counts as held, and for this long after it the reducer's
// hold and the smoothing history can still carry the settled state out.
constexpr float kFilterInputOffset = 0.0001f;
constexpr long long kHeldInputRun = 64;
constexpr long long kSettledCarryWindow = 64;

// Input beyond full scale can drive a stage's formulas past the float range;
// that stage then starts again from rest, and the chain settles from there
// toward rest through the subnormal range. A subnormal output within this
// many samples of such input is the formulas' doing, not a fault; later, it
// is a fault. A non-finite output for finite input always is.
constexpr long long kOverRangeWindow = 8192;

// What output channel 0 holds before an accumulating block with separate
// buffers. In place it always holds the input.
enum class Held { kInput, kZero };

class BlockRunner {
 public:
  BlockRunner(const EffectHandle& effect, Layout layout, const RtProbe& probe, Held held = Held::kInput);

  // One block of count samples (0 and negative counts too) from the source;
  // null means silence. parametersInRange says whether every parameter the
  // effect holds lies in 0..1, the condition for the output checks.
  void run(Mode mode, int count, SignalSource* source, bool parametersInRange, CheckReport& report,
           const std::string& label);

  Layout layout() const { return bufferLayout; }
  // Channel 0 of the last block, and its sample count.
  const float* output() const { return outputs[0]; }
  int lastCount() const { return blockCount; }

 private:
  void prepare(Mode mode, int count, SignalSource* source);
  void process(Mode mode, int count, CheckReport& report, const std::string& where);
  bool checkUntouched(int count, CheckReport& report, const std::string& where);
  bool checkSecondChannel(Mode mode, int count, CheckReport& report, const std::string& where);
  void checkFirstChannel(int count, bool parametersInRange, CheckReport& report, const std::string& where);
  void formulaCase(const char* kind, const std::string& where, int i, float x, float y, CheckReport& report);
  void trackOverRange(float x);
  void trackHeldInput(float x);

  EffectHandle effect;
  Layout bufferLayout;
  const RtProbe& probe;
  Held held;
  std::vector<float> store[4];
  std::vector<float> input, before0, before1, beforeIn1;
  float* inputs[2];
  float* outputs[2];
  int blockCount = 0;
  int preparedExtent = 0;  // samples the last block's preparation wrote
  long long blockNumber = 0;
  long long finiteRun = 1 << 30;  // finite input samples since the last non-finite one
  float previousFilterInput = 0;
  long long heldRun = 0;  // samples whose filter input equals the one before
  long long sinceHeldInput = 1 << 30;    // samples since the input was last held
  long long sinceOverRange = 1 << 30;  // finite input samples since the last one beyond full scale
};

// A host's block sizes: now and then 0 to 3, mostly up to 512, at times up
// to the largest block.
int randomBlockSize(Rng& rng);

bool isSubnormal(float value);
bool sameBits(const float* a, const float* b, int count);
