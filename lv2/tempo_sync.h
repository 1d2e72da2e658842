// Tempo sync: the song position the host's time:Position events give, kept
// between them as the audio moves on, and the place in the LFO's cycle it
// gives for one cycle per so many beats. Plain arithmetic, no LV2 types, so
// that the tests can drive it as a host's transport would.
#pragma once

#include <cstdint>

// What one time:Position event carried; a property it left out is not set.
struct TransportUpdate {
  struct Value {
    double value = 0;
    bool set = false;
  };
  Value beatsPerMinute, speed, bar, barBeat, beatsPerBar, beat;
};

class TempoSync {
 public:
  void apply(const TransportUpdate& update);
  // The transport's clock after `frames` samples at `sampleRate`.
  void advance(std::uint32_t frames, double sampleRate);

  bool tempoKnown() const { return beatsPerMinute > 0; }
  bool rolling() const { return speed != 0; }
  double songBeat() const { return song; }

  // Where the LFO's cycle stands (0 to below 1) and how far it moves per
  // sample, for cycles `divisionBeats` long. Rolling, it follows the song
  // position; stopped, it goes on from where it was at the tempo.
  struct Cycle {
    double position;
    double perSample;
  };
  Cycle cycle(double divisionBeats, double sampleRate) const;

 private:
  double beatsPerMinute = 0;
  double speed = 0;
  double beatsPerBar = 4;
  double lastBar = 0;
  double song = 0;     // beats since the song's start
  double lfoBeat = 0;  // the song's beat while rolling; runs on at the tempo while stopped
};

// A Division port value as the cycle's length in beats: a value within a
// hair of one of the musical divisions is that division exactly (the port's
// 0.6667 is two thirds of a beat), and anything else is clamped to the range
// the port offers.
double divisionBeats(float portValue);
