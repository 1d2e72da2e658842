// What each port does, in the units a musician thinks in, for the ports'
// rdfs:comment: worked out from the engine's own formulas at a common
// sample rate, so a host's generic controls explain the bare 0..1 values.
#pragma once

#include <cstdint>
#include <string>

#include "lv2/ports.h"

// The rate the comments quote; every frequency scales with the host's.
constexpr double kCommentSampleRate = 48000;

std::string parameterComment(std::int32_t index);
std::string currentCutoffComment();
std::string audioInputComment();
std::string audioOutputComment();
std::string transportComment();
// The tempo-sync and stereo-link ports, by what they carry.
std::string extraControlComment(lv2port::PortRole role);
