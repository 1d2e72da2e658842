// The Turtle that describes the LV2 UI: its statements in the bundle's
// manifest and its own file beside the plug-in's.
#pragma once

#include <ostream>

// Statements to append to manifest.ttl, in full URIs so they need none of
// its prefixes: they tie the UI to the plug-in and name its binary and file.
void writeUiManifest(std::ostream& out);
// The UI's file: its type, the features it needs and the port it watches.
void writeUiTurtle(std::ostream& out);
