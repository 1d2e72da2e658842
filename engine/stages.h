// The three switchable stages behind the filter: a sample-and-hold reducer,
// a notch equaliser band and a four-tap smoothing filter. Each works in place
// on the wet signal and counts as on only when its switch is exactly 1.0.
#pragma once

#include <cmath>

#include "engine/numbers.h"

struct Reducer {
  float holdCounter = 0;
  float heldSample = 0;

  // Holds a captured value for trunc(32 x Red) + 1 samples and mixes it with
  // the running one by Red-Amount.
  float step(float y, float red, float amount) {
    if (holdCounter == 0) {
      holdCounter = static_cast<float>(std::trunc(double(red) * double(32.0f)));
      heldSample = y;
    } else {
      holdCounter = static_cast<float>(double(holdCounter) - 1);
    }
    const double b = r32(1 - double(amount));
    return static_cast<float>(double(heldSample) * amount + b * y);
  }

  void recoverFromNonFinite() {
    if (!allFinite(holdCounter, heldSample)) *this = {};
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
    return static_cast<float>(N2 * 0.5 + h);
  }

  void recoverFromNonFinite() {
    if (!allFinite(eqLow, eqBand)) *this = {};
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
    return out;
  }

  void recoverFromNonFinite() {
    if (!allFinite(smoothHist1, smoothHist2, smoothHist3)) *this = {};
  }
};
