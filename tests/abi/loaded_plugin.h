// The built plug-in library as a host sees it: loaded from pluginPath(), one
// effect created through its entry point, closed again at the end.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/plugin_library.h"
#include "host/test_host.h"
#include "params/program.h"
#include "tests/plugin_path.h"
#include "tests/startup_guard.h"

class LoadedPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.open(pluginPath())) << library.error();
    ASSERT_NE(library.entry(), nullptr);
    guard.emplace(library);
    ASSERT_TRUE(guard->watching());
    effect = EffectHandle(createEffect());
    ASSERT_NE(effect.get(), nullptr);
  }
  void TearDown() override {
    for (AEffect* extra : extras) EffectHandle(extra).close();
    effect.close();
  }

  AEffect* createEffect() { return host.createEffect(library.entry()); }
  // A second instance of the same library, closed with the fixture.
  EffectHandle createExtra() {
    AEffect* extra = createEffect();
    if (extra) extras.push_back(extra);
    return EffectHandle(extra);
  }

  std::string text(VstInt32 opcode, VstInt32 index = 0) {
    char buffer[256] = {};
    effect.dispatch(opcode, index, 0, buffer);
    return buffer;
  }

  PluginLibrary library;
  std::optional<StartupGuard> guard;
  TestHost host;
  EffectHandle effect{nullptr};
  std::vector<AEffect*> extras;
};
