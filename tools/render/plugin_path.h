// Where the tool finds the plug-in when it is not told.
#pragma once

#include <string>

// The library beside the tool, or else the one in the build tree's plug-in
// folder relative to the tool; the latter path when neither exists, so the
// error names where it was expected.
std::string defaultPluginPath();
