// The engine's own sine, cotangent and quarter power. Each gives, on the arguments the
// engine produces from parameters in range, exactly the float that rounding
// the C library's double result gives (glibc's, checked for every float of
// the domain by the exhaustive tests); outside that domain it calls the
// library. Being plain IEEE arithmetic, they give the same bits on every
// target, which the libraries of the Windows builds do not.
#pragma once

// The resonator's quarter-wave constant, a double: its tangent argument is
// the cutoff coefficient times this.
constexpr double kQuarterWave = 1.570796326795;

// The LFO's phase runs from 0 to below 360.
constexpr float kSineDomainEnd = 360.0f;
// The resonator's frequency coefficient for a cutoff of 0 and of 1.
constexpr float kCotangentDomainLow = 0.008f;
constexpr float kCotangentDomainHigh = static_cast<float>(1.0 * double(0.17f) + double(0.008f));

// float(sin(double(phase))).
float lfoSine(float phase);
// The same for count phases at once, in the widest build the machine runs.
void lfoSines(const float* phases, float* values, int count);

// float(1 / tan(f * kQuarterWave)), the product formed in double.
float resonatorCotangent(float f);
void resonatorCotangents(const float* f, float* values, int count);

// x^(1/4), correctly rounded, for every double x >= 0 (and +0 for -0, a NaN
// for x < 0, as pow gives). Only IEEE square roots and products, so every
// target gives the same bits, whatever its library's pow or x87 precision.
double quarterPower(double x);

// The slow paths, for the rare arguments the fast ones leave open: exact
// inside the domain, the library outside.
float settledLfoSine(float phase);
float settledResonatorCotangent(float f);

// The array forms in a chosen build, for the tests that prove each one:
// wide is the AVX2 build, to be asked for only where haveWideLanes().
void lfoSinesBuiltFor(bool wide, const float* phases, float* values, int count);
void resonatorCotangentsBuiltFor(bool wide, const float* f, float* values, int count);
