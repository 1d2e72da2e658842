// The three resonant low-pass filters. Each maps the normalised cutoff
// linearly onto its own frequency coefficient. A filter's step is its
// coefficients followed by its recursion: the coefficients depend on the
// cutoff and the Resonance only, so the block driver works them out for a
// whole chunk of samples at once (written once for one double and for lanes
// of them), and the recursion alone runs sample after sample.
//
// The state is float; the block driver's loops hold a copy whose values are
// the same floats stored as doubles (Value = double), which spares widening
// them again at every use.
#pragma once

#include <cmath>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/elementary.h"
#include "engine/numbers.h"
#include "params/parameters.h"

template <typename Real>
struct LadderCoefficients {
  static constexpr int kCount = 3;
  Real g, a, k;
};

// What the ladder takes from the Resonance alone.
struct LadderTuning {
  explicit LadderTuning(double R) : r(r32(R * double(0.9f))), outGain(R + R + 1) {}
  double r, outGain;
};

// Four one-pole stages with negative feedback from the last, which is soft
// clipped by a cubic.
template <typename Value>
struct BasicLadderFilter {
  Value prevIn = 0, y1 = 0, y2 = 0, y3 = 0, y4 = 0;

  template <typename V>
  BasicLadderFilter<V> as() const {
    return {V(prevIn), V(y1), V(y2), V(y3), V(y4)};
  }

  using Tuning = LadderTuning;
  template <typename Real>
  using Coefficients = LadderCoefficients<Real>;
  static constexpr bool kFromCotangent = false;

  template <typename Real>
  static LadderCoefficients<Real> coefficients(Real c, const Tuning& tuning) {
    const Real f = r32(c * double(0.1f) + double(0.01f));
    const Real w = r32(1 - f);
    const Real g = r32((w * double(0.7f) + 1) * f);
    const Real a = r32(g + g - 1);
    const Real k = r32((((w * w * double(5.6f)) + (1 - w)) * w * 0.5 + 1) * tuning.r);
    return {g, a, k};
  }

  // Nothing fused: u - k y4, the one sum of an exact product where the
  // chain runs through the product, did not get faster fused, and GCC 12's
  // vectoriser then dropped the roundings of the stages after it.
  template <bool fused = false>
  double recur(double u, const LadderCoefficients<double>& c, const Tuning& tuning) {
    const double v = r32(u - c.k * y4);
    const double s1 = r32((v + prevIn) * c.g - c.a * y1);
    const double s2 = r32((s1 + y1) * c.g - c.a * y2);
    const double s3 = r32((s2 + y2) * c.g - c.a * y3);
    const double s4 = r32((s3 + y3) * c.g - c.a * y4);
    const double clipped = r32(s4 - s4 * s4 * s4 * double(0.166667f));
    prevIn = Value(v);
    y1 = Value(s1);
    y2 = Value(s2);
    y3 = Value(s3);
    y4 = Value(clipped);
    const double out = r32(tuning.outGain * clipped);
    if (!allFinite(out)) return restartFromRest(*this);  // every stage's value reaches it
    return out;
  }

  double step(double u, double c, double R) {
    const Tuning tuning(R);
    return recur(u, coefficients(c, tuning), tuning);
  }
};
using LadderFilter = BasicLadderFilter<float>;

template <typename Real>
struct FuseCoefficients {
  static constexpr int kCount = 2;
  Real f, q;
};

// What the fuse takes from the Resonance alone: the power term of the
// damping, kept in double, and the output gain.
struct FuseTuning {
  explicit FuseTuning(double R) : p(2 * (1 - quarterPower(r32(R * double(0.95f))))), outGain(1 - R * double(0.3f)) {}
  double p, outGain;
};

// A state-variable low-pass run twice per sample, its damping limited for
// stability.
template <typename Value>
struct BasicFuseFilter {
  Value low = 0, band = 0;

  template <typename V>
  BasicFuseFilter<V> as() const {
    return {V(low), V(band)};
  }

  using Tuning = FuseTuning;
  template <typename Real>
  using Coefficients = FuseCoefficients<Real>;
  static constexpr bool kFromCotangent = false;

  template <typename Real>
  static FuseCoefficients<Real> coefficients(Real c, const Tuning& tuning) {
    const Real f = r32(c * double(0.28f) + double(0.01f));
    const Real d = r32(2 / f - f * 0.5);
    const Real m = select(d > 2, Real{} + 2, d);
    const Real q = select(m > tuning.p, Real{} + r32(tuning.p), m);
    return {f, q};
  }

  // Each a * b + c with a and b float values is written fusable.
  template <bool fused = false>
  double recur(double u, const FuseCoefficients<double>& c, const Tuning& tuning) {
    const double f = c.f, q = c.q, L = low, B = band;
    const double L1 = r32(mulAdd<fused>(f, B, L));
    const double B1 = r32((mulAdd<fused>(-q, B, u) - L1) * f + B);
    const double h = r32(L1 * 0.5);
    const double N2 = r32(mulAdd<fused>(-B1, q, u));
    const double L2 = r32(mulAdd<fused>(f, B1, L1));
    const double H2 = r32(N2 - L2);
    const double B2 = r32(mulAdd<fused>(H2, f, B1));
    const double s = r32(mulAdd<fused>(L2, 0.5, h));
    low = Value(L2);
    band = Value(B2);
    const double out = r32(tuning.outGain * s);
    if (!allFinite(band, out)) return restartFromRest(*this);  // low reaches the output
    return out;
  }

  double step(double u, double c, double R) {
    const Tuning tuning(R);
    return recur(u, coefficients(c, tuning), tuning);
  }
};
using FuseFilter = BasicFuseFilter<float>;

template <typename Real>
struct ResonatorCoefficients {
  static constexpr int kCount = 4;
  Real a0, a1, b1, b2;
};

struct ResonatorTuning {
  explicit ResonatorTuning(double R) : d(r32(1 - R * double(0.99f))) {}
  double d;
};

// A two-pole biquad: the bilinear transform of 1 / (s^2 + d s + 1) with a
// prewarped cutoff.
template <typename Value>
struct BasicResonatorFilter {
  Value in1 = 0, in2 = 0, out1 = 0, out2 = 0;

  template <typename V>
  BasicResonatorFilter<V> as() const {
    return {V(in1), V(in2), V(out1), V(out2)};
  }

  using Tuning = ResonatorTuning;
  template <typename Real>
  using Coefficients = ResonatorCoefficients<Real>;
  // Whether the coefficients take the cotangent of frequency(c) rather than the cutoff c.
  static constexpr bool kFromCotangent = true;

  // The frequency coefficient, whose cotangent k the coefficients take;
  // unrounded, for a pass that stores it as a float (which rounds it).
  template <typename Real>
  static Real unroundedFrequency(Real c) {
    return c * double(0.17f) + double(0.008f);
  }
  template <typename Real>
  static Real frequency(Real c) {
    return r32(unroundedFrequency(c));
  }

  // With k from 3.48 to 79.6 (the cotangents of the frequencies of the
  // cotangent's domain) and d in 0..1, every value below rounds to a normal
  // float: a0 lies within 1.5e-4..0.08, kk within 12..6400, b1 within
  // -2..-1.3 and b2 within 0.5..1. So they may take r32Normal (`normal`),
  // and a0 + a0 is a float already.
  static bool normalFor(const Tuning& tuning) { return tuning.d >= 0 && tuning.d <= 1; }

  template <typename Real, bool normal = false>
  static ResonatorCoefficients<Real> coefficients(Real k, const Tuning& tuning) {
    const auto round = [](Real v) { return normal ? r32Normal(v) : r32(v); };
    const double d = tuning.d;
    const Real a0 = round(1 / (k * k + k * d + 1));
    const Real a1 = normal ? a0 + a0 : r32(a0 + a0);
    const Real kk = round(k * k);
    const Real b1 = round((1 - kk) * a0 * 2);
    const Real b2 = round(((1 - d * k) + kk) * a0);
    return {a0, a1, b1, b2};
  }

  // The sum left to right, each product of float values written fusable;
  // for one double, or for lanes that each hold a filter of their own
  // (Value the same lanes), each lane restarting on its own.
  template <bool fused = false, typename Real = double>
  Real recur(Real u, const ResonatorCoefficients<Real>& c) {
    const Real inputs = mulAdd<fused>(c.a0, u, mulAdd<fused>(c.a1, in1, c.a0 * in2));
    const Real y = r32(negatedMulAdd<fused>(c.b2, out2, negatedMulAdd<fused>(c.b1, out1, inputs)));
    in2 = in1;
    in1 = Value(u);
    out2 = out1;
    out1 = Value(y);
    if constexpr (std::is_same_v<Real, double>) {
      if (!allFinite(out1)) return restartFromRest(*this);  // so does the input
      return y;
    } else {
      const auto restarting = notFinite(out1);
      if (lanes::anyOf(restarting)) return restartLanesFromRest(*this, restarting, y);
      return y;
    }
  }

  double step(double u, double c, double R) {
    const double k = resonatorCotangent(float(frequency(c)));
    return recur(u, coefficients(k, Tuning(R)));
  }
};
using ResonatorFilter = BasicResonatorFilter<float>;

// Each filter type's implementation, in the order of FilterType: its state
// and step, its coefficients and tuning. A type without one fails the build.
template <template <typename> class... Filters>
struct FilterList {
  static constexpr int kCount = sizeof...(Filters);
  template <typename Value>
  using States = std::tuple<Filters<Value>...>;
};
using FilterImplementations = FilterList<BasicResonatorFilter, BasicFuseFilter, BasicLadderFilter>;
static_assert(FilterImplementations::kCount == kNumFilterTypes, "one implementation per filter type");

// What the filter section adds to its input before the filter runs.
constexpr float kFilterInputOffset = 0.0001f;

// The filter's input: the sample with the offset, in float.
inline float filterInput(float x) { return static_cast<float>(double(x) + double(kFilterInputOffset)); }

// Runs the filter type the stored Filter value picks (see filterTypeAt).
struct FilterSection {
  FilterType type = FilterType(0);
  bool selected = false;  // no type yet, so the first block clears
  FilterImplementations::States<float> filters;

  template <FilterType t>
  auto& filter() {
    return std::get<t>(filters);
  }
  template <FilterType t>
  const auto& filter() const {
    return std::get<t>(filters);
  }

  // Records the type to run; true when it differs from the last one, so the
  // caller clears the filter state before the new filter runs.
  bool selectType(float filter) {
    const FilterType next = filterTypeAt(filter);
    if (selected && next == type) return false;
    type = next;
    selected = true;
    return true;
  }

  double run(float u, float cutoff, float resonance) {
    return runAs(u, cutoff, resonance, std::make_integer_sequence<int, kNumFilterTypes>{});
  }

  void clearState() { filters = {}; }

 private:
  template <int... t>
  double runAs(float u, float cutoff, float resonance, std::integer_sequence<int, t...>) {
    double out = 0;
    ((type == t ? (out = std::get<t>(filters).step(u, cutoff, resonance), true) : false) || ...);
    return out;
  }
};
