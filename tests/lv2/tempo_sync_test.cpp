// Tempo sync: the song position kept from time:Position events as units,
// and through lilv the LFO's period at a division and tempo, its phase
// after a jump and between instances started apart, the trigger while
// synced, and the plug-in unchanged by events while sync is off.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

#include <cmath>
#include <string>
#include <vector>

#include "lv2/tempo_sync.h"
#include "lv2/time_position.h"
#include "tests/engine/golden/scenarios.h"
#include "tests/lv2/lilv_host.h"
#include "tests/sample_bits.h"

namespace {

constexpr double kRate = 48000;

TransportUpdate::Value given(double value) { return {value, true}; }

TEST(TempoSyncClock, SongPositionFromBarsOrBeatsMovesWithTheAudioAndJumps) {
  TempoSync sync;
  EXPECT_FALSE(sync.tempoKnown());
  TransportUpdate start;
  start.beatsPerMinute = given(120);
  start.speed = given(1);
  start.beatsPerBar = given(3);
  start.bar = given(2);
  start.barBeat = given(1.5);
  sync.apply(start);
  EXPECT_DOUBLE_EQ(sync.songBeat(), 7.5);  // bar 2 of three beats, and one and a half
  sync.advance(12000, kRate);               // a quarter of a second at 2 beats a second
  EXPECT_DOUBLE_EQ(sync.songBeat(), 8.0);
  EXPECT_DOUBLE_EQ(sync.cycle(2, kRate).position, 0.0);
  EXPECT_DOUBLE_EQ(sync.cycle(3, kRate).position, 8.0 / 3 - 2);
  EXPECT_DOUBLE_EQ(sync.cycle(1, kRate).perSample, 2.0 / kRate);

  TransportUpdate jump;
  jump.beat = given(100.25);  // time:beat, where a host gives it, counts from the song's start
  sync.apply(jump);
  EXPECT_DOUBLE_EQ(sync.cycle(1, kRate).position, 0.25);

  // Stopped, the song stands and the LFO's cycle goes on at the tempo.
  TransportUpdate stop;
  stop.speed = given(0);
  sync.apply(stop);
  sync.advance(12000, kRate);
  EXPECT_DOUBLE_EQ(sync.songBeat(), 100.25);
  EXPECT_DOUBLE_EQ(sync.cycle(1, kRate).position, 0.75);
  EXPECT_DOUBLE_EQ(sync.cycle(1, kRate).perSample, 2.0 / kRate);
}

TEST(TempoSyncClock, DivisionPortValuesAreExactMusicalLengths) {
  const struct {
    float port;
    double beats;
  } cases[] = {{16, 16},         {1, 1},         {0.6667f, 2.0 / 3}, {0.3333f, 1.0 / 3}, {0.1667f, 1.0 / 6},
               {0.375f, 0.375},  {3, 3},         {100, 16},          {0, 0.125},         {std::nanf(""), 0.125}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(divisionBeats(c.port), c.beats) << c.port;
}

// Hosts write each property as the numeric atom they like.
TEST(TimePositionAtoms, AnyNumericAtomTypeGivesTheValue) {
  UridMap urids;
  const TimeUris uris(*urids.map());
  for (const char* type : {LV2_ATOM__Float, LV2_ATOM__Double, LV2_ATOM__Int, LV2_ATOM__Long}) {
    SCOPED_TRACE(type);
    alignas(8) std::uint8_t buffer[512];
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, urids.map());
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame frame;
    const LV2_Atom_Forge_Ref object = lv2_atom_forge_object(&forge, &frame, 0, uris.position);
    const std::string t = type;
    const auto number = [&](LV2_URID key, double v) {
      lv2_atom_forge_key(&forge, key);
      if (t == LV2_ATOM__Float) lv2_atom_forge_float(&forge, float(v));
      if (t == LV2_ATOM__Double) lv2_atom_forge_double(&forge, v);
      if (t == LV2_ATOM__Int) lv2_atom_forge_int(&forge, std::int32_t(v));
      if (t == LV2_ATOM__Long) lv2_atom_forge_long(&forge, std::int64_t(v));
    };
    number(uris.beatsPerMinute, 96);
    number(uris.bar, 5);
    number(uris.barBeat, 3);
    lv2_atom_forge_pop(&forge, &frame);
    TransportUpdate update;
    ASSERT_TRUE(readPosition(*lv2_atom_forge_deref(&forge, object), uris, update));
    EXPECT_EQ(update.beatsPerMinute.value, 96);
    EXPECT_EQ(update.bar.value, 5);
    EXPECT_EQ(update.barBeat.value, 3);
    EXPECT_FALSE(update.speed.set);
    EXPECT_FALSE(update.beat.set);
  }
}

// A host's transport: the position it sends at a block's start.
struct Transport {
  double beatsPerMinute;
  double beat = 0;
  double speed = 1;
  const char* barType = LV2_ATOM__Long;

  std::vector<PositionProperty> position() const {
    const double bar = std::floor(beat / 4);
    return {{LV2_TIME__beatsPerMinute, beatsPerMinute, LV2_ATOM__Float},
            {LV2_TIME__speed, speed, LV2_ATOM__Float},
            {LV2_TIME__beatsPerBar, 4, LV2_ATOM__Float},
            {LV2_TIME__bar, bar, barType},
            {LV2_TIME__barBeat, beat - bar * 4, LV2_ATOM__Double}};
  }
  void advance(std::uint32_t frames) { beat += frames * beatsPerMinute / 60 / kRate * speed; }
};

const std::vector<std::pair<std::int32_t, float>> kSweep = {
    {kDetectVol, 1}, {kLfoType, 0.25f}, {kLfoFreq, 0.06f}, {kMinFreq, 0.2f}, {kMaxFreq, 0.8f}};

struct SyncedInstance {
  SyncedInstance(Lv2World& world, float division, float lfoType = 0.25f) : instance(world, kRate) {
    for (const auto& [index, value] : kSweep) instance.setParameter(index, value);
    instance.setParameter(kLfoType, lfoType);
    instance.setControl(lv2port::kSyncPort, 1);
    instance.setControl(lv2port::kDivisionPort, division);
  }
  // One block; the host's position goes with it when `send`.
  float run(Transport& transport, std::uint32_t count, bool send, InputShape shape = InputShape::kTone) {
    if (send) instance.sendPosition(0, transport.position());
    std::vector<float> in(count), out(count);
    for (std::uint32_t i = 0; i < count; ++i) in[i] = scenarioInput(shape, std::int32_t(done + i));
    instance.run(in.data(), out.data(), count);
    transport.advance(count);
    done += count;
    return instance.currentCutoff();
  }
  Lv2Instance instance;
  std::uint32_t done = 0;
};

// The mean time between the sweep's rises through the middle of its range,
// in samples, from the cutoff after each block.
double measuredPeriod(const std::vector<float>& cutoffs, std::uint32_t block) {
  constexpr double kMiddle = 0.5;
  std::vector<double> rises;
  for (std::size_t i = 1; i < cutoffs.size(); ++i)
    if (cutoffs[i - 1] < kMiddle && cutoffs[i] >= kMiddle)
      rises.push_back((double(i - 1) + (kMiddle - cutoffs[i - 1]) / (cutoffs[i] - cutoffs[i - 1])) * block);
  if (rises.size() < 3) return 0;
  return (rises.back() - rises.front()) / double(rises.size() - 1);
}

class TempoSyncPlugin : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(world.plugin(), nullptr); }
  Lv2World world;
};

// One LFO cycle lasts the division's beats at the tempo, within 1 %, for
// the sine (whose cycle is 2 pi of phase) and the triangle, with the host
// sending its position in every block or only when the transport starts,
// and with the transport stopped, when the LFO runs free at the tempo.
TEST_F(TempoSyncPlugin, ACycleLastsTheDivisionAtTheTempo) {
  const struct {
    const char* name;
    bool everyBlock;
    double speed;
  } transports[] = {{"position in every block", true, 1}, {"position once", false, 1}, {"stopped", true, 0}};
  constexpr std::uint32_t kBlock = 32;
  for (const float division : {4.0f, 1.0f, 0.25f, 0.6667f})
    for (const double bpm : {90.0, 120.0})
      for (const float lfoType : {0.0f, 0.25f})
        for (const auto& t : transports) {
          SCOPED_TRACE(std::string(t.name) + ", division " + std::to_string(division) + ", " + std::to_string(bpm) +
                       " BPM, Lfo-Type " + std::to_string(lfoType));
          SyncedInstance synced(world, division, lfoType);
          Transport transport{bpm, 3.3, t.speed};
          const double expected = divisionBeats(division) * 60 / bpm * kRate;
          std::vector<float> cutoffs;
          for (std::uint32_t n = 0; n * kBlock < expected * 4.5; ++n)
            cutoffs.push_back(synced.run(transport, kBlock, t.everyBlock || n == 0));
          const double period = measuredPeriod(cutoffs, kBlock);
          EXPECT_NEAR(period / expected, 1.0, 0.01) << period << " samples, " << expected << " expected";
        }
}

// The same song position gives the same phase: after a jump the LFO is
// where an instance started at the new position is, and an instance added
// while the song plays agrees with one that ran from the start.
TEST_F(TempoSyncPlugin, TheSongPositionDecidesThePhaseAfterAJumpAndForALateInstance) {
  constexpr std::uint32_t kBlock = 256;
  Transport host{120};
  SyncedInstance fromStart(world, 1.0f);
  for (int n = 0; n < 100; ++n) fromStart.run(host, kBlock, true);

  Transport lateHost = host;
  SyncedInstance late(world, 1.0f);
  for (int n = 0; n < 50; ++n) {
    const float a = fromStart.run(host, kBlock, true), b = late.run(lateHost, kBlock, true);
    if (n > 0) {
      EXPECT_NEAR(a, b, 1e-5) << "block " << n << " after the late instance started";
    }
  }

  host.beat = lateHost.beat = 1234.37;  // a jump, as a locate in the timeline
  Transport freshHost = host;
  SyncedInstance fresh(world, 1.0f);
  std::vector<float> jumped, started;
  for (int n = 0; n < 50; ++n) {
    jumped.push_back(fromStart.run(host, kBlock, true));
    started.push_back(fresh.run(freshHost, kBlock, true));
  }
  for (std::size_t n = 1; n < jumped.size(); ++n) EXPECT_NEAR(jumped[n], started[n], 1e-5) << "block " << n;
  // The jump moved the phase: 0.37 of a cycle is not where the song was.
  Transport unjumped = host;
  unjumped.beat = 1234;
  SyncedInstance elsewhere(world, 1.0f);
  elsewhere.run(unjumped, kBlock, true);
  EXPECT_GT(std::fabs(elsewhere.run(unjumped, kBlock, true) - jumped[1]), 0.1);
}

// While synced the trigger never restarts the LFO: bursts or silence, the
// sweep is the song's.
TEST_F(TempoSyncPlugin, TheTriggerLeavesASyncedLfoToTheSong) {
  Transport loudHost{100}, quietHost{100};
  SyncedInstance loud(world, 0.5f), quiet(world, 0.5f);
  loud.instance.setParameter(kDetectVol, 0.1f);
  quiet.instance.setParameter(kDetectVol, 0.1f);
  std::vector<float> loudCutoffs, quietCutoffs;
  for (int n = 0; n < 200; ++n) {
    loudCutoffs.push_back(loud.run(loudHost, 128, true, InputShape::kBursts));
    quietCutoffs.push_back(quiet.run(quietHost, 128, true, InputShape::kSilence));
  }
  EXPECT_TRUE(sameBits(bitsOf(quietCutoffs), bitsOf(loudCutoffs)));
}

// With sync off, and with sync on before any tempo is known, the events
// change nothing: the output is that of a run without them, bit for bit.
TEST_F(TempoSyncPlugin, WithoutSyncOrTempoTheEventsChangeNoBit) {
  const auto render = [&](float sync, bool events) {
    Lv2Instance instance(world, 44100);
    instance.setParameter(kDetectVol, 0.3f);
    instance.setControl(lv2port::kSyncPort, sync);
    Transport host{123};
    std::vector<float> out(20000);
    std::vector<float> in(out.size());
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = scenarioInput(InputShape::kBursts, std::int32_t(i));
    for (std::uint32_t done = 0; done < out.size(); done += 500) {
      if (events) {
        instance.sendPosition(0, host.position());
        instance.sendPosition(137, host.position());
      }
      instance.run(in.data() + done, out.data() + done, 500);
      host.advance(500);
    }
    return out;
  };
  const std::vector<float> plain = render(0, false);
  EXPECT_TRUE(sameBits(bitsOf(plain), bitsOf(render(0, true))));
  EXPECT_TRUE(sameBits(bitsOf(plain), bitsOf(render(1, false))));
}

}  // namespace
