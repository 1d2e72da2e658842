// The built plug-in library as a scenario target, driven only through its
// descriptor, as a host drives it.
#pragma once

#include <optional>
#include <string>

#include "host/plugin_library.h"
#include "host/test_host.h"
#include "tests/engine/golden/scenarios.h"
#include "tests/plugin_path.h"
#include "tests/startup_guard.h"

class PluginTarget : public ScenarioTarget {
 public:
  PluginTarget();
  ~PluginTarget() override;
  PluginTarget(const PluginTarget&) = delete;
  PluginTarget& operator=(const PluginTarget&) = delete;

  // Empty when the effect was created; otherwise why not.
  const std::string& failure() const { return problem; }
  const EffectHandle& handle() const { return effect; }

  void setParameter(std::int32_t index, float value) override { effect.setParameter(index, value); }
  void setProgram(std::int32_t program) override { effect.dispatch(effSetProgram, 0, program); }
  void setSampleRate(float rate) override { effect.dispatch(effSetSampleRate, 0, 0, nullptr, rate); }
  void process(float** inputs, float** outputs, std::int32_t count, bool replacing) override;

 private:
  PluginLibrary library;
  std::optional<StartupGuard> guard;
  TestHost host;
  EffectHandle effect{nullptr};
  std::string problem;
};
