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
    const double out = r32(heldSample * tuning.amount + tuning.b * y);
    if (!allFinite(holdCounter, out)) return restartFromRest(*this);  // heldSample reaches out
    return out;
  }

  double step(double y, float red, float amount) { return step(y, Tuning(red, amount)); }

 private:
  // A count left by a Red outside 0..1 (one too large to count down, or a
  // negative one that never reaches 0) ends as soon as Red is back in range.
  void endHoldOutOfRange(bool redInRange) {
    if (!(holdCounter >= 0 && holdCounter <= kLongestHold) && redInRange) holdCounter = 0;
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

  double step(double v, const Tuning& tuning) {
    const double fe = tuning.fe, q = tuning.q, L = eqLow, B = eqBand;
    const double N1 = r32(v - q * B);
    const double L1 = r32(fe * B + L);
    const double B1 = r32((N1 - L1) * fe + B);
    const double h = r32(N1 * 0.5);
    const double N2 = r32(v - B1 * q);
    const double L2 = r32(B1 * fe + L1);
    const double H2 = r32(N2 - L2);
    const double B2 = r32(H2 * fe + B1);
    eqLow = Value(L2);
    eqBand = Value(B2);
    const double out = r32(N2 * 0.5 + h);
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
    const double out = r32(((smoothHist1 * tuning.w1 + tuning.w3 * smoothHist3) + tuning.w2 * smoothHist2) + v);
    smoothHist3 = smoothHist2;
    smoothHist2 = smoothHist1;
    smoothHist1 = Value(v);
    if (!allFinite(out)) return restartFromRest(*this);  // so does v
    return out;
  }

  double step(double v, float interpol) { return step(v, Tuning(interpol)); }
};
using Smoothing = BasicSmoothing<float>;
