// Parameters and programs through the descriptor and the dispatcher.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/abi/loaded_plugin.h"

namespace {

using Parameters = LoadedPlugin;

// The names are compared in parameter-index order, so reordering the enum without the table, or
// the reverse, fails here.
TEST_F(Parameters, NamesAsTheHostReceivesThem) {
  const char* const names[] = {"Detect-Vol", "Detect-Rel", "Lfo-Type",   "Lfo-Freq",  "Filter",
                                   "Min-Freq",   "Max-Freq",   "Cutoff",     "Resonance", "Red Off/On",
                                   "Red",        "Red-Amount", "EQ Off/On",  "EQ-Freq",   "EQ-Amount",
                                   "Int Off/On", "Interpol",   "Mix     "};
  static_assert(std::size(names) == kNumParams);
  for (VstInt32 i = 0; i < kNumParams; ++i) EXPECT_EQ(text(effGetParamName, i), names[i]) << i;
  // Pins the five blanks after "Mix", which are easily lost when the table is edited.
  EXPECT_EQ(text(effGetParamName, kMix).size(), 8u);
  // One past the end, far past it and below zero give the same text.
  for (VstInt32 index : {VstInt32{kNumParams}, VstInt32{1000}, VstInt32{-1}})
    EXPECT_EQ(text(effGetParamName, index), "Error");
}

// Values are written through the descriptor and read back after stepping. Steps cut toward zero
// and only the top is capped, so negative values come back negative.
TEST_F(Parameters, ReadBackStepsAndCaps) {
  struct Case {
    VstInt32 index;
    float written;
    float readBack;
  };
  // Lfo-Type steps in quarters: 0.6 x 4 = 2.4 is cut to 2 and gives 0.5, and -0.3 gives -0.25.
  // Filter steps in halves: 0.74 gives 0.5, and 1.7 would give 1.5 but is capped at 1. The
  // switches keep whole numbers only, so 0.99 reads as 0. For -1e20 the step count stops at the
  // lowest 32-bit integer, and half of -2147483648 is -1073741824.
  const Case cases[] = {
      {kLfoType, 0.6f, 0.5f},    {kLfoType, 0.8f, 0.75f},   {kLfoType, 0.24f, 0.0f},  {kLfoType, 1.0f, 1.0f},
      {kLfoType, 1.7f, 1.0f},    {kFilter, 0.74f, 0.5f},    {kFilter, 0.49f, 0.0f},   {kFilter, 1.7f, 1.0f},
      {kFilter, 1.0f, 1.0f},     {kRedOn, 0.99f, 0.0f},     {kEqOn, 1.0f, 1.0f},      {kIntOn, 2.5f, 1.0f},
      {kIntOn, -1.2f, -1.0f},    {kMix, 1.5f, 1.0f},        {kResonance, 1.7f, 1.0f}, {kResonance, -0.3f, -0.3f},
      {kCutoff, 0.123f, 0.123f}, {kLfoType, -0.3f, -0.25f},  {kFilter, -0.7f, -0.5f},  {kDetectVol, 1.0f, 1.0f},
      {kLfoType, 1e20f, 1.0f},   {kFilter, -1e20f, -1073741824.0f},
  };
  for (const Case& c : cases) {
    effect.setParameter(c.index, c.written);
    EXPECT_EQ(effect.getParameter(c.index), c.readBack) << "index " << c.index << " written " << c.written;
  }
  // A NaN has no step of its own and must read back as 0; it is kept apart from the table because
  // the loop there compares stored floats with ordinary cases only.
  effect.setParameter(kFilter, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(effect.getParameter(kFilter), 0.0f);
}

TEST_F(Parameters, StoredValuesAreNotClamped) {
  effect.setParameter(kMix, 1.5f);
  EXPECT_EQ(text(effGetParamDisplay, kMix), "1.500000");
  effect.setParameter(kLfoType, 0.6f);
  EXPECT_EQ(effect.getParameter(kLfoType), 0.5f);
  // The display works from the stored 0.6, which lies exactly on the threshold of the fourth name.
  // Had the stepped 0.5 been stored, the text would be the third name, "Saw".
  EXPECT_EQ(text(effGetParamDisplay, kLfoType), "Rev-Saw  ");
}

// Includes the largest 32-bit index, which a careless bounds check could let through. A refused
// display request must leave the host's buffer as it was.
TEST_F(Parameters, OutOfRangeIndicesStoreAndReadNothing) {
  for (VstInt32 index : {VstInt32{kNumParams}, VstInt32{-1}, VstInt32{1000}, std::numeric_limits<VstInt32>::max()}) {
    effect.setParameter(index, 0.5f);
    EXPECT_EQ(effect.getParameter(index), 0.0f);
    char buffer[16] = "keep";
    effect.dispatch(effGetParamDisplay, index, 0, buffer);
    EXPECT_STREQ(buffer, "keep");
  }
}

TEST_F(Parameters, EveryProgramStartsWithTheDefaults) {
  // Listed in parameter-index order. Each default already sits on one of its parameter's steps, so
  // read-back returns it unchanged and exact comparison works.
  const float defaults[] = {0, 0, 0, 0.25f, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0.5f, 1, 0, 1};
  static_assert(std::size(defaults) == kNumParams);
  // The first two, a middle and the last program stand for the bank. A bank applied at
  // construction with other values would show up here.
  for (VstInt32 p : {0, 1, 64, 127}) {
    effect.dispatch(effSetProgram, 0, p);
    for (VstInt32 i = 0; i < kNumParams; ++i) EXPECT_EQ(effect.getParameter(i), defaults[i]) << p << "/" << i;
  }
}

// Runs on the program selected at construction. Lfo-Freq is the one whose text differs in value
// from its default: 0.25 is shown doubled, as 0.500000.
TEST_F(Parameters, DefaultProgramDisplays) {
  const char* const displays[] = {"0.000000",  "0.000000", "Sine     ", "0.500000", "0.000000", "0.000000",
                                      "1.000000",  "1.000000", "0.000000",  "On",       "1.000000", "0.000000",
                                      "Off",       "1.000000", "0.500000",  "On",       "0.000000", "1.000000"};
  static_assert(std::size(displays) == kNumParams);
  for (VstInt32 i = 0; i < kNumParams; ++i) EXPECT_EQ(text(effGetParamDisplay, i), displays[i]) << i;
}

TEST_F(Parameters, DisplayTexts) {
  struct Case {
    VstInt32 index;
    float value;
    const char* display;
  };
  // The Lfo-Type rows probe both sides of the thresholds: 0.19 is still the first name and 0.2
  // already the second. Numbers are cut to eight characters, not rounded: the float nearest 0.7
  // lies just below it and shows as 0.699999, 12.5 loses a decimal to its second digit, and
  // 1234567 keeps only its point.
  const Case cases[] = {
      {kLfoType, 0.0f, "Sine     "},      {kLfoType, 0.19f, "Sine     "},  {kLfoType, 0.2f, "Triangle "},
      {kLfoType, 0.25f, "Triangle "},     {kLfoType, 0.4f, "Saw      "},   {kLfoType, 0.5f, "Saw      "},
      {kLfoType, 0.75f, "Rev-Saw  "},     {kLfoType, 0.8f, "Square   "},   {kLfoType, 1.0f, "Square   "},
      {kLfoType, -0.5f, "Sine     "},     {kRedOn, 0.99f, "Off"},          {kRedOn, 1.0f, "On"},
      {kEqOn, 1.5f, "On"},                {kIntOn, 0.0f, "Off"},           {kLfoFreq, 0.25f, "0.500000"},
      {kLfoFreq, 1.0f, "2.000000"},       {kLfoFreq, 0.35f, "0.699999"},   {kFilter, 0.5f, "0.500000"},
      {kCutoff, 0.7f, "0.699999"},        {kMix, 12.5f, "12.50000"},       {kResonance, -0.3f, "-0.30000"},
      {kEqAmount, 1234567.0f, "1234567."}, {kRed, 0.001f, "0.001000"},     {kInterpol, 0.3f, "0.300000"},
  };
  for (const Case& c : cases) {
    effect.setParameter(c.index, c.value);
    EXPECT_EQ(text(effGetParamDisplay, c.index), c.display) << "index " << c.index << " value " << c.value;
  }
}

TEST_F(Parameters, LabelsLeaveTheHostsBuffer) {
  // Runs from one below the first index to one past the last, so refused indices are covered along
  // with the valid ones.
  for (VstInt32 i = -1; i <= kNumParams; ++i) {
    char buffer[16] = "unit";
    effect.dispatch(effGetParamLabel, i, 0, buffer);
    EXPECT_STREQ(buffer, "unit") << i;
  }
}

TEST_F(Parameters, ProgramNamesOfANewEffect) {
  for (VstInt32 p = 0; p < kNumPrograms; ++p) {
    effect.dispatch(effSetProgram, 0, p);
    // The shown number is one more than the program's index, so the last program reads "Init 128".
    EXPECT_EQ(text(effGetProgramName), "Init " + std::to_string(p + 1)) << p;
  }
}

TEST_F(Parameters, ProgramNamesAsStored) {
  struct Case {
    VstInt32 program;
    const char* given;
    const char* shown;
  };
  // Only an exact "Init" gains a number; a different case, a longer name or an empty one is
  // returned as stored. The 30-letter name is cut to its first 23 characters, and the next one,
  // exactly 23 long, shows that the limit itself still fits.
  const Case cases[] = {
      {4, "Init", "Init 5"},
      {7, "Init 3", "Init 3"},
      {9, "init", "init"},
      {10, "Slow Sweep", "Slow Sweep"},
      {11, "", ""},
      {12, "abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvw"},
      {13, "exactly twenty-three ch", "exactly twenty-three ch"},
  };
  for (const Case& c : cases) {
    effect.dispatch(effSetProgram, 0, c.program);
    // The dispatcher takes a writable pointer, so the literal is copied into a buffer first.
    char name[64];
    std::strcpy(name, c.given);
    effect.dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(text(effGetProgramName), c.shown) << c.given;
  }
  // Program 13 was named after program 12, so going back also shows that the cut name survived a
  // later write to its neighbour.
  effect.dispatch(effSetProgram, 0, 12);
  EXPECT_EQ(text(effGetProgramName).size(), 23u);
}

// Leaves program 3 for program 4 and comes back, checking that the switch neither carries values
// over nor loses them.
TEST_F(Parameters, ProgramsKeepTheirOwnValues) {
  effect.dispatch(effSetProgram, 0, 3);
  effect.setParameter(kResonance, 0.4f);
  effect.setParameter(kFilter, 0.9f);
  effect.dispatch(effSetProgram, 0, 4);
  EXPECT_EQ(effect.getParameter(kResonance), 0.0f);
  effect.dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(effect.getParameter(kResonance), 0.4f);
  EXPECT_EQ(effect.getParameter(kFilter), 0.5f);
  // The stored 0.9 must survive the resend done by setProgram. Resending the read-back value
  // instead would have turned it into 0.5 for good.
  EXPECT_EQ(text(effGetParamDisplay, kFilter), "0.899999");
}

TEST_F(Parameters, HostWritesAreNotEchoedBack) {
  // Forgets what the host recorded during set-up, so only the two writes below are judged.
  host.clearCalls();
  effect.setParameter(kCutoff, 0.3f);
  // A program change resends all its values through setParameter, so it would produce a burst of
  // automation calls if that path notified the host.
  effect.dispatch(effSetProgram, 0, 2);
  EXPECT_TRUE(host.callsOf(audioMasterAutomate).empty());
}

}  // namespace
