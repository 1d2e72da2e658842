// The factory bank as the effect's constructor loads it: which programs end
// up loaded and which messages the user sees, in order.
#include <gtest/gtest.h>

#include <optional>

#ifndef _WIN32
#include <sys/stat.h>

#include <functional>

#include "tests/posix_fixtures.h"
#endif

#include "params/parameters.h"
#include "plugin/autofilter.h"
#include "bank/bank_format.h"
#include "plugin/bank_loader.h"
#include "tests/bank/bank_fixtures.h"

namespace {

// Answers 0 to every request, so an effect can be constructed without a real host.
VstIntPtr VSTCALLBACK silentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

// One bank file and its expected outcome. `entries` needs at least `loaded` elements, because
// expectPrograms indexes it for each loaded program; it may hold more, as when 130 programs are
// written and 128 load.
struct LoaderCase {
  std::string name;
  std::optional<std::vector<unsigned char>> file;  // none: the folder holds no bank
  std::vector<BankEntry> entries;                  // what the loaded programs must hold
  int loaded;
  std::vector<std::string> alerts;
  bool folderFound = true;
};

// GoogleTest finds this overload by argument type and prints the case's name where it would
// otherwise dump the image's bytes.
void PrintTo(const LoaderCase& c, std::ostream* out) { *out << c.name; }

std::vector<unsigned char> bankOf(const std::vector<BankEntry>& entries) { return writeBank(entries); }

// A bank of `count` distinct programs with one edit applied.
template <typename Edit>
LoaderCase edited(std::string name, int count, Edit edit, int loaded, std::vector<std::string> alerts) {
  // The entries are kept as they were before the edit, so programs that load despite a damaged
  // image are still compared with the values originally written.
  const std::vector<BankEntry> entries = distinctEntries(count);
  std::vector<unsigned char> image = bankOf(entries);
  edit(image);
  return {std::move(name), image, entries, loaded, std::move(alerts)};
}

std::vector<BankEntry> withValues(std::vector<BankEntry> entries, std::size_t valueCount) {
  // Growing from 18 to 20 values leaves the first 18 distinct and appends 7.5 twice. Each program
  // then takes 56 + 4 x 20 = 136 bytes rather than 128, so the loader must step by the declared
  // count to find the next one.
  for (BankEntry& entry : entries) entry.values.resize(valueCount, 7.5f);
  return entries;
}

std::vector<BankEntry> withName(std::vector<BankEntry> entries, int number, const std::string& name) {
  entries[std::size_t(number)].name = name;
  return entries;
}

std::vector<LoaderCase> loaderCases() {
  const std::vector<std::string> none;
  const std::vector<std::string> corrupted{kCorruptedMessage};
  const auto twenty = withValues(distinctEntries(3), 20);
  const auto longName = withName(distinctEntries(3), 1, "A name of twenty-seven ch.");
  // These 28 characters fill the name field completely and leave no zero byte to end it.
  const auto fullField = withName(distinctEntries(3), 2, "Twenty-eight characters, no.");
  auto setWord = [](std::size_t offset, std::uint32_t word) {
    // Captured by value, because the edit runs after setWord has returned and its parameters are
    // gone.
    return [=](std::vector<unsigned char>& image) { putBigEndian32(image, offset, word); };
  };
  auto setCode = [](std::size_t offset, const char(&code)[5]) {
    const std::uint32_t word = fourCharCodeOf(code);
    return [=](std::vector<unsigned char>& image) { putBigEndian32(image, offset, word); };
  };
  auto cutTo = [](std::size_t length) { return [=](std::vector<unsigned char>& image) { image.resize(length); }; };
  // The same resize serves both ways: beyond the current length it appends zero bytes, so the bank
  // stays at the start of a longer file.
  auto padTo = cutTo;
  auto unchanged = [](std::vector<unsigned char>&) {};
  // Reads as -1 where the loader takes a count as signed.
  const std::uint32_t minusOne = 0xFFFFFFFFu;

  // A fault in the bank header loads nothing, while a fault in a program's own header keeps the
  // programs before it. A wrong value count comes into play later: the program that declares it is
  // still loaded, and only the step beyond its values fails. With 19 values, program 2 at byte 412
  // would end at 412 + 56 + 76 = 544 in a 540-byte file, yet all 3 programs load and the alert
  // follows. A count of zero or below is an empty bank, not a corrupted one.
  return {
      {"NoFolder", std::nullopt, {}, 0, {kRegistryMessage, kOpenMessage}, false},
      {"MissingFile", std::nullopt, {}, 0, {kOpenMessage}},
      edited("FullBank", 128, unchanged, 128, none),
      edited("NoPrograms", 3, setWord(kCountOffset, 0), 0, none),
      edited("NegativeProgramCount", 3, setWord(kCountOffset, minusOne), 0, none),
      edited("OlderVersion", 3, setWord(kVersionOffset, 0), 3, none),
      edited("ChunkBank", 3, setCode(kKindOffset, "FBCh"), 0, corrupted),
      edited("NewerVersion", 3, setWord(kVersionOffset, 2), 0, corrupted),
      edited("BadBankMagic", 3, setCode(kChunkMagicOffset, "CcnX"), 0, corrupted),
      edited("ThirdProgramOfBankKind", 5, setCode(programOffset(2) + kKindOffset, "FxBk"), 2, corrupted),
      edited("SecondProgramBadMagic", 5, setCode(programOffset(1) + kChunkMagicOffset, "KncC"), 1, corrupted),
      {"TwentyValues", bankOf(twenty), twenty, 3, none},
      {"TwentySevenCharacterName", bankOf(longName), longName, 3, none},
      {"UnterminatedNameField", bankOf(fullField), fullField, 3, none},
      edited("ShorterThanHeader", 3, cutTo(kBankHeaderSize - 1), 0, corrupted),
      edited("EmptyFile", 3, cutTo(0), 0, corrupted),
      edited("FirstProgramTooShort", 3, cutTo(kBankHeaderSize + kBankMinProgramSize - 1), 0, corrupted),
      edited("ThirdProgramTooShort", 3, cutTo(programOffset(2) + kBankMinProgramSize - 1), 2, corrupted),
      edited("LastProgramValuesPastEnd", 3, setWord(programOffset(2) + kCountOffset, kNumParams + 1), 3,
             corrupted),
      edited("NegativeValueCount", 3, setWord(programOffset(1) + kCountOffset, minusOne), 2, corrupted),
      edited("HugeValueCount", 3, setWord(kBankHeaderSize + kCountOffset, 0x7FFFFFFFu), 1, corrupted),
      // 4 x (2^30 + 18) wraps to 72 in 32 bits, which would find the next program where it is.
      edited("ValueCountWrapping32Bits", 3, setWord(kBankHeaderSize + kCountOffset, 0x40000012u), 1, corrupted),
      edited("MorePrograms", 130, unchanged, 128, none),
      // A bank at the start of a file counts only while the file is no
      // larger than the largest bank.
      edited("PaddedToTheLargestBank", 3, padTo(kLargestBankFile), 3, none),
      edited("PaddedPastTheLargestBank", 3, padTo(kLargestBankFile + 1), 0, corrupted),
      edited("BrokenProgramBeyond128", 130, setCode(programOffset(129) + kKindOffset, "xxxx"), 128, none),
  };
}

// Checks every program slot, not just the loaded ones: those from c.loaded onwards must still have
// the name "Init" and the default values, which shows that a refused program left nothing behind.
void expectPrograms(const AutoFilter& effect, const LoaderCase& c) {
  const AutoFilterProgram defaults;
  for (int i = 0; i < kNumPrograms; ++i) {
    SCOPED_TRACE("program " + std::to_string(i));
    const AutoFilterProgram& program = effect.program(i);
    const bool loaded = i < c.loaded;
    // The effect keeps at most kProgramNameSize - 1 characters, so a longer name in the file is
    // expected cut to that length.
    const std::string name = loaded ? c.entries[std::size_t(i)].name.substr(0, kProgramNameSize - 1) : "Init";
    EXPECT_EQ(program.name, name);
    for (int k = 0; k < kNumParams; ++k) {
      // The table's `field` is a pointer to member, so one loop reaches every parameter of a
      // program. The comparison is exact because loading must carry the floats over unchanged.
      const float expected = loaded ? c.entries[std::size_t(i)].values[std::size_t(k)]
                                    : defaults.*kParameters[k].field;
      EXPECT_EQ(program.*kParameters[k].field, expected) << kParameters[k].name;
    }
  }
}

class BankLoading : public testing::TestWithParam<LoaderCase> {};

TEST_P(BankLoading, LoadsProgramsAndShowsMessages) {
  const LoaderCase& c = GetParam();
  TempFolder folder;
  if (c.file) folder.write(kBankFile, *c.file);
  // Both the file and the platform have to be in place before the effect is constructed, since its
  // constructor loads the bank. With folderFound false the lookup itself fails, which is a
  // different case from a folder without a bank.
  RecordingPlatform platform(c.folderFound ? std::optional(folder.path()) : std::nullopt);

  AutoFilter effect(silentHost);

  EXPECT_EQ(RecordingPlatform::alerts(), c.alerts);
  // Loading selects each program in turn, so this checks that construction ends on program 0 and
  // not on the last one loaded.
  EXPECT_EQ(effect.getProgram(), 0);
  expectPrograms(effect, c);
}

// The case names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, BankLoading, testing::ValuesIn(loaderCases()),
                         [](const testing::TestParamInfo<LoaderCase>& param) { return param.param.name; });

// Records the calls the loader makes on an effect.
class RecordingEffect : public AudioEffect {
 public:
  RecordingEffect() : AudioEffect(silentHost, kNumPrograms, kNumParams) {}
  void setProgram(VstInt32 program) override { calls.push_back("program " + std::to_string(program)); }
  // Reads up to a zero byte, so the loader has to pass a terminated copy even when the field in
  // the file has no terminator.
  void setProgramName(char* name) override { calls.push_back("name " + std::string(name)); }
  void setParameter(VstInt32 index, float value) override {
    // std::to_string keeps six decimals: 1/4096 becomes "0.000244" and 2/4096 "0.000488", so
    // neighbouring test values remain distinguishable.
    calls.push_back(std::to_string(index) + "=" + std::to_string(value));
  }
  std::vector<std::string> calls;
};

// Builds the log in RecordingEffect's own format, 2 + 18 = 20 lines per program. Numbers go
// through the same std::to_string, so rounding cannot make the two differ.
std::vector<std::string> expectedCalls(const BankEntry& entry, int number, const std::string& nameGiven) {
  std::vector<std::string> calls{"program " + std::to_string(number), "name " + nameGiven};
  for (int k = 0; k < kNumParams; ++k) calls.push_back(std::to_string(k) + "=" + std::to_string(entry.values[k]));
  return calls;
}

// Each program goes through setProgram, setProgramName with the whole name
// field and setParameter for the 18 values; a program that fails its own
// checks gets no call at all.
TEST(BankLoader, AppliesEachProgramThroughTheEffectsOperations) {
  std::vector<BankEntry> entries = withName(distinctEntries(3), 1, "Twenty-eight characters, no.");
  std::vector<unsigned char> image = writeBank(entries);
  // Damages the third program's kind, so the expected log stops after the second program's last
  // value.
  putCode(image, programOffset(2) + kKindOffset, "FxBk");
  TempFolder folder;
  folder.write(kBankFile, image);
  RecordingPlatform platform(folder.path());

  RecordingEffect effect;
  loadFactoryBank(effect, true, platform.services());

  std::vector<std::string> expected = expectedCalls(entries[0], 0, entries[0].name);
  // The name is expected at its full 28 characters here, since the loader does not shorten it;
  // AutoFilter does that when it stores the name.
  const std::vector<std::string> second = expectedCalls(entries[1], 1, entries[1].name);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(effect.calls, expected);
  EXPECT_EQ(RecordingPlatform::alerts(), std::vector<std::string>{kCorruptedMessage});
}

// The bank's words are big-endian: swapped on a little-endian host, read as
// they are on a big-endian one. Both give the same programs.
TEST(BankLoader, SameProgramsWithAndWithoutSwapping) {
  const std::vector<BankEntry> entries = distinctEntries(5);
  const std::vector<unsigned char> bigEndian = writeBank(entries);
  TempFolder swapped, native;
  swapped.write(kBankFile, bigEndian);
  native.write(kBankFile, littleEndianCopy(bigEndian));

  std::optional<RecordingPlatform> platform(swapped.path());
  AutoFilter fromBigEndian(silentHost);
  ASSERT_TRUE(fromBigEndian.bankNeedsSwap()) << "the test assumes a little-endian host";

  // emplace destroys the first RecordingPlatform before it constructs the second, so the original
  // services are restored and then saved again. The alerts are cleared on the way.
  platform.emplace(native.path());
  AutoFilter fromNative(silentHost);  // its own load fails: the words are in the wrong order
  EXPECT_EQ(RecordingPlatform::alerts(), std::vector<std::string>{kCorruptedMessage});
  // Drops the alert from the constructor's own load, so the next check sees only what the explicit
  // load reports.
  RecordingPlatform::alerts().clear();
  // false tells the loader that the words are already in the host's order.
  loadFactoryBank(fromNative, false, platform->services());
  EXPECT_TRUE(RecordingPlatform::alerts().empty());

  for (int i = 0; i < kNumPrograms; ++i) {
    SCOPED_TRACE("program " + std::to_string(i));
    EXPECT_STREQ(fromNative.program(i).name, fromBigEndian.program(i).name);
    for (const ParameterInfo& parameter : kParameters)
      EXPECT_EQ(fromNative.program(i).*parameter.field, fromBigEndian.program(i).*parameter.field);
  }
  // Two effects that had both loaded nothing would also compare equal, so this confirms that the
  // fifth program really came from the file.
  EXPECT_STREQ(fromNative.program(4).name, "Bank 5");
}

#ifndef _WIN32
// Whatever is at the bank path that is not a plain file counts as a file
// that cannot be opened, and construction never waits on it.
TEST(BankLoader, AnythingButAPlainFileCannotBeOpened) {
  namespace fs = std::filesystem;
  // `make` puts something at the bank path. An empty `alerts` also means that the bank is expected
  // to load.
  struct Case {
    const char* name;
    std::function<void(const TempFolder&, const fs::path&)> make;
    std::vector<std::string> alerts;
  };
  const std::vector<unsigned char> valid = writeBank(distinctEntries(3));
  // Opening a FIFO for reading can block until a writer appears, and /dev/zero never ends, so
  // neither may be treated as a file to read through. The link to a bank is the counterpart that
  // must load: what counts is the file it leads to. Its relative target is resolved from the
  // link's own folder.
  const Case cases[] = {
      {"FIFO", [](const TempFolder&, const fs::path& bank) { ASSERT_EQ(mkfifo(bank.c_str(), 0600), 0); }, {kOpenMessage}},
      {"folder", [](const TempFolder&, const fs::path& bank) { fs::create_directory(bank); }, {kOpenMessage}},
      {"device", [](const TempFolder&, const fs::path& bank) { fs::create_symlink("/dev/zero", bank); }, {kOpenMessage}},
      {"link to a bank",
       [&](const TempFolder& folder, const fs::path& bank) {
         folder.write("real.fxb", valid);
         fs::create_symlink("real.fxb", bank);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path bank = folder.path() / kBankFile;
    c.make(folder, bank);
    std::optional<FifoWriter> writer;
    // Set up before the effect is constructed, since that is when the bank path is looked at.
    if (fs::is_fifo(bank)) writer.emplace(bank);
    RecordingPlatform platform(folder.path());

    AutoFilter effect(silentHost);

    EXPECT_EQ(RecordingPlatform::alerts(), c.alerts);
    EXPECT_STREQ(effect.program(0).name, c.alerts.empty() ? "Bank 1" : "Init");
  }
}

// A file of gigabytes (sparse here, so the test costs no disk) is refused
// by its size, whatever its first bytes hold.
TEST(BankLoader, AFileOfGigabytesIsCorruptedWithoutBeingRead) {
  TempFolder folder;
  folder.write(kBankFile, writeBank(distinctEntries(3)));
  // Resizing keeps the valid bank at the front, so the contents give no reason for refusal. The
  // cast comes before the shift because 4 << 30 is 2^32, which does not fit in 32 bits.
  std::filesystem::resize_file(folder.path() / kBankFile, std::uintmax_t(4) << 30);
  RecordingPlatform platform(folder.path());

  AutoFilter effect(silentHost);

  EXPECT_EQ(RecordingPlatform::alerts(), std::vector<std::string>{kCorruptedMessage});
  EXPECT_STREQ(effect.program(0).name, "Init");
}
#endif

}  // namespace
