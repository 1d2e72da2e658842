// What a parameter's stored value (nominally 0..1) means in the units a
// musician thinks in, worked out from the engine's own coefficients so the
// port descriptions and the parameter reference never carry a second copy
// of its formulas. Pure functions: no state, nothing of any format.
//
// Every frequency scales with the sample rate: the coefficients are fixed
// fractions of it, so the same value sounds an octave higher at 96 kHz than
// at 48 kHz.
#pragma once

#include "params/parameters.h"

namespace units {

// Detect-Vol: the trigger's threshold on the input's absolute sample value,
// in dB below full scale (minus infinity at 0: any sample that is not 0).
double thresholdDb(float detectVol);

// Detect-Rel: how long the input must stay at or below the threshold before
// the trigger may fire again, in milliseconds (the count the trigger loads
// over the sample rate).
double releaseMs(float detectRel, double sampleRate);

// Lfo-Freq: cycles per second of the waveform Lfo-Type picks (the sine's
// phase advances in radians, the others' in degrees, at different rates).
double lfoRateHz(float lfoType, float lfoFreq, double sampleRate);

// Cutoff, Min-Freq and Max-Freq: the corner frequency of the filter type at a
// normalised cutoff, in Hz. The resonator's is the corner of its analogue
// prototype (its bilinear transform is prewarped there); the fuse's is the
// natural frequency of its state-variable structure at twice the sample
// rate; the ladder's is the corner of each of its four one-pole stages.
double cutoffHz(FilterType type, float cutoff, double sampleRate);

// Resonance: how far the resonator's response peaks above its passband, in
// dB (its bilinear transform keeps the prototype's peak; the fuse and the
// ladder have no such closed form).
double resonatorPeakDb(float resonance);

// Red: the rate at which the reducer captures a new sample, in Hz (one
// capture every trunc(32 x Red) + 1 samples).
double captureRateHz(float red, double sampleRate);

// EQ-Freq: the centre of the notch band in Hz, its natural frequency (0 at
// EQ-Freq 1, where the band stops moving). Below EQ-Freq 0.5 the band grows
// shallow and its deepest point rises above this, to 14 % above at 0.
double notchHz(float eqFreq, double sampleRate);

// Interpol: the smoothing stage's gain at low frequencies, in dB (its taps
// are not normalised).
double smoothingGainDb(float interpol);

// Red-Amount, Resonance, Mix: the share the value stands for, in percent.
double percent(float value);

}  // namespace units
