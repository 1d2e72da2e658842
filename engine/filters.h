// The three resonant low-pass filters. Each maps the normalised cutoff
// linearly onto its own frequency coefficient and works its coefficients out
// afresh at every sample.
#pragma once

#include <cmath>

#include "engine/elementary.h"
#include "engine/numbers.h"

// Four one-pole stages with negative feedback from the last, which is soft
// clipped by a cubic.
struct LadderFilter {
  float prevIn = 0, y1 = 0, y2 = 0, y3 = 0, y4 = 0;

  float step(double u, double c, double R) {
    const double f = r32(c * double(0.1f) + double(0.01f));
    const double r = r32(R * double(0.9f));
    const double w = r32(1 - f);
    const double g = r32((w * double(0.7f) + 1) * f);
    const double a = r32(g + g - 1);
    const double k = r32((((w * w * double(5.6f)) + (1 - w)) * w * 0.5 + 1) * r);

    const double v = r32(u - k * y4);
    const double s1 = r32((v + prevIn) * g - a * y1);
    const double s2 = r32((s1 + y1) * g - a * y2);
    const double s3 = r32((s2 + y2) * g - a * y3);
    const double s4 = r32((s3 + y3) * g - a * y4);
    const double clipped = r32(s4 - s4 * s4 * s4 * double(0.166667f));
    prevIn = float(v);
    y1 = float(s1);
    y2 = float(s2);
    y3 = float(s3);
    y4 = float(clipped);
    const auto out = static_cast<float>((R + R + 1) * clipped);
    if (!allFinite(out)) return restartFromRest(*this);  // every stage's value reaches it
    return out;
  }
};

// A state-variable low-pass run twice per sample, its damping limited for
// stability.
struct FuseFilter {
  float low = 0, band = 0;

  float step(double u, double c, double R) {
    const double f = r32(c * double(0.28f) + double(0.01f));
    const double r = r32(R * double(0.95f));
    const double d = r32(2 / f - f * 0.5);
    const double m = d > 2 ? 2 : d;
    const double p = 2 * (1 - std::pow(r, 0.25));
    const double q = m > p ? r32(p) : m;

    const double L = low, B = band;
    const double L1 = r32(f * B + L);
    const double B1 = r32(((u - q * B) - L1) * f + B);
    const double h = r32(L1 * 0.5);
    const double N2 = r32(u - B1 * q);
    const double L2 = r32(f * B1 + L1);
    const double H2 = r32(N2 - L2);
    const double B2 = r32(H2 * f + B1);
    const double s = r32(L2 * 0.5 + h);
    low = float(L2);
    band = float(B2);
    const auto out = static_cast<float>((1 - R * double(0.3f)) * s);
    if (!allFinite(band, out)) return restartFromRest(*this);  // low reaches the output
    return out;
  }
};

// A two-pole biquad: the bilinear transform of 1 / (s^2 + d s + 1) with a
// prewarped cutoff.
struct ResonatorFilter {
  float in1 = 0, in2 = 0, out1 = 0, out2 = 0;

  float step(double u, double c, double R) {
    const double f = r32(c * double(0.17f) + double(0.008f));
    const double d = r32(1 - R * double(0.99f));
    const double k = resonatorCotangent(float(f));
    const double a0 = r32(1 / (k * k + k * d + 1));
    const double a1 = r32(a0 + a0);
    const double kk = r32(k * k);
    const double b1 = r32((1 - kk) * a0 * 2);
    const double b2 = r32(((1 - d * k) + kk) * a0);

    const double y = r32(a0 * in2 + a1 * in1 + a0 * u - b1 * out1 - b2 * out2);
    in2 = in1;
    in1 = float(u);
    out2 = out1;
    out1 = float(y);
    if (!allFinite(out1)) return restartFromRest(*this);  // so does the input
    return out1;
  }
};

// Picks the filter from the stored Filter value: resonator below 0.5 (and
// for a NaN), ladder only at exactly 1.0, the fuse everywhere else.
struct FilterSection {
  static constexpr float kResonator = 1.0f, kFuse = 2.0f, kLadder = 3.0f;

  float filterType = 0;  // matches no type, so the first sample clears
  LadderFilter ladder;
  FuseFilter fuse;
  ResonatorFilter resonator;

  static float typeCode(float filter) {
    if (filter == 1.0f) return kLadder;
    if (filter >= 0.5f) return kFuse;
    return kResonator;
  }

  // Records the type to run; true when it differs from the last one, so the
  // caller clears the filter state before the new filter runs.
  bool selectType(float filter) {
    const float code = typeCode(filter);
    if (code == filterType) return false;
    filterType = code;
    return true;
  }

  float run(float u, float cutoff, float resonance) {
    if (filterType == kLadder) return ladder.step(u, cutoff, resonance);
    if (filterType == kFuse) return fuse.step(u, cutoff, resonance);
    return resonator.step(u, cutoff, resonance);
  }

  void clearState() {
    ladder = {};
    fuse = {};
    resonator = {};
  }
};
