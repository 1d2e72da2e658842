// Platforms without the interposer: the probe stays unavailable.
#include "rt_probe.h"

RtProbe::RtProbe() = default;

const char* RtProbe::howToEnable() { return "the real-time interposer exists only for Linux builds"; }

std::vector<std::pair<std::string, bool>> RtProbe::selfTest() const { return {{"interposer", false}}; }
