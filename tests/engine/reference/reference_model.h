// A second, independently written account of the effect's audio behaviour,
// kept deliberately plain: one flat record of every value the effect holds,
// and one free function per step of the per-sample chain. The golden data are
// rendered from it, so it must never borrow from the engine it checks, with
// one exception: the sine and the tangent are the engine's own functions,
// proven equal to glibc's rounded results for every argument they are used
// on, so the model gives glibc's bits on every target.
// It covers finite input; how the engine recovers from a sample that is not
// finite is checked by the engine's own tables.
#pragma once

#include <cstdint>

struct ReferenceProgram {
  float lfoType = 0;
  float detectVol = 0;
  float detectRel = 0;
  float red = 1;
  float filter = 0;
  float redAmount = 0;
  float minFreq = 0;
  float maxFreq = 1;
  float lfoFreq = 0.25f;
  float cutoff = 1;
  float resonance = 0;
  float eqFreq = 1;
  float eqAmount = 0.5f;
  float mix = 1;
  float redOn = 1;
  float eqOn = 0;
  float intOn = 1;
  float interpol = 0;
};

constexpr std::int32_t kReferencePrograms = 128;

struct ReferenceEffect {
  ReferenceProgram programs[kReferencePrograms];
  std::int32_t curProgram = 0;
  float sampleRate = 44100;

  float lfoValue = 0;
  float replaceOutput = 0;
  float glidedCutoff = 0;
  float filterType = 0;
  float ladderPrevIn = 0;
  float ladderY1 = 0;
  float ladderY2 = 0;
  float ladderY3 = 0;
  float ladderY4 = 0;
  float fuseLow = 0;
  float fuseBand = 0;
  float eqLow = 0;
  float eqBand = 0;
  float wetSignal = 0;
  float holdCounter = 0;
  float heldSample = 0;
  float lfoPhase = 0;
  float releaseCounter = 0;
  float smoothHist1 = 0;
  float smoothHist2 = 0;
  float smoothHist3 = 0;
  float resIn1 = 0;
  float resIn2 = 0;
  float resOut1 = 0;
  float resOut2 = 0;

  std::uint32_t noiseState = 1;  // the output stage's own 15-bit generator
};

// The host-facing operations that matter to the sound.
void referenceSetParameter(ReferenceEffect& effect, std::int32_t index, float value);
float referenceStoredParameter(const ReferenceEffect& effect, std::int32_t index);
void referenceSetProgram(ReferenceEffect& effect, std::int32_t program);
void referenceSetSampleRate(ReferenceEffect& effect, float rate);
void referenceProcess(ReferenceEffect& effect, float** inputs, float** outputs, std::int32_t count);
void referenceProcessReplacing(ReferenceEffect& effect, float** inputs, float** outputs, std::int32_t count);

// The steps of one sample, in chain order, exposed for tests of single steps.
void referenceLevelTrigger(ReferenceEffect& effect, const ReferenceProgram& program, float x);
void referenceLfo(ReferenceEffect& effect, const ReferenceProgram& program);
void referenceCutoffTarget(ReferenceEffect& effect, ReferenceProgram& program);
void referenceGlide(ReferenceEffect& effect, const ReferenceProgram& program);
float referenceFilterInput(float x);
float referenceFilterSection(ReferenceEffect& effect, const ReferenceProgram& program, float u);
void referenceClearFilterState(ReferenceEffect& effect);
void referenceReducer(ReferenceEffect& effect, const ReferenceProgram& program, float filterOut);
void referenceEqualiser(ReferenceEffect& effect, const ReferenceProgram& program);
void referenceSmoothing(ReferenceEffect& effect, const ReferenceProgram& program);
void referenceClip(ReferenceEffect& effect);
float referenceNoise(ReferenceEffect& effect);
