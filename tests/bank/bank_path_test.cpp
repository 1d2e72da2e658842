// Where the built library finds its bank when a host loads it through a
// symbolic link, or by a relative path and then changes folder. Each case
// runs in a child process of its own: a library once loaded keeps the folder
// it found, whatever path a later load names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/test_host.h"
#include "tests/bank/bank_fixtures.h"
#include "tests/plugin_path.h"
#include "bank/bank_source.h"

namespace {

namespace fs = std::filesystem;

std::string firstFactoryName() {
  std::ifstream source(MORVEL_FACTORY_SOURCE);
  return parseBankSource(source).at(0).name;
}

// In the child: loads the library by `path`, changes to `later` and
// constructs an effect. Returns 0 when program 0 is `expected` and the effect
// said nothing; otherwise says what it saw.
int loadThenCheck(const fs::path& path, const fs::path& later, const std::string& expected) {
  StderrCapture capture;
  PluginLibrary library(path.string());
  if (!library.entry() || chdir(later.c_str()) != 0) {
    capture.finish();
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), library.error().c_str());
    return 1;
  }
  TestHost host;
  EffectHandle effect(host.createEffect(library.entry()));
  char name[64] = {};
  if (effect.get()) effect.dispatch(effGetProgramName, 0, 0, name);
  effect.close();
  const std::string said = capture.finish();
  if (name == expected && said.empty()) return 0;
  std::fprintf(stderr, "program 0 is \"%s\", not \"%s\"; the effect said: %s\n", name, expected.c_str(), said.c_str());
  return 1;
}

[[noreturn]] void loadThenExit(const fs::path& path, const fs::path& later, const std::string& expected) {
  std::exit(loadThenCheck(path, later, expected));
}

class PluginFolder : public testing::Test {
 protected:
  const fs::path library = fs::canonical(pluginPath());
  TempFolder scratch;
};

// ~/.vst/morvel.so as a link to the build's library, the bank beside the real file.
TEST_F(PluginFolder, ThroughASymbolicLinkIsBesideTheRealFile) {
  const fs::path link = scratch.path() / "morvel.so";
  fs::create_symlink(library, link);
  EXPECT_EXIT(loadThenExit(link, "/", firstFactoryName()), testing::ExitedWithCode(0), "");
}

TEST_F(PluginFolder, IsFoundAtLoadTimeWhenTheHostLoadsByARelativePath) {
  const fs::path relative = library.parent_path().filename() / library.filename();
  ASSERT_EQ(chdir(library.parent_path().parent_path().c_str()), 0);
  EXPECT_EXIT(loadThenExit(relative, scratch.path(), firstFactoryName()), testing::ExitedWithCode(0), "");
}

// Both files linked into a plug-in folder, the library's real folder
// holding no bank: the bank beside the link is the one.
TEST_F(PluginFolder, BesideTheLinkWhenTheRealFolderHasNone) {
  fs::create_directories(scratch.path() / "store");
  fs::create_directories(scratch.path() / "plugins");
  fs::copy_file(library, scratch.path() / "store/morvel.so");
  scratch.write("store/bank.fxb", writeBank(distinctEntries(2)));
  fs::create_symlink("../store/morvel.so", scratch.path() / "plugins/morvel.so");
  fs::create_symlink("../store/bank.fxb", scratch.path() / "plugins" / kBankFile);
  EXPECT_EXIT(loadThenExit(scratch.path() / "plugins/morvel.so", "/", "Bank 1"), testing::ExitedWithCode(0), "");
}

}  // namespace
