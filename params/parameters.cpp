#include "params/parameters.h"

#include <cstring>

namespace {

constexpr bool isIdentifier(const char* text) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(*text)) return false;
  for (; *text; ++text)
    if (!letter(*text) && !(*text >= '0' && *text <= '9')) return false;
  return true;
}

constexpr bool sameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Each record holds a field and a symbol of its own, and its kind agrees
// with its steps and its display.
constexpr bool recordsAreConsistent() {
  for (std::int32_t i = 0; i < kNumParams; ++i) {
    const ParameterInfo& p = kParameters[i];
    if (!isIdentifier(p.symbol)) return false;
    const bool stepped = p.kind == ParameterKind::kStepped;
    if (stepped != (p.stepNames.size() >= 2) || (!stepped && !p.stepNames.empty())) return false;
    if ((p.display == DisplayKind::kStepName) && !stepped) return false;
    if ((p.display == DisplayKind::kOnOff) != (p.kind == ParameterKind::kToggle)) return false;
    for (std::int32_t j = 0; j < i; ++j)
      if (kParameters[j].field == p.field || sameText(kParameters[j].symbol, p.symbol)) return false;
  }
  return true;
}
static_assert(recordsAreConsistent());

// Truncation toward zero into a 32-bit integer, saturating where the value
// does not fit (a NaN gives 0), so no stored value is undefined to convert.
std::int32_t truncToInt32(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

float readBackValue(const ParameterInfo& parameter, float stored) {
  float result = stored;
  if (const std::int32_t steps = readBackSteps(parameter)) {
    const auto grid = static_cast<float>(steps);
    result = static_cast<float>(truncToInt32(grid * stored)) * (1.0f / grid);
  }
  return result > 1.0f ? 1.0f : result;
}

AutoFilterProgram::AutoFilterProgram() {
  for (const ParameterInfo& parameter : kParameters) this->*parameter.field = parameter.defaultValue;
  std::strcpy(name, "Init");
}
