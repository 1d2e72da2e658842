/*
 * Composes the plain-text comment of each port, which the Turtle writer then quotes. Most figures
 * come from the units functions evaluated at kRate, so they follow a change in those formulas. The
 * words around them, including "48 kHz" and factors such as ×3, are fixed text and have to be
 * changed by hand along with the engine or the sample rate.
 */
#include "lv2/turtle/port_comments.h"

#include <cmath>
#include <cstdio>

#include "engine/parameter_units.h"
#include "lv2/ports.h"
#include "params/parameters.h"

namespace {

constexpr double kRate = kCommentSampleRate;

// A figure as a musician reads it: three significant digits, no more.
std::string figure(double value) {
  char text[32];
  // The decimals are chosen by magnitude, so a negative level gets as many as a positive one:
  // -6.0206 becomes "-6.02", 12.34 becomes "12.3" and 0.5 becomes "0.500". From 100 up the whole
  // part is printed in full, so 24000 stays "24000".
  const double size = std::fabs(value);
  const int decimals = size >= 100 ? 0 : size >= 10 ? 1 : size >= 1 ? 2 : 3;
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string hz(double value) { return figure(value) + " Hz"; }

// Samples the cutoff curve at its two ends and its middle; only the last figure carries the unit.
// The type also indexes kFilterTypeNames, so the names must stand in the enumeration's order.
std::string cutoffRange(FilterType type) {
  return figure(units::cutoffHz(type, 0, kRate)) + ", " + figure(units::cutoffHz(type, 0.5f, kRate)) + " and " +
         hz(units::cutoffHz(type, 1, kRate)) + " (" + kFilterTypeNames[type] + ")";
}

// Ends without a full stop, because cutoff() goes on with one.
std::string cutoffScale() {
  return "At 48 kHz the values 0, 0.5 and 1 are " + cutoffRange(kResonatorFilter) + ", " +
         cutoffRange(kFuseFilter) + ", " + cutoffRange(kLadderFilter);
}

// Only the figure for 0.5 is computed. The ends are worded by hand: amplitude 0 has no finite
// decibel value, and 1 is full scale.
std::string detectVol() {
  return "Level trigger threshold: an input sample whose absolute value exceeds it restarts the LFO's cycle. "
         "Linear amplitude: 0 fires on any sample that is not silent, 0.5 is " +
         figure(units::thresholdDb(0.5f)) + " dBFS, 1 is 0 dBFS.";
}

std::string detectRel() {
  return "Level trigger release: after a firing the input must stay at or below the threshold this long "
         "before the trigger fires again: " +
         figure(units::releaseMs(0, kRate)) + " ms at 0 to " + figure(units::releaseMs(1, kRate) / 1000) +
         " s at 1 (4 s × the value).";
}

std::string lfoFreq() {
  return "LFO rate, in proportion to the value: 0–" + hz(units::lfoRateHz(0, 1, kRate)) + " for the sine, 0–" +
         hz(units::lfoRateHz(0.25f, 1, kRate)) + " for the other waveforms at 48 kHz (0.25 gives " +
         hz(units::lfoRateHz(0, 0.25f, kRate)) +
         " with the sine); it scales with the sample rate. Above 0 the LFO sweeps the cutoff from Min-Freq to "
         "Max-Freq and overrides Cutoff; at 0 it stops and Cutoff is yours.";
}

std::string cutoff() {
  return "Filter cutoff, a fixed fraction of the sample rate, so a preset sounds an octave higher at 96 kHz than at "
         "48 kHz. " +
         cutoffScale() + ". While the LFO runs (Lfo-Freq above 0) it overrides this value; Min-Freq and Max-Freq "
         "bound its sweep.";
}

// The two peak levels are computed, but the gain factors of the ladder and the fuse are fixed
// words.
std::string resonance() {
  return "Resonance, 0–100 %: the resonator's peak at the cutoff rises from " +
         figure(units::resonatorPeakDb(0)) + " dB to " + figure(units::resonatorPeakDb(1)) +
         " dB; the ladder's output gain rises from ×1 to ×3 and the fuse's falls from ×1 to ×0.7.";
}

// By the formula in the text a sample is held for 1 sample at 0, for 17 at 0.5 and for 33 at 1;
// the last is 48000 / 33, about 1455 captures a second.
std::string red() {
  return "Reducer hold: a new sample is captured every trunc(32 × value) + 1 samples, from every sample (" +
         hz(units::captureRateHz(0, kRate)) + ") at 0 to " + hz(units::captureRateHz(1, kRate)) +
         " at 1, at 48 kHz.";
}

std::string eqFreq() {
  return "Centre of the notch band: " + hz(units::notchHz(0, kRate)) + " at 0, " + hz(units::notchHz(0.5f, kRate)) +
         " at 0.5, down to 0 Hz at 1, at 48 kHz; it scales with the sample rate.";
}

// At 1 the weights add up to 0.5 + 0.25 + 0.125 = 0.875 on top of the sample itself, so a steady
// signal grows by a factor of 1.875, about 5.46 dB.
std::string interpol() {
  return "Smoothing: adds the three previous samples weighted value/2, /4 and /8, a gentle low-pass that raises "
         "the level by up to " +
         figure(units::smoothingGainDb(1)) + " dB at 1.";
}

// The stage's name follows "the", so it is passed without an article.
std::string switchOf(const char* stage) { return "Switches the " + std::string(stage) + " on (1) or off (0)."; }

}  // namespace

// Takes the parameter's index in kParameters, not its port number. An index without a case gives
// an empty string, which the writer would still print as the port's comment, so a new parameter
// needs a case here.
std::string parameterComment(std::int32_t index) {
  switch (index) {
    case kDetectVol: return detectVol();
    case kDetectRel: return detectRel();
    case kLfoType: return "LFO waveform: Sine, Triangle, Saw, Rev-Saw or Square.";
    case kLfoFreq: return lfoFreq();
    case kFilter: return "Filter type: Resonator (2-pole biquad), Fuse (2-pole state-variable) or Ladder (4-pole).";
    case kMinFreq:
      return "Bottom of the LFO's sweep: the cutoff at the LFO's lowest point, on Cutoff's scale. Above Max-Freq it "
             "turns the sweep upside down.";
    case kMaxFreq: return "Top of the LFO's sweep: the cutoff at the LFO's highest point, on Cutoff's scale.";
    case kCutoff: return cutoff();
    case kResonance: return resonance();
    case kRedOn: return switchOf("sample-and-hold reducer");
    case kRed: return red();
    case kRedAmount: return "Share of the held sample in the reducer's output, 0–100 %.";
    case kEqOn: return switchOf("notch EQ band");
    case kEqFreq: return eqFreq();
    case kEqAmount: return "No effect on the sound: the notch depends on EQ-Freq alone. Kept so programs keep it.";
    case kIntOn: return switchOf("smoothing stage");
    case kInterpol: return interpol();
    case kMix: return "Dry/wet balance: 0 is the dry input, 1 the processed signal alone (0–100 % wet).";
    default: return "";
  }
}

std::string currentCutoffComment() {
  return "The Cutoff as the filter reads it, 0..1 on Cutoff's scale: it follows the LFO's sweep while the LFO runs.";
}

std::string audioInputComment() { return "The signal to filter."; }

std::string audioOutputComment() { return "The filtered signal, mixed with the dry input by Mix."; }

std::string transportComment() {
  return "The host's transport (time:Position events): the tempo and song position Sync follows.";
}

// Covers the four control ports that have no entry in kParameters; any other role gives an empty
// string.
std::string extraControlComment(lv2port::PortRole role) {
  switch (role) {
    case lv2port::PortRole::kSync:
      return "Tempo sync: one LFO cycle lasts Division beats at the host's tempo, its phase following the song "
             "position while the transport rolls; the level trigger then leaves the phase alone. Without a tempo "
             "from the host the LFO runs at Lfo-Freq.";
    // A beat is a quarter note here: four bars of four beats make 16, and a 1/32 note is 4 / 32 =
    // 0.125. These limits are repeated in the port's minimum and maximum in the Turtle writer.
    case lv2port::PortRole::kDivision:
      return "The length of one LFO cycle in beats while Sync is on, from 4 bars (16) to 1/32 (0.125), dotted "
             "and triplet values included.";
    case lv2port::PortRole::kLink:
      return "Stereo link: on, one trigger (on the louder channel), one LFO and one glide drive both channels' "
             "filters; off, each channel has its own, exactly as two mono instances.";
    case lv2port::PortRole::kPhase:
      return "While linked, how far the right channel's LFO runs ahead of the left, 0–180 degrees (at 180 with "
             "the sine the right cutoff is at its top while the left is at its bottom).";
    default:
      return "";
  }
}
