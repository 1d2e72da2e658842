/*
 * Builds a fixed list of scenarios, plays them through a target and prints the result as text. A
 * scenario is an input shape, a length and a list of events ordered by position, assembled by a
 * small builder. Rendering alternates between applying the events that are due and processing a
 * block that ends no later than the next event, so an event lands on its exact sample whatever the
 * block sizes. Inputs are integer functions of the position, which makes them the same on each
 * run.
 */
#include "tests/engine/golden/scenarios.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "params/program.h"

namespace {

using Setting = std::pair<std::int32_t, float>;

// A fresh program's values by parameter index. Every scenario writes all of
// them first, so a factory bank beside the plug-in cannot change the result.
constexpr float kFreshProgram[] = {0, 0, 0, 0.25f, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0.5f, 1, 0, 1};
// A parameter added without a value here stops the build; build() indexes this table up to
// kNumParams.
static_assert(std::size(kFreshProgram) == kNumParams);

// Prepared programs and later events are kept apart until build() joins them, so the calls may
// come in any order. build() appends to the scenario it returns a copy of, so a second call would
// repeat the events.
class Builder {
 public:
  Builder(std::string name, std::int32_t length, InputShape input) : scenario{std::move(name), length, input, {}} {}

  // Prepares a program at position 0; program 0 is prepared last so that it
  // is current when the first sample runs.
  Builder& program(std::int32_t number, std::initializer_list<Setting> settings) {
    prepared.emplace_back(number, std::vector<Setting>(settings));
    return *this;
  }
  Builder& at(std::int32_t position, std::initializer_list<Setting> settings) {
    for (const Setting& s : settings) later.push_back({position, EventKind::kParameter, s.first, s.second});
    return *this;
  }
  Builder& switchTo(std::int32_t position, std::int32_t number) {
    later.push_back({position, EventKind::kProgram, number, 0});
    return *this;
  }
  Builder& sampleRate(std::int32_t position, float rate) {
    later.push_back({position, EventKind::kSampleRate, 0, rate});
    return *this;
  }
  Scenario build() {
    std::stable_sort(prepared.begin(), prepared.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [number, settings] : prepared) {
      add({0, EventKind::kProgram, number, 0});
      for (std::int32_t index = 0; index < kNumParams; ++index)
        add({0, EventKind::kParameter, index, kFreshProgram[index]});
      // Written after the fresh values, so that they win. A program with four settings becomes 23
      // events at position 0: one switch, 18 fresh values and the four settings.
      for (const Setting& s : settings) add({0, EventKind::kParameter, s.first, s.second});
    }
    // The renderer reads events with one forward index, so they must be ordered by position. The
    // stable sort keeps call order among events that share a position.
    std::stable_sort(later.begin(), later.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    for (const ScenarioEvent& event : later) add(event);
    return scenario;
  }

 private:
  void add(const ScenarioEvent& event) { scenario.events.push_back(event); }

  Scenario scenario;
  std::vector<std::pair<std::int32_t, std::vector<Setting>>> prepared;
  std::vector<ScenarioEvent> later;
};

std::vector<Scenario> buildScenarios() {
  std::vector<Scenario> all;
  all.push_back(Builder("resonator-sine-loud", 4000, InputShape::kLoud)
                    .program(0, {{kFilter, 0.2f}, {kLfoType, 0}, {kLfoFreq, 1}, {kResonance, 0.8f},
                                 {kMinFreq, 0.1f}, {kMaxFreq, 0.9f}, {kRedOn, 0}, {kIntOn, 0}, {kMix, 0.75f}})
                    .build());
  // The step from 0.7 to 0.9 at 2000 stays within the fuse's range, 0.5 up to but not including 1,
  // so the filter type does not change.
  all.push_back(Builder("fuse-triangle", 6000, InputShape::kTone)
                    .program(0, {{kFilter, 0.7f}, {kLfoType, 0.3f}, {kLfoFreq, 1}, {kResonance, 0.95f},
                                 {kMinFreq, 0.05f}, {kMaxFreq, 0.95f}, {kRedOn, 0}, {kIntOn, 0}})
                    .at(2000, {{kFilter, 0.9f}})
                    .at(3000, {{kResonance, 0}})
                    .build());
  all.push_back(Builder("ladder-saw", 6400, InputShape::kTone)
                    .program(0, {{kFilter, 1}, {kLfoType, 0.6f}, {kLfoFreq, 1}, {kResonance, 0.5f},
                                 {kRedOn, 0}, {kIntOn, 0}, {kMix, 0.9f}})
                    .build());
  all.push_back(Builder("ladder-reverse-saw-then-square", 5000, InputShape::kTone)
                    .program(0, {{kFilter, 1}, {kLfoType, 0.8f}, {kLfoFreq, 1}, {kResonance, 1},
                                 {kMinFreq, 0.2f}, {kMaxFreq, 0.8f}, {kRedOn, 0}, {kIntOn, 0}})
                    .at(2500, {{kLfoType, 1}})
                    .build());
  all.push_back(Builder("waveform-none-and-manual-cutoff", 4000, InputShape::kTone)
                    .program(0, {{kFilter, 0.5f}, {kLfoType, 0}, {kLfoFreq, 1}, {kResonance, 0.4f},
                                 {kRedOn, 0}, {kIntOn, 0}})
                    .at(1500, {{kLfoType, 1.5f}})
                    .at(3000, {{kLfoFreq, 0}, {kCutoff, 0.2f}})
                    .build());
  // The input stays under 0.58 in the bursts and under 0.08 between them, with kDetectVol at 0.25.
  all.push_back(Builder("trigger-bursts", 8000, InputShape::kBursts)
                    .program(0, {{kDetectVol, 0.25f}, {kDetectRel, 0.01f}, {kLfoType, 0.3f}, {kLfoFreq, 0.5f},
                                 {kFilter, 0.6f}, {kResonance, 0.6f}, {kRedOn, 0}, {kIntOn, 0}})
                    .build());
  all.push_back(Builder("trigger-default-gaps", 5000, InputShape::kGapped)
                    .program(0, {{kLfoType, 0.8f}, {kLfoFreq, 0.7f}, {kFilter, 1}, {kResonance, 0.3f},
                                 {kRedOn, 0}, {kIntOn, 0}})
                    .build());
  all.push_back(Builder("stages-on-and-off", 5000, InputShape::kTone)
                    .program(0, {{kFilter, 0}, {kResonance, 0.9f}, {kLfoType, 0}, {kLfoFreq, 0.6f},
                                 {kRedOn, 1}, {kRed, 0.3f}, {kRedAmount, 0.6f}, {kEqOn, 1}, {kEqFreq, 0.4f},
                                 {kIntOn, 1}, {kInterpol, 0.8f}, {kMix, 0.5f}})
                    .at(1200, {{kRedOn, 0}})
                    .at(2000, {{kEqOn, 0.99f}})
                    .at(2600, {{kIntOn, 0}})
                    .at(3200, {{kRedOn, 1}, {kRed, 1}, {kRedAmount, 1}})
                    .at(3800, {{kEqOn, 1}, {kEqFreq, 1}})
                    .at(4400, {{kIntOn, 1}})
                    .build());
  all.push_back(Builder("program-switch", 4500, InputShape::kTone)
                    .program(0, {{kFilter, 0.7f}, {kLfoType, 0.3f}, {kLfoFreq, 0.8f}, {kResonance, 0.7f},
                                 {kRedOn, 0}, {kIntOn, 0}})
                    .program(1, {{kFilter, 1}, {kLfoType, 0}, {kLfoFreq, 0.9f}, {kResonance, 0.6f},
                                 {kRed, 0.1f}, {kRedAmount, 0.5f}, {kEqOn, 1}, {kEqFreq, 0.7f},
                                 {kInterpol, 0.5f}, {kMix, 0.6f}})
                    .switchTo(1500, 1)
                    .switchTo(3000, 0)
                    .build());
  // No scenario sets a rate at position 0, and this one ends at 22050, so a target reused for
  // another scenario needs its rate set again first.
  all.push_back(Builder("sample-rate-change", 8000, InputShape::kBursts)
                    .program(0, {{kDetectVol, 0.25f}, {kDetectRel, 0.004f}, {kLfoType, 1}, {kLfoFreq, 0.9f},
                                 {kFilter, 0}, {kResonance, 0.5f}, {kRedOn, 0}, {kIntOn, 0}})
                    .sampleRate(3000, 48000)
                    .sampleRate(6000, 22050)
                    .build());
  all.push_back(Builder("default-program-silence", 3000, InputShape::kSilence).program(0, {}).build());
  // Passes through the resonator, fuse, ladder, resonator and ladder; 0.6 to 0.9 changes the value
  // but keeps the type.
  all.push_back(Builder("filter-types-and-glide", 5000, InputShape::kTone)
                    .program(0, {{kLfoFreq, 0}, {kCutoff, 0.1f}, {kFilter, 0.2f}, {kResonance, 0.7f},
                                 {kRed, 0}, {kRedAmount, 0.5f}, {kIntOn, 0}})
                    .at(800, {{kCutoff, 0.95f}})
                    .at(1000, {{kFilter, 0.6f}})
                    .at(1800, {{kFilter, 0.9f}})
                    .at(2600, {{kFilter, 1}, {kCutoff, 0.4f}})
                    .at(3400, {{kFilter, 0.4999f}})
                    .at(4200, {{kFilter, 1}, {kResonance, 0}})
                    .build());
  return all;
}

// A hash of the position, so the noise needs no running state.
std::int32_t noiseAt(std::int32_t i) {
  // Unsigned arithmetic wraps by definition, so the noise does not depend on the platform. The top
  // 16 bits, 0 to 65535, are moved down to -32768 to 32767; position 0 hashes to 0 and gives
  // -32768.
  std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<std::int32_t>(h >> 16) - 32768;
}

// A triangle from -period/2 to period/2.
std::int32_t triangleAt(std::int32_t i, std::int32_t period) {
  // With period 200, p = 0 gives -100, 50 gives 0, 100 gives the peak of 100 and 199 gives -98.
  // Integer halving makes the odd period 37 run from -18 to 19.
  const std::int32_t p = i % period;
  return p < period / 2 ? 2 * p - period / 2 : period + period / 2 - 2 * p;
}

// The three parts reach at most 16000, 760 and 2047, so the sum stays below 18808, about 0.57 of
// full scale.
std::int32_t toneAt(std::int32_t i) { return triangleAt(i, 200) * 160 + triangleAt(i, 37) * 40 + noiseAt(i) / 16; }

constexpr float kSampleUnit = 1.0f / 32768.0f;  // exact: a power of two

}  // namespace

const std::vector<Scenario>& goldenScenarios() {
  static const std::vector<Scenario> all = buildScenarios();
  return all;
}

float scenarioInput(InputShape shape, std::int32_t i) {
  std::int32_t value = 0;
  switch (shape) {
    case InputShape::kTone: value = toneAt(i); break;
    case InputShape::kLoud: value = toneAt(i) * 3; break;  // beyond full scale: the wet path clips
    case InputShape::kBursts: value = i % 1000 < 300 ? toneAt(i) : toneAt(i) / 8; break;
    case InputShape::kGapped: value = i % 500 < 400 ? toneAt(i) : 0; break;
    case InputShape::kSilence: value = 0; break;
  }
  return static_cast<float>(value) * kSampleUnit;
}

// GoogleTest finds this by argument type and prints the name where it would otherwise dump the
// object's bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// The offset takes another stretch of the same noise, at full scale, so channel 1 differs from the
// noise mixed into channel 0.
float scenarioSideInput(std::int32_t i) { return static_cast<float>(noiseAt(i + 7919)) * kSampleUnit; }

Rendering renderScenario(const Scenario& scenario, ScenarioTarget& target, bool replacing,
                         const std::vector<std::int32_t>& blockPlan) {
  // blockPlan needs at least one entry, and its entries must be positive: an empty plan divides by
  // zero at the % below, and a plan of zeros never advances.
  const auto length = static_cast<std::size_t>(scenario.length);
  std::vector<float> input0(length), input1(length);
  for (std::int32_t i = 0; i < scenario.length; ++i) {
    input0[static_cast<std::size_t>(i)] = scenarioInput(scenario.input, i);
    input1[static_cast<std::size_t>(i)] = scenarioSideInput(i);
  }
  // Channel 0 starts at zero when accumulating, so it ends up holding just what the target added.
  // The other fills are markers that let a caller see whether a sample was written.
  Rendering out{std::vector<float>(length, replacing ? kOverwritten : 0.0f),
                std::vector<float>(length, replacing ? kOverwritten : kUntouchedChannel1)};

  std::size_t nextEvent = 0;
  std::size_t nextBlock = 0;
  std::int32_t position = 0;
  while (position < scenario.length) {
    for (; nextEvent < scenario.events.size() && scenario.events[nextEvent].at <= position; ++nextEvent) {
      const ScenarioEvent& e = scenario.events[nextEvent];
      if (e.kind == EventKind::kParameter) target.setParameter(e.index, e.value);
      if (e.kind == EventKind::kProgram) target.setProgram(e.index);
      if (e.kind == EventKind::kSampleRate) target.setSampleRate(e.value);
    }
    // The plan repeats when used up, and a block cut short still spends its entry: with a plan of
    // 64 and an event at 2000, the block at 1984 shrinks to 16 and the next starts at 2000 with
    // 64.
    std::int32_t count = blockPlan[nextBlock++ % blockPlan.size()];
    count = std::min(count, scenario.length - position);
    // The loop above has applied the events up to position, so the next one lies ahead and count
    // stays above zero.
    if (nextEvent < scenario.events.size()) count = std::min(count, scenario.events[nextEvent].at - position);
    const auto offset = static_cast<std::size_t>(position);
    float* inputs[2] = {input0.data() + offset, input1.data() + offset};
    float* outputs[2] = {out.output0.data() + offset, out.output1.data() + offset};
    target.process(inputs, outputs, count, replacing);
    position += count;
  }
  return out;
}

std::string goldenRegenerateCommand() {
  return "cmake --build --preset linux --target morvel-golden-gen && build/linux/tests/engine/morvel-golden-gen "
         "tests/engine/golden";
}

std::string goldenFileText(const Scenario& scenario, const std::vector<float>& samples) {
  std::string text = "# " + scenario.name + ": output channel 0, accumulating into zeros, " +
                     std::to_string(samples.size()) + " samples as float bits; regenerate: " +
                     goldenRegenerateCommand() + "\n";
  char line[16];
  // Bits rather than decimals keep the exact value, the sign of zero included: 1.0f becomes
  // 3f800000.
  for (float sample : samples) {
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof sample);
    std::memcpy(&bits, &sample, sizeof bits);
    std::snprintf(line, sizeof line, "%08x\n", static_cast<unsigned>(bits));
    text += line;
  }
  return text;
}
