/*
 * Computes the effect's output sample by sample from one flat state record and the current
 * program. Each sample sets off the trigger and oscillator, which steer the cutoff; the glide
 * follows that cutoff, and the filter, reducer, equaliser and smoothing shape the signal before it
 * is clipped and mixed. From the reducer on, the steps hand the signal over in wetSignal, so their
 * order matters. Both process calls share one loop and differ only by the replaceOutput flag.
 */
#include "tests/engine/reference/reference_model.h"

#include <cmath>

#include "engine/elementary.h"

// Every named quantity is worked out in double from 32-bit operands and
// rounded once, when it is stored: `put` is that single rounding.
namespace {

inline float put(double value) { return static_cast<float>(value); }
inline double d(float value) { return static_cast<double>(value); }

constexpr float kInputOffset = 0.0001f;
constexpr float kNoiseScale = 4.0e-7f;
constexpr float kSineStep = 0.001f;
constexpr float kShapeStep = 0.06f;
constexpr float kGlideStep = 0.05f;

// Index order is the parameter numbering and differs from the order of the record's members. Any
// other index gives null, which the setter ignores and the getter turns into 0.
float* field(ReferenceProgram& program, std::int32_t index) {
  switch (index) {
    case 0: return &program.detectVol;
    case 1: return &program.detectRel;
    case 2: return &program.lfoType;
    case 3: return &program.lfoFreq;
    case 4: return &program.filter;
    case 5: return &program.minFreq;
    case 6: return &program.maxFreq;
    case 7: return &program.cutoff;
    case 8: return &program.resonance;
    case 9: return &program.redOn;
    case 10: return &program.red;
    case 11: return &program.redAmount;
    case 12: return &program.eqOn;
    case 13: return &program.eqFreq;
    case 14: return &program.eqAmount;
    case 15: return &program.intOn;
    case 16: return &program.interpol;
    case 17: return &program.mix;
    default: return nullptr;
  }
}

// Four equal one-pole sections in series, with the last output fed back through k. Each section
// needs its input's previous value, so the state is stored only after all four are worked out.
float ladder(ReferenceEffect& e, float u, float c, float R) {
  const float f = put(d(c) * d(0.1f) + d(0.01f));
  const float r = put(d(R) * d(0.9f));
  const float w = put(1.0 - d(f));
  const float g = put((d(w) * d(0.7f) + 1.0) * d(f));
  const float a = put(d(g) + d(g) - 1.0);
  const float k = put((((d(w) * d(w) * d(5.6f)) + (1.0 - d(w))) * d(w) * 0.5 + 1.0) * d(r));
  const float v = put(d(u) - d(k) * d(e.ladderY4));
  const float y1 = put((d(v) + d(e.ladderPrevIn)) * d(g) - d(a) * d(e.ladderY1));
  const float y2 = put((d(y1) + d(e.ladderY1)) * d(g) - d(a) * d(e.ladderY2));
  const float y3 = put((d(y2) + d(e.ladderY2)) * d(g) - d(a) * d(e.ladderY3));
  const float y4 = put((d(y3) + d(e.ladderY3)) * d(g) - d(a) * d(e.ladderY4));
  // Cubic soft limit: 0.6 becomes about 0.564. The limited value is what gets stored, so it also
  // shapes the next sample's feedback.
  const float y4c = put(d(y4) - d(y4) * d(y4) * d(y4) * d(0.166667f));
  e.ladderPrevIn = v;
  e.ladderY1 = y1;
  e.ladderY2 = y2;
  e.ladderY3 = y3;
  e.ladderY4 = y4c;
  // Output gain grows with resonance, from 1 at R = 0 to 3 at R = 1.
  return put((d(R) + d(R) + 1.0) * d(y4c));
}

// Runs a two-state low/band filter twice on the same input sample and returns the mean of the two
// low outputs, scaled down as resonance rises.
float fuse(ReferenceEffect& e, float u, float c, float R) {
  const float f = put(d(c) * d(0.28f) + d(0.01f));
  const float r = put(d(R) * d(0.95f));
  const float dd = put(2.0 / d(f) - d(f) * 0.5);
  // Damping q is the smaller of this limit and p. At R = 0, p is 2; at R = 1, r is 0.95 and p
  // falls to about 0.026, which makes the filter ring.
  const float m = dd > 2.0f ? 2.0f : dd;
  const double p = 2.0 * (1.0 - std::pow(d(r), 0.25));
  const float q = d(m) > p ? put(p) : m;
  const float L = e.fuseLow;
  const float B = e.fuseBand;
  const float L1 = put(d(f) * d(B) + d(L));
  const float B1 = put(((d(u) - d(q) * d(B)) - d(L1)) * d(f) + d(B));
  const float h = put(d(L1) * 0.5);
  const float N2 = put(d(u) - d(B1) * d(q));
  const float L2 = put(d(f) * d(B1) + d(L1));
  const float H2 = put(d(N2) - d(L2));
  const float B2 = put(d(H2) * d(f) + d(B1));
  const float s = put(d(L2) * 0.5 + d(h));
  e.fuseLow = L2;
  e.fuseBand = B2;
  return put((1.0 - d(R) * d(0.3f)) * d(s));
}

// Second-order low-pass in direct form, with input weights a0, 2·a0, a0 and two past outputs fed
// back. The damping dd runs from 1 at R = 0 to 0.01 at R = 1, so it does not reach zero in that
// range.
float resonator(ReferenceEffect& e, float u, float c, float R) {
  const float f = put(d(c) * d(0.17f) + d(0.008f));
  const float dd = put(1.0 - d(R) * d(0.99f));
  const float k = resonatorCotangent(f);  // put(1.0 / std::tan(d(f) * 1.570796326795))
  const float a0 = put(1.0 / (d(k) * d(k) + d(k) * d(dd) + 1.0));
  const float a1 = put(d(a0) + d(a0));
  const float kk = put(d(k) * d(k));
  const float b1 = put((1.0 - d(kk)) * d(a0) * 2.0);
  const float b2 = put(((1.0 - d(dd) * d(k)) + d(kk)) * d(a0));
  const float y = put(d(a0) * d(e.resIn2) + d(a1) * d(e.resIn1) + d(a0) * d(u) - d(b1) * d(e.resOut1) -
                      d(b2) * d(e.resOut2));
  e.resIn2 = e.resIn1;
  e.resIn1 = u;
  e.resOut2 = e.resOut1;
  e.resOut1 = y;
  return y;
}

// The mix reads the dry x, without the offset that the filter input gets.
void runSample(ReferenceEffect& e, ReferenceProgram& program, float x, float* out0, float* out1) {
  referenceLevelTrigger(e, program, x);
  referenceLfo(e, program);
  referenceCutoffTarget(e, program);
  referenceGlide(e, program);
  const float filterInput = referenceFilterInput(x);
  const float filterOut = referenceFilterSection(e, program, filterInput);
  referenceReducer(e, program, filterOut);
  referenceEqualiser(e, program);
  referenceSmoothing(e, program);
  referenceClip(e);
  const double M = d(program.mix);
  // Noise is drawn only in replacing mode, so accumulating blocks leave the generator where it
  // was. Its share of the output is at most 4.0e-7.
  if (e.replaceOutput == 1.0f) {
    const float r = referenceNoise(e);
    *out0 = put((1.0 - M) * d(x) + (d(r) / 32767.0) * d(kNoiseScale) + M * d(e.wetSignal));
    *out1 = 0;
  } else {
    *out0 = put(((1.0 - M) * d(x) + M * d(e.wetSignal)) + d(*out0));
  }
}

}  // namespace

void referenceSetParameter(ReferenceEffect& effect, std::int32_t index, float value) {
  if (float* slot = field(effect.programs[effect.curProgram], index)) *slot = value;
}

float referenceStoredParameter(const ReferenceEffect& effect, std::int32_t index) {
  // The cast only lets the const getter share the lookup; nothing is written through it.
  const float* slot = field(const_cast<ReferenceProgram&>(effect.programs[effect.curProgram]), index);
  return slot ? *slot : 0.0f;
}

void referenceSetProgram(ReferenceEffect& effect, std::int32_t program) {
  // An index outside 0 to 127 keeps the current program.
  if (program >= 0 && program < kReferencePrograms) effect.curProgram = program;
}

void referenceSetSampleRate(ReferenceEffect& effect, float rate) { effect.sampleRate = rate; }

void referenceProcess(ReferenceEffect& effect, float** inputs, float** outputs, std::int32_t count) {
  ReferenceProgram& program = effect.programs[effect.curProgram];
  for (std::int32_t i = 0; i < count; ++i) runSample(effect, program, inputs[0][i], &outputs[0][i], &outputs[1][i]);
  // Cleared after every block, so a replacing call affects its own block only and the next plain
  // call accumulates again.
  effect.replaceOutput = 0;
}

void referenceProcessReplacing(ReferenceEffect& effect, float** inputs, float** outputs, std::int32_t count) {
  effect.replaceOutput = 1.0f;
  referenceProcess(effect, inputs, outputs, count);
}

// Restarts the oscillator when the level passes the threshold and the release has run out. The
// counter falls only on samples at or below the threshold, so a sustained loud passage does not
// retrigger.
void referenceLevelTrigger(ReferenceEffect& e, const ReferenceProgram& program, float x) {
  const float level = std::fabs(x);
  if (level > program.detectVol && e.releaseCounter <= 0.0f) {
    e.lfoPhase = 0;
    // For detectRel 0.5 at 44100 Hz this is 0.5 * 44100 * 4 + 1 = 88201 quiet samples.
    e.releaseCounter = put(d(program.detectRel) * d(e.sampleRate) * 4.0 + 1.0);
  }
  if (level <= program.detectVol) e.releaseCounter = put(d(e.releaseCounter) - 1.0);
}

// The sine takes the phase before it advances, the other shapes after, so the order of these steps
// shows in the output bits.
void referenceLfo(ReferenceEffect& e, const ReferenceProgram& program) {
  const float t = program.lfoType;
  float k = kShapeStep;
  if (t < 0.25f) {
    e.lfoValue = lfoSine(e.lfoPhase);  // put(std::sin(d(e.lfoPhase)))
    k = kSineStep;
  }
  e.lfoPhase = put(d(program.lfoFreq) * d(k) + d(e.lfoPhase));
  // One subtraction is enough while a step stays below 360; at lfoFreq 1 the largest step is 0.06.
  if (e.lfoPhase >= 360.0f) e.lfoPhase = put(d(e.lfoPhase) - 360.0);
  const double phi = d(e.lfoPhase);
  if (!(t >= 0.25f)) return;
  if (t < 0.5f) {
    // Rises from -1 to 1 over the first half and falls back over the second: phase 90 and phase
    // 270 both give 0.
    e.lfoValue = phi < 180.0 ? put((phi / 180.0 - 0.5) * 2.0) : put(1.0 - (phi - 180.0) / 90.0);
  } else if (t < 0.75f) {
    // From 354 on, the last ramp value, about 0.967, is held until the phase wraps.
    if (phi < 354.0) e.lfoValue = put((phi / 360.0 - 0.5) * 2.0);
  } else if (t < 1.0f) {
    e.lfoValue = put(1.0 - phi / 180.0);
  } else if (t == 1.0f) {
    e.lfoValue = phi < 180.0 ? 1.0f : -1.0f;
  }
}

void referenceCutoffTarget(ReferenceEffect& e, ReferenceProgram& program) {
  if (!(program.lfoFreq > 0.0f)) return;
  // Maps -1..1 onto minFreq..maxFreq: value 0 between 0.2 and 0.8 gives 0.5. The result replaces
  // the stored cutoff parameter.
  program.cutoff =
      put((d(program.maxFreq) - d(program.minFreq)) * ((d(e.lfoValue) + 1.0) * 0.5) + d(program.minFreq));
}

// Moves at most 0.05 a sample and lands exactly once within that distance: from 0 to 0.12 it goes
// 0.05, 0.10, 0.12.
void referenceGlide(ReferenceEffect& e, const ReferenceProgram& program) {
  const float diff = put(d(e.glidedCutoff) - d(program.cutoff));
  if (std::fabs(diff) > kGlideStep) {
    e.glidedCutoff = diff > 0.0f ? put(d(e.glidedCutoff) - d(kGlideStep)) : put(d(e.glidedCutoff) + d(kGlideStep));
  } else {
    e.glidedCutoff = program.cutoff;
  }
}

float referenceFilterInput(float x) { return put(d(x) + d(kInputOffset)); }

float referenceFilterSection(ReferenceEffect& e, const ReferenceProgram& program, float u) {
  const float F = program.filter;
  float code = 1.0f;
  if (F == 1.0f) {
    code = 3.0f;
  } else if (F >= 0.5f) {
    code = 2.0f;
  }
  // filterType starts at 0, which matches no code, so the first sample also clears the state.
  if (e.filterType != code) {
    e.filterType = code;
    referenceClearFilterState(e);
  }
  if (code == 3.0f) return ladder(e, u, e.glidedCutoff, program.resonance);
  if (code == 2.0f) return fuse(e, u, e.glidedCutoff, program.resonance);
  return resonator(e, u, e.glidedCutoff, program.resonance);
}

// Clears all three filters, not just the one being selected; the equaliser's low and band values
// are kept.
void referenceClearFilterState(ReferenceEffect& e) {
  e.ladderPrevIn = e.ladderY1 = e.ladderY2 = e.ladderY3 = e.ladderY4 = 0;
  e.fuseLow = e.fuseBand = 0;
  e.resIn1 = e.resIn2 = e.resOut1 = e.resOut2 = 0;
}

void referenceReducer(ReferenceEffect& e, const ReferenceProgram& program, float y) {
  // While switched off, the counter and held sample stay frozen and resume from there.
  if (program.redOn != 1.0f) {
    e.wetSignal = y;
    return;
  }
  if (e.holdCounter == 0.0f) {
    // Red 1 loads 32. The next 32 samples count it down to 0 and the one after captures, so a
    // value lasts 33 samples.
    e.holdCounter = put(std::trunc(d(program.red) * d(32.0f)));
    e.heldSample = y;
  } else {
    e.holdCounter = put(d(e.holdCounter) - 1.0);
  }
  const float b = put(1.0 - d(program.redAmount));
  e.wetSignal = put(d(e.heldSample) * d(program.redAmount) + d(b) * d(y));
}

void referenceEqualiser(ReferenceEffect& e, const ReferenceProgram& program) {
  if (program.eqOn != 1.0f) return;
  const float v = e.wetSignal;
  const float fe = put(d(0.6f) - d(program.eqFreq) * d(0.6f));
  const float dd = put(2.0 / d(fe) - d(fe) * 0.5);
  const float m = dd > 2.0f ? 2.0f : dd;
  // For eqFreq 0 to 1, fe is at most 0.6 and dd at least about 3.03, so q is 2. At eqFreq 1, fe is
  // 0, the division gives infinity, the cap still yields 2, and both states stand still.
  const float q = std::trunc(m);
  const float L = e.eqLow;
  const float B = e.eqBand;
  const float N1 = put(d(v) - d(q) * d(B));
  const float L1 = put(d(fe) * d(B) + d(L));
  const float B1 = put((d(N1) - d(L1)) * d(fe) + d(B));
  const float h = put(d(N1) * 0.5);
  const float N2 = put(d(v) - d(B1) * d(q));
  const float L2 = put(d(B1) * d(fe) + d(L1));
  const float H2 = put(d(N2) - d(L2));
  const float B2 = put(d(H2) * d(fe) + d(B1));
  e.eqLow = L2;
  e.eqBand = B2;
  // The output is the mean of N1 and N2, the input less the damped band in each of the two passes.
  e.wetSignal = put(d(N2) * 0.5 + d(h));
}

void referenceSmoothing(ReferenceEffect& e, const ReferenceProgram& program) {
  if (program.intOn != 1.0f) return;
  const float v = e.wetSignal;
  const float I = program.interpol;
  const float w1 = put(d(I) * 0.5);
  const float w2 = put(d(I) * 0.25);
  const float w3 = put(d(I) * 0.125);
  // Adds half, a quarter and an eighth of the last three inputs, scaled by interpol. A constant
  // 0.5 at interpol 1 settles at 0.9375.
  e.wetSignal = put(((d(e.smoothHist1) * d(w1) + d(w3) * d(e.smoothHist3)) + d(w2) * d(e.smoothHist2)) + d(v));
  e.smoothHist3 = e.smoothHist2;
  e.smoothHist2 = e.smoothHist1;
  // The history keeps the input, not the result, so nothing feeds back. It is filled at interpol 0
  // too.
  e.smoothHist1 = v;
}

void referenceClip(ReferenceEffect& e) {
  if (e.wetSignal > 1.0f) e.wetSignal = 1.0f;
  if (e.wetSignal < -1.0f) e.wetSignal = -1.0f;
}

float referenceNoise(ReferenceEffect& e) {
  // Unsigned arithmetic wraps modulo 2^32 by definition. From state 1 the next state is 2745024,
  // whose bits 16 to 30 give 41.
  e.noiseState = e.noiseState * 214013u + 2531011u;
  return static_cast<float>((e.noiseState >> 16) & 0x7FFFu);
}
