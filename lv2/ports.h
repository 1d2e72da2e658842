// The LV2 plug-in's URIs and port layout, shared by the plug-in, the
// generator of its Turtle, its UI and the tests. Once published, the URIs and
// indices are what hosts store in sessions: never renumber them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "params/parameters.h"

namespace lv2port {

constexpr char kPluginUri[] = "urn:larkhollow:morvel";
// The stereo plug-in in the same bundle: the mono plug-in's ports at the same
// indices (its audio ports as the left channel's), then the right channel's
// and the link's.
constexpr char kStereoPluginUri[] = "urn:larkhollow:morvel-stereo";
// The licence of the LICENSE file at the top of the sources.
constexpr char kLicenseUri[] = "http://opensource.org/licenses/isc";
// Preset URIs are this prefix and the preset's slug.
constexpr char kPresetUriPrefix[] = "urn:larkhollow:morvel:preset:";
// State keys: the engine's own Cutoff (which the LFO writes) and the Cutoff
// port's value it was last applied from, each as the atom:Int of its float's
// bits, since hosts write atom:Float values to fewer digits than a float has.
constexpr char kHeldCutoffUri[] = "urn:larkhollow:morvel#heldCutoffBits";
constexpr char kCutoffPortValueUri[] = "urn:larkhollow:morvel#cutoffPortValueBits";
// The stereo plug-in's right channel: the same for its own record.
constexpr char kHeldCutoffRightUri[] = "urn:larkhollow:morvel#heldCutoffRightBits";
constexpr char kCutoffPortValueRightUri[] = "urn:larkhollow:morvel#cutoffPortValueRightBits";

// Every index is written out, none counted from the parameter record: a new
// parameter or port takes the next free index after all of these, and a
// parameter without a port fails the build. tests/lv2/published_ports.txt
// holds the published ones, which the bundle's Turtle must keep.
constexpr std::uint32_t kAudioIn = 0;
constexpr std::uint32_t kAudioOut = 1;
// Each parameter's control input port, by parameter index.
inline constexpr std::uint32_t kParameterPorts[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
static_assert(std::size(kParameterPorts) == kNumParams, "every parameter needs a port of its own");
constexpr std::uint32_t kFirstParameter = kParameterPorts[0];
// The Cutoff the engine holds, read back as a VST 2 host's getParameter does.
constexpr std::uint32_t kCurrentCutoff = 20;
// Tempo sync: the host's time:Position events, the switch and the length of
// one LFO cycle in beats.
constexpr std::uint32_t kControl = 21;
constexpr std::uint32_t kSync = 22;
constexpr std::uint32_t kDivision = 23;
constexpr std::uint32_t kNumPorts = 24;
// The stereo plug-in's own ports.
constexpr std::uint32_t kAudioInRight = 24;
constexpr std::uint32_t kAudioOutRight = 25;
constexpr std::uint32_t kCurrentCutoffRight = 26;
constexpr std::uint32_t kLink = 27;
constexpr std::uint32_t kPhase = 28;
constexpr std::uint32_t kNumStereoPorts = 29;

constexpr std::uint32_t parameterPort(std::int32_t index) { return kParameterPorts[index]; }
// The parameter a port carries, or -1 for a port that carries none.
constexpr std::int32_t parameterOfPort(std::uint32_t port) {
  for (std::int32_t index = 0; index < kNumParams; ++index)
    if (kParameterPorts[index] == port) return index;
  return -1;
}
constexpr bool isParameterPort(std::uint32_t port) { return parameterOfPort(port) >= 0; }

// No two ports share an index.
constexpr bool portsAreDistinct() {
  const std::uint32_t others[] = {kAudioIn,  kAudioOut,     kCurrentCutoff, kControl,            kSync, kDivision,
                                  kAudioInRight, kAudioOutRight, kCurrentCutoffRight, kLink, kPhase};
  for (std::size_t i = 0; i < std::size(others); ++i) {
    if (isParameterPort(others[i])) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (others[i] == others[j]) return false;
  }
  for (std::int32_t i = 0; i < kNumParams; ++i)
    if (parameterOfPort(kParameterPorts[i]) != i) return false;
  return true;
}
static_assert(portsAreDistinct(), "each port has an index of its own");

// The range every control port declares.
constexpr float kPortMinimum = 0;
constexpr float kPortMaximum = 1;

constexpr char kAudioInSymbol[] = "in";
constexpr char kAudioOutSymbol[] = "out";
constexpr char kCurrentCutoffSymbol[] = "current_cutoff";
constexpr char kCurrentCutoffName[] = "Current Cutoff";
constexpr char kControlSymbol[] = "control";
constexpr char kSyncSymbol[] = "sync";
constexpr char kDivisionSymbol[] = "division";
constexpr char kStereoAudioInSymbol[] = "in_l";
constexpr char kStereoAudioOutSymbol[] = "out_l";
constexpr char kAudioInRightSymbol[] = "in_r";
constexpr char kAudioOutRightSymbol[] = "out_r";
constexpr char kCurrentCutoffRightSymbol[] = "current_cutoff_r";
constexpr char kLinkSymbol[] = "link";
constexpr char kPhaseSymbol[] = "phase";

// The Division port's choices, one LFO cycle's length in beats: the port
// value (as written in the Turtle), the exact length and its label.
struct Division {
  float portValue;
  int numerator, denominator;
  const char* label;
};
constexpr Division kDivisions[] = {
    {16.0f, 16, 1, "4 bars"}, {8.0f, 8, 1, "2 bars"},    {4.0f, 4, 1, "1 bar"},     {2.0f, 2, 1, "1/2"},
    {1.5f, 3, 2, "1/4."},     {1.0f, 1, 1, "1/4"},       {0.75f, 3, 4, "1/8."},     {0.6667f, 2, 3, "1/4T"},
    {0.5f, 1, 2, "1/8"},      {0.375f, 3, 8, "1/16."},   {0.3333f, 1, 3, "1/8T"},   {0.25f, 1, 4, "1/16"},
    {0.1667f, 1, 6, "1/16T"}, {0.125f, 1, 8, "1/32"}};
constexpr float kDefaultDivision = 1.0f;
constexpr float kMostPhase = 180.0f;  // degrees
// The switches' and the phase's defaults.
constexpr float kDefaultSync = 0.0f;
constexpr float kDefaultLink = 1.0f;
constexpr float kDefaultPhase = 0.0f;

}  // namespace lv2port
