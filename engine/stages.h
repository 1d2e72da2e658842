// The three switchable stages behind the filter: a sample-and-hold reducer,
// a notch equaliser band and a four-tap smoothing filter. Each works in place
// on the wet signal and counts as on only when its switch is exactly 1.0.
//
// Each stage's state is float; the block driver's loops hold copies whose
// values are the same floats stored as doubles (Value = double). What a stage
// takes from its parameters alone is its tuning, worked out once per block.
#pragma once

#include <cmath>

#include "engine/numbers.h"

struct ReducerTuning {
  ReducerTuning(float red, float amount)
      : hold(static_cast<float>(std::trunc(double(red) * double(32.0f)))),
        redInRange(inUnitRange(red)),
        amount(amount),
        b(r32(1 - double(amount))) {}
  double hold;  // the count a capture loads
  bool redInRange;
  double amount, b;
};

template <typename Value>
struct BasicReducer {
  using Tuning = ReducerTuning;
  // The longest count Red in 0..1 loads: trunc(32 x 1).
  static constexpr float kLongestHold = 32;

  Value holdCounter = 0;
  Value heldSample = 0;

  template <typename V>
  BasicReducer<V> as() const {
    return {V(holdCounter), V(heldSample)};
  }

  // Holds a captured value for trunc(32 x Red) + 1 samples and mixes it with
  // the running one by Red-Amount.
  double step(double y, const Tuning& tuning) {
    endHoldOutOfRange(tuning.redInRange);
    if (holdCounter == 0) {
      holdCounter = Value(tuning.hold);
      heldSample = Value(y);
    } else {
      holdCounter = Value(r32(holdCounter - 1.0));
    }
    const double out = mix(double(heldSample), y, tuning);
    if (!allFinite(holdCounter, out)) return restartFromRest(*this);  // heldSample reaches out
    return out;
  }

  double step(double y, float red, float amount) { return step(y, Tuning(red, amount)); }

  template <typename Real>
  static Real mix(Real held, Real y, const Tuning& tuning) {
    return r32(held * tuning.amount + tuning.b * y);
  }

  // With Red in 0..1 the count runs through the whole numbers 0..32, so a
  // capture falls every trunc(32 x Red) + 1 samples from where the count
  // points, and the value each sample holds follows without counting.
  struct Captures {
    int next = 0, period = 1;
    float value = 0;

    // Whether the group's lanes from `from` on hold the value as it stands:
    // with Red above 3/32 (a capture at most every four samples), most do.
    bool noneWithin(int from, int lanes) const { return next >= from + lanes; }

    // The held value of each of a group's samples from `from` on, the last
    // one's for any beyond `lanes`.
    template <int kWidth>
    void hold(const float* signal, int from, int lanes, float (&held)[kWidth]) {
#pragma GCC unroll 4
      for (int k = 0; k < kWidth; ++k) {
        if (k < lanes && from + k == next) {
          value = signal[from + k];
          next += period;
        }
        held[k] = value;
      }
    }
  };

  // Whether the captures follow so; a count out of range would end at once.
  bool capturesFollow(const Tuning& tuning) const {
    return tuning.redInRange && (!countInRange() || static_cast<float>(static_cast<int>(holdCounter)) == holdCounter);
  }

  Captures captures(const Tuning& tuning) const {
    return {countInRange() ? static_cast<int>(holdCounter) : 0, static_cast<int>(tuning.hold) + 1,
            static_cast<float>(heldSample)};
  }

  // The count and held value after count samples of captures.
  void moveTo(const Captures& captures, int count) {
    holdCounter = static_cast<Value>(captures.next - count);
    heldSample = static_cast<Value>(captures.value);
  }

 private:
  bool countInRange() const { return holdCounter >= 0 && holdCounter <= kLongestHold; }

  // A count left by a Red outside 0..1 (one too large to count down, or a
  // negative one that never reaches 0) ends as soon as Red is back in range.
  void endHoldOutOfRange(bool redInRange) {
    if (!countInRange() && redInRange) holdCounter = 0;
  }
};
using Reducer = BasicReducer<float>;

// The equaliser's frequency coefficient and damping.
struct EqualiserTuning {
  explicit EqualiserTuning(float eqFreq) : fe(r32(double(0.6f) - eqFreq * double(0.6f))) {
    const double d = r32(2 / fe - fe * 0.5);  // +inf at fe = 0, which is fine
    const double m = d > 2 ? 2 : d;
    q = r32(std::trunc(m));
  }
  double fe, q;
};

// The fuse filter's double-sampled state-variable structure with damping 2,
// giving the mean of the two passes' notch values.
template <typename Value>
struct BasicEqualiser {
  using Tuning = EqualiserTuning;

  Value eqLow = 0;
  Value eqBand = 0;

  template <typename V>
  BasicEqualiser<V> as() const {
    return {V(eqLow), V(eqBand)};
  }

  // Each a * b + c with a and b float values is written fusable.
  template <bool fused = false>
  double step(double v, const Tuning& tuning) {
    const double fe = tuning.fe, q = tuning.q, L = eqLow, B = eqBand;
    const double N1 = r32(mulAdd<fused>(-q, B, v));
    const double L1 = r32(mulAdd<fused>(fe, B, L));
    const double B1 = r32((N1 - L1) * fe + B);
    const double h = r32(N1 * 0.5);
    const double N2 = r32(mulAdd<fused>(-B1, q, v));
    const double L2 = r32(mulAdd<fused>(B1, fe, L1));
    const double H2 = r32(N2 - L2);
    const double B2 = r32(mulAdd<fused>(H2, fe, B1));
    eqLow = Value(L2);
    eqBand = Value(B2);
    const double out = r32(mulAdd<fused>(N2, 0.5, h));
    if (!allFinite(eqLow, eqBand, out)) return restartFromRest(*this);
    return out;
  }

  double step(double v, float eqFreq) { return step(v, Tuning(eqFreq)); }
};
using Equaliser = BasicEqualiser<float>;

// The smoothing's tap weights.
struct SmoothingTuning {
  explicit SmoothingTuning(float interpol)
      : w1(r32(interpol * 0.5)), w2(r32(interpol * 0.25)), w3(r32(interpol * 0.125)) {}
  double w1, w2, w3;
};

// Taps 1, I/2, I/4 and I/8 on the current and the three previous inputs.
template <typename Value>
struct BasicSmoothing {
  using Tuning = SmoothingTuning;

  Value smoothHist1 = 0, smoothHist2 = 0, smoothHist3 = 0;

  template <typename V>
  BasicSmoothing<V> as() const {
    return {V(smoothHist1), V(smoothHist2), V(smoothHist3)};
  }

  double step(double v, const Tuning& tuning) {
    const double out = smooth(double(smoothHist1), double(smoothHist2), double(smoothHist3), v, tuning);
    smoothHist3 = smoothHist2;
    smoothHist2 = smoothHist1;
    smoothHist1 = Value(v);
    if (!allFinite(out)) return restartFromRest(*this);  // so does v
    return out;
  }

  double step(double v, float interpol) { return step(v, Tuning(interpol)); }

  // The output from the input and the three before it.
  template <typename Real>
  static Real smooth(Real before1, Real before2, Real before3, Real v, const Tuning& tuning) {
    return r32(((before1 * tuning.w1 + tuning.w3 * before3) + tuning.w2 * before2) + v);
  }
};
using Smoothing = BasicSmoothing<float>;
