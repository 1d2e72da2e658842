// The effect object itself: what it forwards to its editor, what it tells the
// host, and how it was constructed.
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "editor/editor_layout.h"
#include "gui/cbitmap.h"
#include "host/test_host.h"
#include "params/parameters.h"
#include "plugin/autofilter.h"
#include "vst/aeffeditor.h"

namespace {

struct EditorCall {
  VstInt32 index;
  float value;
};

// Keeps the calls in arrival order, so tests can check both their sequence and their values.
class RecordingEditor : public AEffEditor {
 public:
  explicit RecordingEditor(AudioEffect* effect) : AEffEditor(effect) {}
  void setParameter(VstInt32 index, float value) override { calls.push_back({index, value}); }
  std::vector<EditorCall> calls;
};

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    effect = new AutoFilter(&TestHost::callback);
    // Ties the effect to this fixture's TestHost, whose recorded calls the tests query.
    effect->getAeffect()->resvd1 = reinterpret_cast<VstIntPtr>(&host);
    // The effect owns its editor; the recording one takes its place.
    AEffEditor* own = effect->getEditor();
    editor = new RecordingEditor(effect);
    // The replacement is installed before the old editor is deleted, so the effect never holds a
    // pointer to a freed one. From here on TearDown's delete of the effect covers the recording
    // editor too.
    effect->setEditor(editor);
    delete own;
  }
  void TearDown() override { delete effect; }

  // Zero or negative frames still get one-sample buffers, so the pointers stay valid while the
  // effect receives the count unchanged.
  void processBlock(VstInt32 frames, bool replacing) {
    std::vector<float> in(frames > 0 ? frames : 1, 0.1f), out0(in.size()), out1(in.size());
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out0.data(), out1.data()};
    if (replacing)
      effect->processReplacing(ins, outs, frames);
    else
      effect->process(ins, outs, frames);
  }

  TestHost host;
  AutoFilter* effect = nullptr;
  RecordingEditor* editor = nullptr;
};

// The order is not that of the indices, so it is spelled out. The static_assert stops the build if
// the number of parameters changes without this list, and the size check guards the indexing in
// the loop.
TEST_F(ShellFixture, SetProgramResendsAllValuesInItsOrder) {
  effect->setProgram(5);
  const VstInt32 order[] = {5, 6, 3, 2, 0, 1, 7, 10, 4, 11, 8, 13, 14, 17, 9, 12, 15, 16};
  static_assert(std::size(order) == kNumParams);
  ASSERT_EQ(editor->calls.size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(editor->calls[i].index, order[i]) << i;
    EXPECT_EQ(editor->calls[i].value, kParameters[order[i]].defaultValue) << i;
  }
  EXPECT_EQ(effect->getProgram(), 5);
  // Loading a program updates the editor but sends the host no automation.
  EXPECT_TRUE(host.callsOf(audioMasterAutomate).empty());
}

TEST_F(ShellFixture, ProgramsOutsideTheBankChangeNothing) {
  effect->setProgram(5);
  editor->calls.clear();
  // 128 is the first number past the bank and -1 the last one before it; program 5 must survive
  // both.
  for (VstInt32 program : {128, -1, 1000}) effect->setProgram(program);
  EXPECT_EQ(effect->getProgram(), 5);
  EXPECT_TRUE(editor->calls.empty());
}

TEST_F(ShellFixture, EveryWriteReachesTheEditorEvenOutOfRange) {
  // kNumParams is one past the last valid index, yet the editor must still receive the call.
  effect->setParameter(kNumParams, 0.5f);
  effect->setParameter(kMix, 0.25f);
  ASSERT_EQ(editor->calls.size(), 2u);
  EXPECT_EQ(editor->calls[0].index, kNumParams);
  EXPECT_EQ(editor->calls[1].index, kMix);
  EXPECT_EQ(effect->getParameter(kMix), 0.25f);
}

TEST_F(ShellFixture, AutomatedWritesStoreForwardAndTellTheHost) {
  effect->setParameterAutomated(kResonance, 0.625f);
  EXPECT_EQ(effect->getParameter(kResonance), 0.625f);
  ASSERT_EQ(editor->calls.size(), 1u);
  const auto automation = host.callsOf(audioMasterAutomate);
  ASSERT_EQ(automation.size(), 1u);
  EXPECT_EQ(automation[0].index, kResonance);
  EXPECT_EQ(automation[0].opt, 0.625f);
}

TEST_F(ShellFixture, EveryBlockTellsTheEditorTheCutoffFirst) {
  // With the LFO frequency at 0 the Cutoff stays at 0.375, so every block can be checked against
  // one value.
  effect->setParameter(kLfoFreq, 0.0f);
  effect->setParameter(kCutoff, 0.375f);
  editor->calls.clear();
  // Blocks of 0 and -3 frames count as well: three replacing blocks and one accumulating block
  // give the four calls expected below.
  for (VstInt32 frames : {0, 16, -3}) processBlock(frames, true);
  processBlock(16, false);
  ASSERT_EQ(editor->calls.size(), 4u);
  for (const EditorCall& call : editor->calls) {
    EXPECT_EQ(call.index, kCutoff);
    EXPECT_EQ(call.value, 0.375f);
  }
}

TEST_F(ShellFixture, TheEditorSeesTheSweepAtTheStartOfEachBlock) {
  editor->calls.clear();
  processBlock(64, true);
  const float afterFirstBlock = effect->getParameter(kCutoff);
  processBlock(64, true);
  ASSERT_EQ(editor->calls.size(), 2u);
  EXPECT_EQ(editor->calls[0].value, 1.0f);  // the default Cutoff, before any sample
  // The second block reports what the first one left behind, which shows that the editor is told
  // before the samples are processed.
  EXPECT_EQ(editor->calls[1].value, afterFirstBlock);
  // Without this check the test would also pass if the Cutoff never moved.
  EXPECT_NE(afterFirstBlock, 1.0f);
}

// Program 1 is given a Cutoff of 0.2 and program 0 one of 0.9. Eight samples at 0.05 each bring
// the glide from 0 to about 0.4, between the two targets. After the switch to program 1 a single
// sample must step down to about 0.35; had the switch not taken effect, it would have risen to
// about 0.45.
TEST_F(ShellFixture, ASwitchTakesEffectAtTheNextBlock) {
  effect->setProgram(1);
  effect->setParameter(kLfoFreq, 0.0f);
  effect->setParameter(kCutoff, 0.2f);
  effect->setProgram(0);
  effect->setParameter(kLfoFreq, 0.0f);
  effect->setParameter(kCutoff, 0.9f);
  processBlock(8, true);
  float glided = 0;
  // Adds in double and rounds to float at each step, because the comparison is exact and a plain 8
  // * 0.05f could differ in the last bit.
  for (int i = 0; i < 8; ++i) glided = static_cast<float>(double(glided) + double(0.05f));
  EXPECT_EQ(effect->audioEngine().glidedCutoff(), glided);  // still rising toward program 0's 0.9
  effect->setProgram(1);
  processBlock(1, true);
  EXPECT_EQ(effect->audioEngine().glidedCutoff(), static_cast<float>(double(glided) - double(0.05f)));
}

TEST(EffectConstruction, IsLittleEndianAwareAndStartsAtProgramZero) {
  TestHost host;
  // Taken before the effect exists, so decodes made earlier in the same process do not matter.
  const int panelDecodes = CBitmap::decodesOf(kPanelBitmapId);
  AutoFilter effect(&TestHost::callback);
  EXPECT_EQ(CBitmap::decodesOf(kPanelBitmapId), panelDecodes) << "no bitmap is decoded before the editor is asked for";
  std::uint32_t probe = 1;
  unsigned char first;
  // The first byte in memory of the integer 1 is 1 only on a little-endian machine, where the bank
  // is expected to need swapping.
  std::memcpy(&first, &probe, 1);
  EXPECT_EQ(effect.bankNeedsSwap(), first == 1);
  EXPECT_EQ(effect.getProgram(), 0);
  EXPECT_NE(effect.getEditor(), nullptr);
  EXPECT_EQ(effect.getAeffect()->flags & effFlagsHasEditor, effFlagsHasEditor);
  EXPECT_FALSE(effect.audioEngine().filterSection().selected) << "no filter type runs before the first block";
  EXPECT_EQ(effect.audioEngine().glidedCutoff(), 0.0f);
}

// One thread names the current program while another reads the name: each
// read is one of the names set, whole (and ThreadSanitizer sees no race).
TEST(ProgramNames, StayWholeWhenSetAndReadFromTwoThreads) {
  AutoFilter effect(&TestHost::callback);
  std::string names[] = {"Twenty-three characters", "bb", "Init"};
  // "Init" is expected to read back as "Init 1", so the set holds that form and not the name as
  // written.
  const std::set<std::string> readable = {names[0], names[1], "Init 1"};
  // Sets a known name first, so a read that comes before the writer's first round is also in the
  // set.
  effect.setProgramName(names[0].data());
  constexpr int kRounds = 20000;
  std::atomic<bool> go{false};
  std::thread writer([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) effect.setProgramName(names[i % 3].data());
  });
  int torn = 0;
  std::string example;
  go = true;
  for (int i = 0; i < kRounds; ++i) {
    char name[64] = {};
    effect.getProgramName(name);
    // Counts every unreadable name but keeps only the first as the example; torn is incremented
    // only when the lookup fails.
    if (!readable.count(name) && !torn++) example = name;
  }
  // The writer uses effect and names by reference, so it must finish before they go out of scope.
  writer.join();
  EXPECT_EQ(torn, 0) << "for example \"" << example << "\"";
}

}  // namespace
