// Rendering an input (a file or the demo) through the plug-in into a file.
#pragma once

#include <string>

#include "tools/render/effect_rack.h"
#include "tools/render/options.h"

// Selects the program and applies the --set values, in order.
void configure(EffectRack& rack, const RenderOptions& options);

// Renders as the options say; returns the path written.
std::string render(const RenderOptions& options, const std::string& pluginPath);
