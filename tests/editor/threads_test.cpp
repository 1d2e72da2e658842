// The audio thread runs blocks, and so the editor's setParameter, while the
// user-interface thread opens, idles and closes the window. Under
// ThreadSanitizer (the tsan preset) any unsynchronised access fails the run;
// in every build, a use of a deleted view fails it under the sanitizers.
#include <atomic>
#include <thread>

#include "tests/editor/editor_fixture.h"

namespace {

using EditorThreads = EditorFixture;

TEST_F(EditorThreads, AudioBlocksAndParameterWritesRaceOpenIdleAndClose) {
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    float in[64] = {}, left[64] = {}, right[64] = {};
    float* inputs[] = {in, in};
    float* outputs[] = {left, right};
    for (long n = 0; !stop.load(); ++n) {
      descriptor->processReplacing(descriptor, inputs, outputs, 64);
      const auto index = static_cast<VstInt32>(n % (kNumParams + 1));  // the first index past them included
      descriptor->setParameter(descriptor, index, static_cast<float>(n % 100) / 100.0f);
      ++blocks;
    }
  });
  for (int round = 0; round < 150; ++round) {
    ASSERT_EQ(dispatch(effEditOpen), 1);
    for (int i = 0; i < 3; ++i) idle();
    if (round % 10 == 0) click(100, 120);  // the UI thread writes too
    dispatch(effEditClose);
    idle();
  }
  // Make sure the two threads overlapped for a while.
  while (blocks.load() < 1000) std::this_thread::yield();
  stop = true;
  audio.join();
  EXPECT_EQ(frame(), nullptr);
}

// Two instances' editors opened, dragged and closed on two threads at once,
// as hosts with a thread per plug-in window do; a host sets one panel's
// knob mode while the other's drags go on. The mode is each panel's own.
TEST_F(EditorThreads, EditorsOnTwoThreadsKeepTheirOwnKnobMode) {
  const auto rounds = [](AEffect* effect, VstIntPtr hostMode, std::atomic<int>& mismatches) {
    auto& panel = static_cast<VstEditor*>(static_cast<AudioEffect*>(effect->object)->getEditor())->panel();
    for (int round = 0; round < 100; ++round) {
      effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0);
      effect->dispatcher(effect, effSetEditKnobMode, 0, hostMode, nullptr, 0);
      CFrame* frame = panel.getFrame();
      frame->onMouseDown(CPoint(420, 75), kLButton);  // the LFO-Type knob
      frame->onMouseMoved(CPoint(440, 75), kLButton);
      frame->onMouseUp(CPoint(440, 75), kLButton);
      mismatches += frame->getKnobMode() != hostMode;
      effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    }
  };
  AEffect* other = host.createEffect(createEffectInstance);
  ASSERT_NE(other, nullptr);
  std::atomic<int> mismatches{0};
  std::thread second([&] { rounds(other, kCircularMode, mismatches); });
  rounds(descriptor, kLinearMode, mismatches);
  second.join();
  EffectHandle(other).close();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
