// The kit's display text: eight characters cut from the float's exact value.
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "vst/float2string.h"

namespace {

std::string display(float value) {
  char text[32];
  // The filler shows up in the comparison if float2string leaves out its terminator, and the zero
  // in the last byte still ends the string.
  std::memset(text, '#', sizeof text);
  text[31] = '\0';
  float2string(value, text);
  return text;
}

TEST(Float2String, CutsDigitsFromTheExactValue) {
  struct Case {
    float value;
    const char* text;
  };
  // Digits are cut, not rounded: 0.7f is really 0.69999998..., so it shows 0.699999. Whole numbers
  // too long for the field lose their leading digit but keep the sign and the point, as 16777215
  // and -1234567 do.
  const Case cases[] = {
      {0.0f, "0.000000"},       {-0.0f, "0.000000"},      {0.25f, "0.250000"},    {1.0f, "1.000000"},
      {12.5f, "12.50000"},      {-0.3f, "-0.30000"},      {0.7f, "0.699999"},     {0.3f, "0.300000"},
      {0.1f, "0.100000"},       {0.29f, "0.289999"},      {1.5f, "1.500000"},     {0.999999f, "0.999998"},
      {0.9999999f, "0.999999"}, {1e-30f, "0.000000"},     {-1e-30f, "-0.00000"},  {99.99f, "99.98999"},
      {-12.5f, "-12.5000"},     {123456.7f, "123456.7"},  {1234567.0f, "1234567."}, {-123456.0f, "-123456."},
      {16777215.0f, "6777215."}, {99999992.0f, "9999992."}, {-1234567.0f, "-234567."}, {-9999999.0f, "-999999."},
  };
  for (const Case& c : cases) EXPECT_EQ(display(c.value), c.text) << c.value;
}

TEST(Float2String, WritesNothingForValuesItCannotShow) {
  // The finite limits lie just past values shown above: 99999992 is the last float below 1e8, and
  // -9999999 is the last one above -1e7.
  const float unshowable[] = {1e8f, 3e38f, -1e7f, -10000001.0f, std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (float value : unshowable) {
    char text[16] = "keep";
    float2string(value, text);
    EXPECT_STREQ(text, "keep") << value;
  }
}

TEST(Float2String, NeverWritesPastNineBytes) {
  for (float value : {0.5f, -0.5f, 12345678.0f, -1234567.0f, 0.123456789f}) {
    char text[16];
    std::memset(text, '#', sizeof text);
    float2string(value, text);
    EXPECT_EQ(std::strlen(text), 8u) << value;
    // Eight characters and the terminator fill bytes 0 to 8, so the filler must survive from byte
    // 9 on.
    for (int i = 9; i < 16; ++i) EXPECT_EQ(text[i], '#') << value;
  }
}

}  // namespace
