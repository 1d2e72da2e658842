/*
 * Defines the table that ties each parameter index to its name, record slot, default and read-back
 * step, and builds a new program from it. A row's position is its parameter index, so rows must
 * follow the enum's order and not the record's: Detect-Vol is row 0 but the second slot.
 */
#include "plugin/program.h"

#include <cstring>

const ParameterInfo kParameters[kNumParams] = {
    {"Detect-Vol", &AutoFilterProgram::detectVol, 0.0f, ReadBack::kValue},
    {"Detect-Rel", &AutoFilterProgram::detectRel, 0.0f, ReadBack::kValue},
    {"Lfo-Type", &AutoFilterProgram::lfoType, 0.0f, ReadBack::kQuarters},
    {"Lfo-Freq", &AutoFilterProgram::lfoFreq, 0.25f, ReadBack::kValue},
    {"Filter", &AutoFilterProgram::filter, 0.0f, ReadBack::kHalves},
    {"Min-Freq", &AutoFilterProgram::minFreq, 0.0f, ReadBack::kValue},
    {"Max-Freq", &AutoFilterProgram::maxFreq, 1.0f, ReadBack::kValue},
    {"Cutoff", &AutoFilterProgram::cutoff, 1.0f, ReadBack::kValue},
    {"Resonance", &AutoFilterProgram::resonance, 0.0f, ReadBack::kValue},
    {"Red Off/On", &AutoFilterProgram::redOn, 1.0f, ReadBack::kWhole},
    {"Red", &AutoFilterProgram::red, 1.0f, ReadBack::kValue},
    {"Red-Amount", &AutoFilterProgram::redAmount, 0.0f, ReadBack::kValue},
    {"EQ Off/On", &AutoFilterProgram::eqOn, 0.0f, ReadBack::kWhole},
    {"EQ-Freq", &AutoFilterProgram::eqFreq, 1.0f, ReadBack::kValue},
    {"EQ-Amount", &AutoFilterProgram::eqAmount, 0.5f, ReadBack::kValue},
    {"Int Off/On", &AutoFilterProgram::intOn, 1.0f, ReadBack::kWhole},
    {"Interpol", &AutoFilterProgram::interpol, 0.0f, ReadBack::kValue},
    {"Mix     ", &AutoFilterProgram::mix, 1.0f, ReadBack::kValue},
};

AutoFilterProgram::AutoFilterProgram() {
  // Writes through the member pointers, so a default changed in the table reaches new programs
  // without an edit here.
  for (const ParameterInfo& parameter : kParameters) this->*parameter.field = parameter.defaultValue;
  // The bare name is displayed with a number: program index 4 shows "Init 5".
  std::strcpy(name, "Init");
}
