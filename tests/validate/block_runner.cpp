#include "block_runner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "instance.h"
#include "params.h"

namespace {

// Room after the largest block, to catch writes past the end.
constexpr int kGuard = 32;
constexpr int kCapacity = kMaxBlock + kGuard;

// Bit patterns the effect has no reason to write: a NaN with a payload for
// memory it must not touch, another for input channel 1, which it never reads.
constexpr std::uint32_t kUntouchedBits = 0x7FC5A5A5u;
constexpr std::uint32_t kSecondInputBits = 0x7FC1D1D1u;

float fromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Finite values the accumulating mode must leave in output channel 1.
float secondChannelPattern(int i) { return static_cast<float>(i % 509) * 0.001953125f - 0.5f; }

}  // namespace

const char* modeName(Mode mode) { return mode == Mode::kReplacing ? "replacing" : "accumulating"; }
const char* layoutName(Layout layout) { return layout == Layout::kSeparate ? "separate buffers" : "in place"; }

int randomBlockSize(Rng& rng) {
  const double kind = rng.unit();
  if (kind < 0.2) return rng.between(0, 3);
  if (kind < 0.7) return rng.between(1, 512);
  return rng.between(513, kMaxBlock);
}

bool isSubnormal(float value) { return std::fpclassify(value) == FP_SUBNORMAL; }

bool sameBits(const float* a, const float* b, int count) {
  return count <= 0 || std::memcmp(a, b, sizeof(float) * static_cast<std::size_t>(count)) == 0;
}

BlockRunner::BlockRunner(const EffectHandle& handle, Layout layout, const RtProbe& rtProbe, Held heldContent)
    : effect(handle), bufferLayout(layout), probe(rtProbe), held(heldContent) {
  for (auto& buffer : store) buffer.assign(kCapacity, fromBits(kUntouchedBits));
  if (layout == Layout::kSeparate) std::fill(store[1].begin(), store[1].end(), fromBits(kSecondInputBits));
  input.assign(kCapacity, fromBits(kUntouchedBits));
  before0 = before1 = input;
  beforeIn1 = store[1];
  if (layout == Layout::kSeparate) {
    inputs[0] = store[0].data();
    inputs[1] = store[1].data();
    outputs[0] = store[2].data();
    outputs[1] = store[3].data();
  } else {
    inputs[0] = outputs[0] = store[0].data();
    inputs[1] = outputs[1] = store[1].data();
  }
}

// Input channel 0 holds the source's samples; in accumulating mode output
// channel 0 holds them too (as it must in place), so both layouts compute
// the same sums, unless the runner accumulates onto zeros. Beyond the block every buffer holds its guard pattern; only
// the part earlier blocks used is reset, so a block costs what it holds.
void BlockRunner::prepare(Mode mode, int count, SignalSource* source) {
  const int n = count > 0 ? count : 0;
  const int reset = std::max(n + kGuard, preparedExtent);
  preparedExtent = n + kGuard;
  std::fill(input.begin(), input.begin() + reset, fromBits(kUntouchedBits));
  if (source)
    source->fill(input.data(), n);
  else
    std::fill(input.begin(), input.begin() + n, 0.0f);
  const bool patternInSecond = mode == Mode::kAccumulating || bufferLayout == Layout::kInPlace;
  for (int i = 0; i < reset; ++i) {
    const bool inBlock = i < n;
    const auto k = static_cast<std::size_t>(i);
    if (!inBlock || (mode == Mode::kReplacing && bufferLayout == Layout::kSeparate))
      outputs[0][i] = fromBits(kUntouchedBits);
    else
      outputs[0][i] = bufferLayout == Layout::kSeparate && held == Held::kZero ? 0.0f : input[k];
    outputs[1][i] = inBlock && patternInSecond ? secondChannelPattern(i) : fromBits(kUntouchedBits);
    if (bufferLayout == Layout::kSeparate) {
      inputs[0][i] = input[k];
      inputs[1][i] = fromBits(kSecondInputBits);
    }
    before0[k] = outputs[0][i];
    before1[k] = outputs[1][i];
  }
}

void BlockRunner::process(Mode mode, int count, CheckReport& report, const std::string& where) {
  const unsigned long long forbiddenBefore = probe.total();
  probe.enter();
  if (mode == Mode::kReplacing)
    effect.processReplacing(inputs, outputs, count);
  else
    effect.process(inputs, outputs, count);
  probe.leave();
  if (probe.available() && probe.total() != forbiddenBefore) {
    report.fail(where + ": forbidden calls inside the process call: " + describeCounts(probe.counted()));
    report.add("forbidden calls", static_cast<std::int64_t>(probe.total() - forbiddenBefore));
    probe.reset();
  }
}

void BlockRunner::run(Mode mode, int count, SignalSource* source, bool parametersInRange, CheckReport& report,
                      const std::string& label) {
  ++blockNumber;
  blockCount = count;
  prepare(mode, count, source);
  const std::string where =
      format("%s, %s, %s, block %lld of %d samples", label.c_str(), modeName(mode), layoutName(bufferLayout),
             blockNumber, count);
  process(mode, count, report, where);
  report.add("blocks processed");
  if (!checkUntouched(count, report, where)) return;
  if (!checkSecondChannel(mode, count, report, where)) return;
  checkFirstChannel(count, parametersInRange, report, where);
}

// Nothing beyond the block, and no input (when separate) may change. The
// guard just past the block is checked every time, the rest now and then.
bool BlockRunner::checkUntouched(int count, CheckReport& report, const std::string& where) {
  const int n = count > 0 ? count : 0;
  const int end = blockNumber % 64 == 0 ? kCapacity : n + kGuard;
  const int rest = end - n;
  if (!sameBits(outputs[0] + n, before0.data() + n, rest) || !sameBits(outputs[1] + n, before1.data() + n, rest)) {
    report.fail(where + ": output written beyond the block");
    return false;
  }
  if (bufferLayout == Layout::kSeparate &&
      (!sameBits(inputs[0], input.data(), end) || !sameBits(inputs[1], beforeIn1.data(), end))) {
    report.fail(where + ": an input buffer was written");
    return false;
  }
  return true;
}

bool BlockRunner::checkSecondChannel(Mode mode, int count, CheckReport& report, const std::string& where) {
  for (int i = 0; i < count; ++i) {
    const bool fine = mode == Mode::kReplacing ? outputs[1][i] == 0.0f : sameBits(outputs[1] + i, before1.data() + i, 1);
    if (!fine) {
      report.fail(where + format(": output channel 1 at sample %d is %.9g, should be %s", i, double(outputs[1][i]),
                                 mode == Mode::kReplacing ? "0" : "untouched"));
      return false;
    }
  }
  return true;
}

// A case the formulas themselves produce: counted and described once per
// kind with its figures, not passed off as the effect's fault, not hidden.
void BlockRunner::formulaCase(const char* kind, const std::string& where, int i, float x, float y,
                              CheckReport& report) {
  const std::string figure = std::string("formula cases: ") + kind;
  if (report.figure(figure) == 0)
    report.note(std::string(kind) + "; first: " + where +
                format(", sample %d, input %.9g, output %.9g; parameters: ", i, double(x), double(y)) +
                describeParameters(effect));
  report.add(figure);
}

void BlockRunner::trackOverRange(float x) { sinceOverRange = std::fabs(x) > 1.0f ? 0 : sinceOverRange + 1; }

// Held as the filter sees it: inputs too small to move the sum with its
// offset (subnormal ones, say) hold it too.
void BlockRunner::trackHeldInput(float x) {
  const auto filterInput = static_cast<float>(double(x) + double(kFilterInputOffset));
  heldRun = filterInput == previousFilterInput ? heldRun + 1 : 0;
  previousFilterInput = filterInput;
  sinceHeldInput = heldRun >= kHeldInputRun ? 0 : sinceHeldInput + 1;
}

void BlockRunner::checkFirstChannel(int count, bool parametersInRange, CheckReport& report,
                                    const std::string& where) {
  for (int i = 0; i < count; ++i) {
    const float x = input[static_cast<std::size_t>(i)];
    const float y = outputs[0][i];
    trackHeldInput(x);
    if (std::isfinite(x)) trackOverRange(x);
    if (!std::isfinite(x)) {
      finiteRun = 0;
      report.add("non-finite input samples");
      report.raise("slowest recovery after non-finite input (samples)", 0);
      continue;
    }
    ++finiteRun;
    report.add("samples checked");
    if (!parametersInRange) continue;
    if (!std::isfinite(y)) {
      if (finiteRun <= kRecoverySamples) {
        report.raise("slowest recovery after non-finite input (samples)", finiteRun);
        continue;
      }
      report.fail(where + format(": non-finite output %.9g at sample %d for input %.9g; parameters: ", double(y), i,
                                 double(x)) + describeParameters(effect));
      return;
    }
    if (!isSubnormal(y)) continue;
    if (isSubnormal(x)) {
      formulaCase("the dry path hands subnormal input back as it came", where, i, x, y, report);
    } else if (sinceHeldInput <= kSettledCarryWindow) {
      formulaCase("under a held filter input (silence, DC, subnormal input) the stages settle toward rest "
                  "through the subnormal range and reach the output",
                  where, i, x, y, report);
    } else if (sinceOverRange <= kOverRangeWindow) {
      formulaCase("input beyond full scale overflowed a stage, which started again from rest; the chain settles "
                  "toward rest through the subnormal range and reaches the output",
                  where, i, x, y, report);
    } else {
      report.fail(where + format(": subnormal output %.9g at sample %d for input %.9g; parameters: ", double(y), i,
                                 double(x)) + describeParameters(effect));
      return;
    }
  }
}
