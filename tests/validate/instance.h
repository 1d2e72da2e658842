// One effect instance created from the loaded library, with its own host
// that records the effect's callbacks. The instance is closed, as a host
// closes it, when it goes out of scope.
#pragma once

#include <memory>
#include <string>

#include "host/test_host.h"
#include "vst/aeffeditor.h"

// The editor's size in pixels, as the effect must report it.
constexpr int kEditorWidth = 620;
constexpr int kEditorHeight = 177;

class Instance {
 public:
  explicit Instance(PluginEntry entry);
  ~Instance() { close(); }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool ok() const { return handle.get() != nullptr; }
  const EffectHandle& effect() const { return handle; }
  TestHost& host() { return *testHost; }
  bool hasEditor() const;

  // The order a well-behaved host follows: open, rate, block size, resume.
  void start(float sampleRate, int blockSize);
  void close() { handle.close(); }

 private:
  std::unique_ptr<TestHost> testHost;
  EffectHandle handle{nullptr};
};

// The parameter's name as the effect gives it, trailing blanks cut.
std::string parameterName(const EffectHandle& effect, int index);
// The parameters as the host reads them back, "name=value" for each.
std::string describeParameters(const EffectHandle& effect);
