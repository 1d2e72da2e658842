// The three switchable stages behind the filter: a sample-and-hold reducer,
// a notch equaliser band and a four-tap smoothing filter. Each works in place
// on the wet signal and counts as on only when its switch is exactly 1.0.
#pragma once

#include <cmath>

#include "engine/numbers.h"

struct Reducer {
  // The longest count Red in 0..1 loads: trunc(32 x 1).
  static constexpr float kLongestHold = 32;

  float holdCounter = 0;
  float heldSample = 0;

  // Holds a captured value for trunc(32 x Red) + 1 samples and mixes it with
  // the running one by Red-Amount.
  float step(float y, float red, float amount) {
    endHoldOutOfRange(red);
    if (holdCounter == 0) {
      holdCounter = static_cast<float>(std::trunc(double(red) * double(32.0f)));
      heldSample = y;
    } else {
      holdCounter = static_cast<float>(double(holdCounter) - 1);
    }
    const double b = r32(1 - double(amount));
    const auto out = static_cast<float>(double(heldSample) * amount + b * y);
    if (!allFinite(holdCounter, out)) return restartFromRest(*this);  // heldSample reaches out
    return out;
  }

 private:
  // A count left by a Red outside 0..1 (one too large to count down, or a
  // negative one that never reaches 0) ends as soon as Red is back in range.
  void endHoldOutOfRange(float red) {
    if (!(holdCounter >= 0 && holdCounter <= kLongestHold) && inUnitRange(red)) holdCounter = 0;
  }
};

// The fuse filter's double-sampled state-variable structure with damping 2,
// giving the mean of the two passes' notch values.
struct Equaliser {
  float eqLow = 0;
  float eqBand = 0;

  float step(double v, float eqFreq) {
    const double fe = r32(double(0.6f) - eqFreq * double(0.6f));
    const double d = r32(2 / fe - fe * 0.5);  // +inf at fe = 0, which is fine
    const double m = d > 2 ? 2 : d;
    const double q = r32(std::trunc(m));

    const double L = eqLow, B = eqBand;
    const double N1 = r32(v - q * B);
    const double L1 = r32(fe * B + L);
    const double B1 = r32((N1 - L1) * fe + B);
    const double h = r32(N1 * 0.5);
    const double N2 = r32(v - B1 * q);
    const double L2 = r32(B1 * fe + L1);
    const double H2 = r32(N2 - L2);
    const double B2 = r32(H2 * fe + B1);
    eqLow = float(L2);
    eqBand = float(B2);
    const auto out = static_cast<float>(N2 * 0.5 + h);
    if (!allFinite(eqLow, eqBand, out)) return restartFromRest(*this);
    return out;
  }
};

// Taps 1, I/2, I/4 and I/8 on the current and the three previous inputs.
struct Smoothing {
  float smoothHist1 = 0, smoothHist2 = 0, smoothHist3 = 0;

  float step(float v, float interpol) {
    const double w1 = r32(interpol * 0.5), w2 = r32(interpol * 0.25), w3 = r32(interpol * 0.125);
    const auto out =
        static_cast<float>(((smoothHist1 * w1 + w3 * smoothHist3) + w2 * smoothHist2) + v);
    smoothHist3 = smoothHist2;
    smoothHist2 = smoothHist1;
    smoothHist1 = v;
    if (!allFinite(out)) return restartFromRest(*this);  // so does v
    return out;
  }
};
