// Double-double arithmetic: a value held as an unevaluated sum hi + lo of two
// doubles, about 106 bits. The elementary functions use it on their rare
// inputs whose float result the fast double evaluation cannot decide. Plain
// IEEE operations only (no fused multiply-add), so every target gives the
// same bits.
#pragma once

struct DoubleDouble {
  double hi = 0, lo = 0;
};

// Exact sum of two doubles whatever their magnitudes.
inline DoubleDouble twoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// Exact sum when |a| >= |b|.
inline DoubleDouble fastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Splits a into two halves of 26 bits whose products are exact.
inline DoubleDouble splitHalves(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// Exact product of two doubles (Dekker).
inline DoubleDouble twoProduct(double a, double b) {
  const double p = a * b;
  const DoubleDouble x = splitHalves(a), y = splitHalves(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble s = twoSum(a.hi, b.hi);
  return fastTwoSum(s.hi, s.lo + a.lo + b.lo);
}

inline DoubleDouble operator-(DoubleDouble a) { return {-a.hi, -a.lo}; }
inline DoubleDouble operator-(DoubleDouble a, DoubleDouble b) { return a + -b; }

inline DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = twoProduct(a.hi, b.hi);
  return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
  const double q1 = a.hi / b.hi;
  const DoubleDouble r1 = a - b * DoubleDouble{q1, 0};
  const double q2 = r1.hi / b.hi;
  const DoubleDouble r2 = r1 - b * DoubleDouble{q2, 0};
  const double q3 = r2.hi / b.hi;
  return fastTwoSum(q1, q2) + DoubleDouble{q3, 0};
}
