// The Turtle of the LV2 bundle, written from the parameter record and the
// factory bank's source: the plug-in's description, its manifest and one
// file per factory preset.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "params/parameters.h"

struct LabelledPreset {
  std::string label;           // the program's name
  std::string slug;            // unique in the bundle: the preset's URI and file name
  std::vector<float> values;   // by parameter index
};

// A quoted Turtle string with every character Turtle cannot hold escaped.
std::string turtleString(const std::string& text);
// The shortest decimal (always with a point: 1.0, never 1) that reads back as
// the same float, also through a double as lilv reads it.
std::string turtleDecimal(float value);
// Lower-case letters, digits and single '-'; never empty. Safe in a file
// name and in a URI.
std::string slugOf(const std::string& name);
// The programs as presets, each with a slug of its own (a clash gets "-2", "-3", ...).
std::vector<LabelledPreset> labelledPresets(const std::vector<std::string>& names,
                                            const std::vector<std::vector<float>>& values);

std::string presetFileName(const LabelledPreset& preset);  // relative to the bundle

void writePluginTurtle(std::ostream& out, const float (&defaults)[kNumParams]);
void writeManifest(std::ostream& out, const std::string& binary, const std::string& pluginTurtle,
                   const std::vector<LabelledPreset>& presets);
void writePreset(std::ostream& out, const LabelledPreset& preset);
