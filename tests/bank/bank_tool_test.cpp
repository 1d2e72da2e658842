// The bank tool: its text source, the banks it writes, its listing and the
// reasons it gives for files the effect would refuse.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bank/bank_dump.h"
#include "bank/bank_format.h"
#include "bank/bank_source.h"
#include "params/parameters.h"
#include "tests/bank/bank_fixtures.h"

namespace {

std::vector<BankEntry> parse(const std::string& text) {
  std::istringstream source(text);
  return parseBankSource(source);
}

// Returns the message of a BankSourceError, or "no error" when the text parses, so a fault that
// goes unnoticed shows up as a mismatch. Other exceptions pass through and fail the test.
std::string parseError(const std::string& text) {
  try {
    parse(text);
  } catch (const BankSourceError& error) {
    return error.what();
  }
  return "no error";
}

// One header line per program and no values, so program n stands on line n. The names differ
// because a repeated name is an error of its own.
std::string manyPrograms(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "[P" + std::to_string(i) + "]\n";
  return text;
}

TEST(BankSource, RefusesFaultsWithTheirLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"Mix = 0.5\n", "1: a value before the first [program name]"},
      {"[A]\n\nCutof = 0.5\n", "3: unknown parameter 'Cutof'"},
      {"[A]\nMix = 1.5\n", "2: value 1.5 lies outside 0..1"},
      {"[A]\nMix = -0.1\n", "2: value -0.1 lies outside 0..1"},
      {"[A]\nMix = half\n", "2: 'half' is not a number"},
      {"[A]\nMix = 0.5x\n", "2: '0.5x' is not a number"},
      {"[A]\nMix =\n", "2: '' is not a number"},
      {"[A]\nMix = Fuse\n", "2: 'Fuse' is not a number"},
      {"[A]\nFilter = fuse\n", "2: 'fuse' is no step of Filter (Resonator, Fuse, Ladder)"},
      {"[A]\nLfo-Type = Cosine\n", "2: 'Cosine' is no step of Lfo-Type (Sine, Triangle, Saw, Rev-Saw, Square)"},
      {"[A]\nFilter = 1.5\n", "2: value 1.5 lies outside 0..1"},
      {"[A]\nMix 0.5\n", "2: expected 'Parameter = value'"},
      {"[A]\nMix = 0.5\nMix = 0.6\n", "3: 'Mix' given twice"},
      {"[A]\n[A]\n", "2: a second program named 'A'"},
      {"[Twenty-four characters!!]\n", "1: program name 'Twenty-four characters!!' is longer than 23 characters"},
      {"[A\n", "1: program name without a closing ']'"},
      {"[ ]\n", "1: empty program name"},
      {"[A] B\n", "1: text after the program name"},
      {"[A\tB]\n", "1: program name 'A\tB' has a character that is not printable ASCII"},
      {manyPrograms(129), "129: more than 128 programs"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(parseError(text), error) << text;
}

TEST(BankSource, GivenValuesOverDefaults) {
  // The first name has exactly 23 characters, the longest allowed. The lines also cover
  // indentation, a trailing comment, and a parameter name that contains a space and a slash.
  const auto entries = parse(
      "# a bank\n"
      "[Twenty-three characters]\n"
      "  Lfo-Type = 0.75   # reverse saw\n"
      "Filter = Fuse\n"
      "Mix = 0.25\n"
      "Red Off/On = 0\n"
      "\n"
      "[Second]\n"
      "Lfo-Type = Square\n");
  ASSERT_EQ(entries.size(), 2u);
  BankEntry first = defaultBankEntry("Twenty-three characters");
  first.values[kLfoType] = 0.75f;
  // Steps are spread evenly over 0..1: Fuse is the second of three, so 1/2, and Square below is
  // the last of five, so 1.
  first.values[kFilter] = 0.5f;
  first.values[kMix] = 0.25f;
  first.values[kRedOn] = 0;
  EXPECT_EQ(entries[0].name, first.name);
  EXPECT_EQ(entries[0].values, first.values);
  BankEntry second = defaultBankEntry("Second");
  second.values[kLfoType] = 1;
  EXPECT_EQ(entries[1].values, second.values);
  // 128 is the largest accepted count; the fault cases cover 129.
  EXPECT_EQ(parse(manyPrograms(128)).size(), 128u);
}

TEST(BankWriter, WritesBigEndianVersionOneBanksOfTheEffect) {
  // Four characters, so that the start of the name can be checked as a single word.
  BankEntry entry = defaultBankEntry("Abcd");
  entry.values[kDetectVol] = 0.5f;  // 0x3F000000
  const std::vector<unsigned char> image = writeBank({entry, defaultBankEntry("Second")});

  // 156 + 2 x 128 = 412 bytes.
  ASSERT_EQ(image.size(), kBankHeaderSize + 2 * kBankMinProgramSize);
  // Offsets are written as plain numbers, so a wrong constant in the format header cannot hide a
  // wrong layout. Each size word leaves out the magic and itself: 412 - 8 = 404 for the bank, 128
  // - 8 = 120 for a program. The first program starts at 156, its name at 156 + 28 = 184 and its
  // values at 156 + 56 = 212; the second starts at 284.
  const std::pair<std::size_t, std::uint32_t> words[] = {
      {0, fourCharCodeOf("CcnK")}, {4, std::uint32_t(image.size() - 8)}, {8, fourCharCodeOf("FxBk")},
      {12, 1},  {16, fourCharCodeOf("LKHM")}, {20, 1}, {24, 2},
      {156, fourCharCodeOf("CcnK")}, {160, 120}, {164, fourCharCodeOf("FxCk")}, {168, 1},
      {172, fourCharCodeOf("LKHM")}, {176, 1}, {180, 18}, {184, fourCharCodeOf("Abcd")},
      {212, 0x3F000000u}, {284 + 28, fourCharCodeOf("Seco")}};
  for (const auto& [offset, word] : words) EXPECT_EQ(bigEndian32At(image.data(), offset), word) << offset;
  for (std::size_t reserved = 28; reserved < kBankHeaderSize; ++reserved) EXPECT_EQ(image[reserved], 0);
}

// A file that cannot be opened yields empty text, so callers notice it through their own checks.
std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The listing reads back as a source of the same bank: nothing is lost.
TEST(BankListing, OfTheFactoryBankBuildsTheSameBank) {
  const std::vector<unsigned char> image = writeBank(parse(readText(MORVEL_FACTORY_SOURCE)));
  const BankListing listing = listBank(image);
  EXPECT_EQ(listing.fault, "");
  // Compares the rebuilt bytes and not the text, since comments and spellings in the source need
  // not survive. It works only if the listing prints numbers precisely enough to give the same
  // floats.
  EXPECT_EQ(writeBank(parse(listing.text)), image);
}

// A stepped value by the name of its step, so that a new step in the list
// leaves the factory's programs as they are.
TEST(BankSource, TheFactorySourceNamesTheStepOfEverySteppedValue) {
  std::istringstream source(readText(MORVEL_FACTORY_SOURCE));
  int stepped = 0;
  for (std::string line; std::getline(source, line);) {
    const std::size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || line[0] == '[' || equals == std::string::npos) continue;
    // Cuts the spaces before the equals sign: in "Mix = 0.5" the sign is at 4 and the last other
    // character at 2, which gives "Mix". A name that is not in the table stops the test at the
    // next line.
    const int index = parameterIndexByName(line.substr(0, line.find_last_not_of(' ', equals - 1) + 1));
    ASSERT_GE(index, 0) << line;
    const ParameterInfo& parameter = kParameters[index];
    if (parameter.kind != ParameterKind::kStepped) continue;
    ++stepped;
    const std::string value = line.substr(line.find_first_not_of(' ', equals + 1));
    // A step name ends at the first space or '#', so "Fuse  # note" gives "Fuse".
    const std::string name = value.substr(0, value.find_first_of(" #"));
    EXPECT_NE(std::find(parameter.stepNames.begin(), parameter.stepNames.end(), name), parameter.stepNames.end())
        << line;
  }
  // Without this count the test would pass on a source that is empty or has no stepped parameter.
  EXPECT_GT(stepped, 0) << "the factory source sets no stepped value";
}

// Stepped values that are steps list by name, others as numbers.
TEST(BankListing, NamesTheStepsOfSteppedValues) {
  BankEntry entry = defaultBankEntry("Steps");
  entry.values[kFilter] = 1;
  // Lies between Triangle at 0.25 and Saw at 0.5, so no step name fits and the number must appear.
  entry.values[kLfoType] = 0.3f;
  const std::string text = listBank(writeBank({entry})).text;
  // The line breaks on both sides make the whole line match, so extra digits or a trailing remark
  // would fail.
  EXPECT_NE(text.find("\nFilter = Ladder\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nLfo-Type = 0.3\n"), std::string::npos) << text;
}

TEST(BankListing, SaysWhyTheEffectWouldRefuseAFile) {
  const std::vector<unsigned char> valid = writeBank(distinctEntries(3));  // 540 bytes
  // Each edit works on a fresh copy, so every case differs from the valid bank by that one change.
  auto with = [&](auto edit) {
    std::vector<unsigned char> image = valid;
    edit(image);
    return image;
  };
  auto word = [&](std::size_t offset, std::uint32_t value) {
    return with([=](auto& image) { putBigEndian32(image, offset, value); });
  };
  // Where a fault lies in a program, the message gives its number from 0 and its byte offset, 156
  // + 128 x number: 284 for program 1 and 412 for program 2. Nineteen values from there end at 412
  // + 56 + 76 = 544. Cutting the file to 539 bytes leaves program 2 with 539 - 412 = 127. A kind
  // that is not readable text, such as 7, is shown in hexadecimal.
  const std::pair<std::vector<unsigned char>, std::string> cases[] = {
      {valid, ""},
      {with([](auto& image) { image.resize(100); }), "the file has 100 bytes, fewer than the 156-byte bank header"},
      {word(0, fourCharCodeOf("RIFF")), "chunk magic 'RIFF', not 'CcnK'"},
      {word(8, fourCharCodeOf("FBCh")), "kind 'FBCh' (one opaque chunk), not 'FxBk' (a bank of programs)"},
      {word(8, 7), "kind 0x00000007, not 'FxBk' (a bank of programs)"},
      {word(12, 2), "format version 2, newer than 1"},
      {word(programOffset(2) + 8, fourCharCodeOf("FxBk")), "program 2 at byte 412: kind 'FxBk', not 'FxCk'"},
      {word(programOffset(1), fourCharCodeOf("CcnC")), "program 1 at byte 284: chunk magic 'CcnC', not 'CcnK'"},
      {word(programOffset(1) + 24, 0xFFFFFFFFu), "program 1 at byte 284: declares -1 values"},
      {word(programOffset(2) + 24, 19),
       "program 2 at byte 412: its 19 values end at byte 544, past the end of the 540-byte file"},
      {with([](auto& image) { image.resize(539); }), "program 2 at byte 412: only 127 bytes left, a program needs 128"},
  };
  for (const auto& [image, fault] : cases) EXPECT_EQ(listBank(image).fault, fault);
}

struct ToolRun {
  int status;
  std::string out, err;
};

// Runs the tool through the shell with both streams redirected into a temporary folder, and reads
// them back before that folder is removed. The shell splits `arguments` at spaces, so the paths in
// it must not contain any. A run that does not exit normally gives status -1.
ToolRun runTool(const std::string& arguments) {
  TempFolder folder;
  const std::string out = (folder.path() / "out").string(), err = (folder.path() / "err").string();
  const int status = std::system((std::string(MORVEL_BANK_TOOL) + " " + arguments + " >" + out + " 2>" + err).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

TEST(BankTool, CommandLine) {
  TempFolder folder;
  const std::string source = (folder.path() / "bank.txt").string(), bank = (folder.path() / "bank.fxb").string();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // tool starts.
  std::ofstream(source) << "[One]\nMix = 0.5\n[Two]\n";
  std::ofstream(folder.path() / "bad.txt") << "[One]\nMixx = 0.5\n";
  folder.write("short.fxb", std::vector<unsigned char>(10));
  const std::string at = folder.path().string() + "/";

  // The order matters: `build` writes the bank that the `dump` after it reads. Status 2 stands for
  // a faulty command line and 1 for a file that cannot be used, and a successful run must leave
  // stderr empty.
  const struct {
    std::string arguments;
    int status;
    std::string err;  // the whole of stderr
  } cases[] = {
      {"--help", 0, ""},
      {"", 2, "morvel-bank: no command (see morvel-bank --help)\n"},
      {"play x", 2, "morvel-bank: unknown command 'play' (see morvel-bank --help)\n"},
      {"dump", 2, "morvel-bank: dump takes one FILE (see morvel-bank --help)\n"},
      {"build " + source + " " + bank, 0, ""},
      {"dump " + bank, 0, ""},
      {"build " + at + "bad.txt " + at + "x.fxb", 1, "morvel-bank: " + at + "bad.txt:2: unknown parameter 'Mixx'\n"},
      {"dump " + at + "short.fxb", 1,
       "morvel-bank: " + at + "short.fxb: not a valid bank: the file has 10 bytes, fewer than the 156-byte bank header\n"},
      {"dump " + at + "none.fxb", 1, "morvel-bank: " + at + "none.fxb: cannot open: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.err, c.err) << c.arguments;
  }
  EXPECT_NE(runTool("--help").out.find("usage: morvel-bank dump FILE"), std::string::npos);
  EXPECT_NE(runTool("dump " + bank).out.find("[Two]"), std::string::npos);
  // The build from bad.txt failed, and it must not leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(at + "x.fxb"));

  std::ifstream written(bank, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
  // The tool must write the same bytes as the library calls do for the same source.
  EXPECT_EQ(bytes, writeBank(parse(readText(source))));
}

}  // namespace
