// The descriptor and the dispatcher answers a host sees from a new effect.
#include <cstring>

#include "tests/abi/loaded_plugin.h"

namespace {

using Descriptor = LoadedPlugin;

// Reads the descriptor's fields directly, without going through the dispatcher.
TEST_F(Descriptor, ReportsTheEffectsShape) {
  const AEffect* e = effect.get();
  EXPECT_EQ(e->magic, 0x56737450);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->numPrograms, 128);
  EXPECT_EQ(e->numParams, 18);
  EXPECT_EQ(e->uniqueID, fourCharCode('L', 'K', 'H', 'M'));
  // Pins the packing order as well as the letters: 'L' is 0x4C and lands in the top byte, 'M' is
  // 0x4D and lands in the lowest.
  EXPECT_EQ(e->uniqueID, 0x4C4B484D);
  EXPECT_EQ(e->version, 1);
  EXPECT_EQ(e->initialDelay, 0);
  EXPECT_NE(e->process, nullptr);
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_EQ(e->processDoubleReplacing, nullptr);
  const VstInt32 required = effFlagsCanMono | effFlagsCanReplacing;
  // The editor flag is masked out, so the test holds with or without an editor, while any other
  // additional flag fails it.
  EXPECT_EQ(e->flags & ~effFlagsHasEditor, required);
}

TEST_F(Descriptor, AnswersVendorVersionAndIdentity) {
  char vendor[65];
  // Filling the buffer with 'x' makes the comparison below depend on the effect writing its own
  // terminator.
  std::memset(vendor, 'x', sizeof vendor);
  EXPECT_EQ(effect.dispatch(effGetVendorString, 0, 0, vendor), 1);
  EXPECT_STREQ(vendor, "larkhollow");
  EXPECT_EQ(effect.dispatch(effGetVstVersion), 2200);
  EXPECT_EQ(effect.dispatch(effIdentify), fourCharCode('N', 'v', 'E', 'f'));
  EXPECT_EQ(effect.dispatch(effGetProgram), 0);
}

// What the kit answers for everything the effect leaves alone.
TEST_F(Descriptor, GivesTheKitsAnswersForOperationsNotOverridden) {
  struct Case {
    VstInt32 opcode;
    const char* what;
  };
  const Case cases[] = {{effGetEffectName, "effect name"},       {effGetProductString, "product string"},
                        {effGetProgramNameIndexed, "indexed name"}, {effGetVendorVersion, "vendor version"},
                        {effGetPlugCategory, "category"},         {effGetTailSize, "tail size"},
                        {effGetChunk, "chunk"},                   {effCanDo, "can do"}};
  for (const Case& c : cases) {
    // The text gives effCanDo a real question to answer; for the opcodes that return text it is
    // just the buffer's earlier content.
    char buffer[128] = "receiveVstEvents";
    EXPECT_EQ(effect.dispatch(c.opcode, 0, 0, buffer), 0) << c.what;
  }
  // A return of 0 does not show that the buffer was left alone, so one opcode is checked for that
  // separately.
  char buffer[128] = "untouched";
  effect.dispatch(effGetEffectName, 0, 0, buffer);
  EXPECT_STREQ(buffer, "untouched");
}

// Switches processing on and off again without running a block, then checks that the selected
// program and a default value are as they were at creation.
TEST_F(Descriptor, SuspendResumeOpenAndRatesChangeNoProgram) {
  effect.dispatch(effOpen);
  effect.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  effect.dispatch(effSetBlockSize, 0, 256);
  effect.dispatch(effMainsChanged, 0, 1);
  effect.dispatch(effMainsChanged, 0, 0);
  EXPECT_EQ(effect.dispatch(effGetProgram), 0);
  EXPECT_FLOAT_EQ(effect.getParameter(kMaxFreq), 1.0f);
}

TEST_F(Descriptor, ProgramNumbersOutsideTheBankAreRefused) {
  // Starting from 5 tells a refused number from one that falls back to program 0.
  effect.dispatch(effSetProgram, 0, 5);
  ASSERT_EQ(effect.dispatch(effGetProgram), 5);
  const VstIntPtr refused[] = {128, 129, 1000, -1, VstIntPtr{INT32_MAX}};
  for (VstIntPtr number : refused) {
    effect.dispatch(effSetProgram, 0, number);
    EXPECT_EQ(effect.dispatch(effGetProgram), 5) << number;
  }
  // 127 is the last valid number, next to the refused 128.
  effect.dispatch(effSetProgram, 0, 127);
  EXPECT_EQ(effect.dispatch(effGetProgram), 127);
}

TEST_F(Descriptor, HostWithoutVersionGetsNothing) {
  TestHost oldHost(0);
  EXPECT_EQ(oldHost.createEffect(library.entry()), nullptr);
  // The single recorded call shows that the entry point asks for the version first and gives up
  // before constructing an effect.
  const auto calls = oldHost.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].opcode, audioMasterVersion);
}

// Changes a parameter in one instance and the program in the other, then looks for each change on
// the opposite side.
TEST_F(Descriptor, InstancesAreIndependent) {
  EffectHandle second = createExtra();
  ASSERT_NE(second.get(), nullptr);
  effect.setParameter(kResonance, 0.75f);
  second.dispatch(effSetProgram, 0, 9);
  EXPECT_FLOAT_EQ(second.getParameter(kResonance), 0.0f);
  EXPECT_EQ(effect.dispatch(effGetProgram), 0);
}

TEST_F(Descriptor, NullPointersFromTheHostAreIgnored) {
  const VstInt32 textOpcodes[] = {effSetProgramName, effGetProgramName, effGetParamLabel, effGetParamDisplay,
                                  effGetParamName,   effGetVendorString, effGetEffectName, effCanDo,
                                  effEditGetRect};
  // effGetVendorString returns 1 when given a buffer, so the 0 here comes from the null pointer
  // and not from the opcode.
  for (VstInt32 opcode : textOpcodes) EXPECT_EQ(effect.dispatch(opcode, 0, 0, nullptr), 0) << opcode;
}

}  // namespace
