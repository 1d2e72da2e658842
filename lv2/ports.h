// The LV2 plug-in's URIs and port layout, shared by the plug-in, the
// generator of its Turtle, its UI and the tests. Once published, the URIs and
// indices are what hosts store in sessions: never renumber them.
#pragma once

#include <cstdint>

#include "params/parameters.h"

namespace lv2port {

constexpr char kPluginUri[] = "urn:larkhollow:morvel";
// Preset URIs are this prefix and the preset's slug.
constexpr char kPresetUriPrefix[] = "urn:larkhollow:morvel:preset:";
// State keys: the engine's own Cutoff (which the LFO writes) and the Cutoff
// port's value it was last applied from, each as the atom:Int of its float's
// bits, since hosts write atom:Float values to fewer digits than a float has.
constexpr char kHeldCutoffUri[] = "urn:larkhollow:morvel#heldCutoffBits";
constexpr char kCutoffPortValueUri[] = "urn:larkhollow:morvel#cutoffPortValueBits";

constexpr std::uint32_t kAudioIn = 0;
constexpr std::uint32_t kAudioOut = 1;
// Parameter index i is the control input port kFirstParameter + i.
constexpr std::uint32_t kFirstParameter = 2;
// The Cutoff the engine holds, read back as a VST 2 host's getParameter does.
constexpr std::uint32_t kCurrentCutoff = kFirstParameter + kNumParams;
constexpr std::uint32_t kNumPorts = kCurrentCutoff + 1;

constexpr std::uint32_t parameterPort(std::int32_t index) { return kFirstParameter + std::uint32_t(index); }
constexpr bool isParameterPort(std::uint32_t port) { return port >= kFirstParameter && port < kCurrentCutoff; }
constexpr std::int32_t parameterOfPort(std::uint32_t port) { return std::int32_t(port - kFirstParameter); }

constexpr char kAudioInSymbol[] = "in";
constexpr char kAudioOutSymbol[] = "out";
constexpr char kCurrentCutoffSymbol[] = "current_cutoff";
constexpr char kCurrentCutoffName[] = "Current Cutoff";

}  // namespace lv2port
