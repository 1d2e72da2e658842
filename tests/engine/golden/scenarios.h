// The golden scenarios: a deterministic input, the host's parameter, program
// and sample-rate calls at fixed sample positions, and a runner that plays a
// scenario into anything that takes those calls (the reference model or the
// plug-in through a host).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

enum class InputShape { kTone, kLoud, kBursts, kGapped, kSilence };

enum class EventKind { kParameter, kProgram, kSampleRate };

struct ScenarioEvent {
  std::int32_t at;  // sample position; events at the same position keep their order
  EventKind kind;
  std::int32_t index;  // parameter index or program number
  float value;         // parameter value or sample rate
};

struct Scenario {
  std::string name;
  std::int32_t length;
  InputShape input;
  std::vector<ScenarioEvent> events;
};

const std::vector<Scenario>& goldenScenarios();

// How test frameworks show a scenario: by its name.
void PrintTo(const Scenario& scenario, std::ostream* out);

// Built from integers only, so every platform gets the same bits.
float scenarioInput(InputShape shape, std::int32_t i);
// Fed to input channel 1, which the effect must never hear.
float scenarioSideInput(std::int32_t i);

class ScenarioTarget {
 public:
  virtual ~ScenarioTarget() = default;
  virtual void setParameter(std::int32_t index, float value) = 0;
  virtual void setProgram(std::int32_t program) = 0;
  virtual void setSampleRate(float rate) = 0;
  virtual void process(float** inputs, float** outputs, std::int32_t count, bool replacing) = 0;
};

struct Rendering {
  std::vector<float> output0;
  std::vector<float> output1;
};

// What the output buffers hold before a render: replacing output must
// overwrite both channels; accumulating output adds to a zeroed channel 0
// and leaves channel 1 alone.
constexpr float kOverwritten = 0.5f;
constexpr float kUntouchedChannel1 = 0.25f;

// Block sizes are taken from the plan in turn (0 is a block of no samples)
// and cut short at every event, so an event lands on the same sample
// whatever the plan.
Rendering renderScenario(const Scenario& scenario, ScenarioTarget& target, bool replacing,
                         const std::vector<std::int32_t>& blockPlan = {512});

// The text form of one golden file: a header line, then one sample a line
// as the eight hex digits of its float bits.
std::string goldenFileText(const Scenario& scenario, const std::vector<float>& samples);
std::string goldenRegenerateCommand();
