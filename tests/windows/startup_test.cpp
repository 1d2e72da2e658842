// The Windows start-up as a user meets it: the registry value that names the
// installation folder, the factory bank in that folder and the message boxes
// that report a failed load, watched through the DLL's imports. The test's
// CTest entry sets the registry value, or removes the key, before it runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "host/plugin_library.h"
#include "host/test_host.h"
#include "bank/bank_format.h"
#include "tests/bank/bank_fixtures.h"
#include "tests/windows/startup_recorder.h"

namespace {

const char kProductKey[] = "SOFTWARE\\larkhollow\\morvel Demo";

class Startup : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.open(MORVEL_PLUGIN_PATH)) << library.error();
    recorder.emplace(static_cast<HMODULE>(library.nativeHandle()));
    ASSERT_TRUE(recorder->watching());
  }
  void TearDown() override { effect.close(); }

  // Constructs an effect and returns the texts of its message boxes, in
  // order, each checked for the form every start-up message has.
  std::vector<std::string> construct() {
    effect.close();
    StartupRecorder::clear();
    effect = EffectHandle(host.createEffect(library.entry()));
    EXPECT_NE(effect.get(), nullptr);
    // The key is opened once, for reading only.
    EXPECT_EQ(StartupRecorder::registryAccess(), std::vector<REGSAM>{KEY_QUERY_VALUE});
    std::vector<std::string> texts;
    for (const RecordedMessageBox& box : StartupRecorder::messageBoxes()) {
      EXPECT_EQ(box.owner, nullptr) << box.text;
      EXPECT_EQ(box.caption, "morvel: Load Error") << box.text;
      EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONERROR)) << box.text;
      texts.push_back(box.text);
    }
    return texts;
  }

  // Programs 0 to loaded - 1 are named as in `entries`; the rest keep the
  // default names. Program 0 is current.
  void expectLoaded(const std::vector<BankEntry>& entries, int loaded) {
    EXPECT_EQ(effect.dispatch(effGetProgram), 0);
    for (int i = 0; i < kNumPrograms; ++i) {
      effect.dispatch(effSetProgram, 0, i);
      char name[64] = {};
      effect.dispatch(effGetProgramName, 0, 0, name);
      EXPECT_EQ(name, i < loaded ? entries[std::size_t(i)].name : "Init " + std::to_string(i + 1)) << i;
    }
  }

  PluginLibrary library;
  std::optional<StartupRecorder> recorder;
  TestHost host;
  EffectHandle effect{nullptr};
};

void writeFile(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ASSERT_TRUE(out.good()) << file;
}

using WithoutRegistryValue = Startup;

TEST_F(WithoutRegistryValue, ShowsTheRegistryMessageThenTheOpenMessage) {
  EXPECT_EQ(construct(), (std::vector<std::string>{kRegistryMessage, kOpenMessage}));
  expectLoaded({}, 0);
}

// The file is then looked for under its bare name: in the root of the
// current drive, here the prefix's drive C:.
TEST_F(WithoutRegistryValue, LoadsABankFromTheRootOfTheCurrentDrive) {
  const std::vector<BankEntry> entries = distinctEntries(3);
  const std::filesystem::path file = "C:\\" + kBankFile;
  writeFile(file, writeBank(entries));
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  const std::vector<std::string> texts = construct();
  SetCurrentDirectoryA(previous);
  std::filesystem::remove(file);

  EXPECT_EQ(texts, std::vector<std::string>{kRegistryMessage});
  expectLoaded(entries, 3);
}

// The folder the registry value names, as the effect reads it.
std::optional<std::filesystem::path> registeredFolder() {
  char folder[MAX_PATH] = {};
  DWORD size = sizeof folder;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, kProductKey, "path", RRF_RT_REG_SZ, nullptr, folder, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::filesystem::path(folder);
}

struct InstalledBank {
  const char* name;
  std::optional<std::vector<unsigned char>> file;  // none: the folder holds no bank
  int loaded;
  std::vector<std::string> texts;
  bool folderAtBankPath = false;
};

std::vector<unsigned char> withKind(std::vector<unsigned char> image, std::size_t offset, const char (&kind)[5]) {
  putCode(image, offset + kKindOffset, kind);
  return image;
}

using WithRegistryValue = Startup;

TEST_F(WithRegistryValue, ShowsOneMessagePerFailureAndNoneForAValidBank) {
  const std::optional<std::filesystem::path> folder = registeredFolder();
  ASSERT_TRUE(folder) << "the test's CTest entry sets the registry value";
  const std::vector<BankEntry> entries = distinctEntries(5);
  const std::vector<unsigned char> valid = writeBank(entries);
  const std::vector<unsigned char> truncated(valid.begin(), valid.begin() + kBankHeaderSize - 1);
  const InstalledBank cases[] = {
      {"no bank", std::nullopt, 0, {kOpenMessage}},
      {"a folder at the bank path", std::nullopt, 0, {kOpenMessage}, true},
      {"empty file", std::vector<unsigned char>{}, 0, {kCorruptedMessage}},
      {"shorter than its header", truncated, 0, {kCorruptedMessage}},
      {"a chunk bank", withKind(valid, 0, "FBCh"), 0, {kCorruptedMessage}},
      {"third program broken", withKind(valid, programOffset(2), "FxBk"), 2, {kCorruptedMessage}},
      {"valid", valid, 5, {}},
  };
  const std::filesystem::path file = *folder / kBankFile;
  for (const InstalledBank& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file);
    if (c.file) writeFile(file, *c.file);
    if (c.folderAtBankPath) std::filesystem::create_directory(file);
    EXPECT_EQ(construct(), c.texts);
    expectLoaded(entries, c.loaded);
  }
  std::filesystem::remove_all(file);
}

// The registry value naming a folder in scripts outside any ANSI code page,
// set here for the length of one test; the CTest entry holds the registry.
class RegisteredFolder {
 public:
  explicit RegisteredFolder(const std::filesystem::path& folder) : previous(registeredFolder()) {
    EXPECT_TRUE(set(folder.wstring()));
  }
  ~RegisteredFolder() {
    if (previous) set(previous->wstring());
  }

 private:
  static bool set(const std::wstring& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const LONG written = RegSetValueExW(key, L"path", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
  }

  std::optional<std::filesystem::path> previous;
};

using WithUnicodeFolder = Startup;

TEST_F(WithUnicodeFolder, FindsTheBankInAFolderNamedInAnyScript) {
  const std::optional<std::filesystem::path> base = registeredFolder();
  ASSERT_TRUE(base) << "the test's CTest entry sets the registry value";
  const std::vector<BankEntry> entries = distinctEntries(5);
  const struct {
    const char* script;
    const wchar_t* name;
  } kFolders[] = {{"Cyrillic", L"\u041f\u0440\u0435\u0441\u0435\u0442\u044b"},
                  {"Greek", L"\u03a0\u03c1\u03bf\u03b5\u03c0\u03b9\u03bb\u03bf\u03b3\u03ad\u03c2"},
                  {"CJK", L"\u97f3\u8272 \u30d7\u30ea\u30bb\u30c3\u30c8"}};
  for (const auto& f : kFolders) {
    const std::filesystem::path folder = *base / f.name;
    SCOPED_TRACE(f.script);
    std::filesystem::create_directories(folder);
    const RegisteredFolder registered(folder);
    EXPECT_EQ(construct(), std::vector<std::string>{kOpenMessage});
    writeFile(folder / kBankFile, writeBank(entries));
    EXPECT_EQ(construct(), std::vector<std::string>{});
    expectLoaded(entries, 5);
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
