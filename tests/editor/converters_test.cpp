/*
 * Runs the percent, decibel, millisecond and hertz converters over one table and compares the text
 * each writes with the expected one. They share a signature, so a single loop can call them
 * through a function pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "editor/value_converters.h"

namespace {

struct TextCase {
  void (*convert)(float, char*);
  float value;
  const char* text;
};

TEST(ValueConverters, TextsTruncateTheExactProducts) {
  // The float 0.29f lies just below 0.29, so its exact product with 100 is 28.999999 and truncates
  // to 28, while a float product would round up to 29. The decibel texts fit 60 x (value - 1):
  // 0.98 gives -1.2, cut to -1.
  const TextCase cases[] = {
      {percentStringConvert, 0.5f, "50%"},        {percentStringConvert, 1.0f, "100%"},
      {percentStringConvert, 0.29f, "28%"},       {percentStringConvert, 0.57f, "56%"},
      {percentStringConvert, 0.07f, "7%"},        {percentStringConvert, 0.001f, "0%"},
      {percentStringConvert, 1.5f, "150%"},       {decibelStringConvert, 0.0f, "-oo dB"},
      {decibelStringConvert, -0.5f, "-oo dB"},    {decibelStringConvert, std::nanf(""), "-oo dB"},
      {decibelStringConvert, 1.0f, "0 dB"},       {decibelStringConvert, 0.99f, "0 dB"},
      {decibelStringConvert, 0.98f, "-1 dB"},     {decibelStringConvert, 0.5f, "-30 dB"},
      {decibelStringConvert, 0.001f, "-59 dB"},   {millisecondStringConvert, 1.0f, "5000 ms"},
      {millisecondStringConvert, 0.5f, "2500 ms"}, {millisecondStringConvert, 0.7f, "3499 ms"},
      {millisecondStringConvert, 0.25f, "1250 ms"}, {millisecondStringConvert, 0.001f, "5 ms"},
      {millisecondStringConvert, 0.0001f, "0 ms"}, {hertzStringConvert, 1.0f, "10 hz"},
      {hertzStringConvert, 0.5f, "5 hz"},          {hertzStringConvert, 0.25f, "2.5 hz"},
      {hertzStringConvert, 0.12f, "1.19 hz"},      {hertzStringConvert, 0.7f, "6.99 hz"},
      {hertzStringConvert, 0.99f, "9.9 hz"},       {hertzStringConvert, 0.001f, "0.01 hz"},
      {hertzStringConvert, 0.0001f, "0 hz"},
  };
  for (const TextCase& c : cases) {
    // The starting text makes a converter that writes nothing fail.
    char text[256] = "unchanged";
    c.convert(c.value, text);
    EXPECT_EQ(std::string(text), c.text) << c.value;
  }
}

}  // namespace
