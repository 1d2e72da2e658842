// The LV2 plug-ins' URIs and port layouts, shared by the plug-ins, the
// generator of their Turtle, their UI and the tests. Once published, the URIs
// and indices are what hosts store in sessions: never renumber them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "params/parameters.h"

namespace lv2port {

inline constexpr char kPluginUri[] = "urn:larkhollow:morvel";
// The stereo plug-in in the same bundle: the ports the mono plug-in
// published first at the same indices (its audio ports as the left
// channel's), then the right channel's and the link's.
inline constexpr char kStereoPluginUri[] = "urn:larkhollow:morvel-stereo";
// The licence of the LICENSE file at the top of the sources.
inline constexpr char kLicenseUri[] = "http://opensource.org/licenses/isc";
// Preset URIs are this prefix and the preset's slug.
inline constexpr char kPresetUriPrefix[] = "urn:larkhollow:morvel:preset:";
// State keys: the engine's own Cutoff (which the LFO writes) and the Cutoff
// port's value it was last applied from, each as the atom:Int of its float's
// bits, since hosts write atom:Float values to fewer digits than a float has.
inline constexpr char kHeldCutoffUri[] = "urn:larkhollow:morvel#heldCutoffBits";
inline constexpr char kCutoffPortValueUri[] = "urn:larkhollow:morvel#cutoffPortValueBits";
// The stereo plug-in's right channel: the same for its own record.
inline constexpr char kHeldCutoffRightUri[] = "urn:larkhollow:morvel#heldCutoffRightBits";
inline constexpr char kCutoffPortValueRightUri[] = "urn:larkhollow:morvel#cutoffPortValueRightBits";

// What a port carries. The plug-ins, their Turtle and their UI find each
// port by what it carries in the plug-in at hand, never by arithmetic on
// another port's index: the two plug-ins' indices part after the ports they
// published first.
enum class PortRole : std::uint8_t {
  kAudioIn,        // of channel `of`
  kAudioOut,       // of channel `of`
  kParameter,      // parameter `of`'s control input
  kCurrentCutoff,  // channel `of`'s Cutoff as the engine holds it, read back as getParameter does
  kControl,        // the host's time:Position events
  kSync,           // tempo sync on or off
  kDivision,       // one LFO cycle's length in beats while synced
  kLink,           // the stereo channels' shared modulation on or off
  kPhase,          // the right channel's LFO ahead of the left's while linked
};

struct Port {
  PortRole role;
  std::int32_t of = 0;  // the parameter, or the channel of an audio port or a Current Cutoff
  friend constexpr bool operator==(const Port&, const Port&) = default;
};

constexpr Port audioIn(std::int32_t channel) { return {PortRole::kAudioIn, channel}; }
constexpr Port audioOut(std::int32_t channel) { return {PortRole::kAudioOut, channel}; }
constexpr Port parameter(std::int32_t index) { return {PortRole::kParameter, index}; }
constexpr Port currentCutoff(std::int32_t channel) { return {PortRole::kCurrentCutoff, channel}; }
inline constexpr Port kControlPort{PortRole::kControl};
inline constexpr Port kSyncPort{PortRole::kSync};
inline constexpr Port kDivisionPort{PortRole::kDivision};
inline constexpr Port kLinkPort{PortRole::kLink};
inline constexpr Port kPhasePort{PortRole::kPhase};

template <std::size_t A, std::size_t B>
constexpr std::array<Port, A + B> joined(const std::array<Port, A>& first, const std::array<Port, B>& then) {
  std::array<Port, A + B> all{};
  for (std::size_t i = 0; i < A; ++i) all[i] = first[i];
  for (std::size_t i = 0; i < B; ++i) all[A + i] = then[i];
  return all;
}

// Each plug-in's ports in index order: a row's place is its port index, so
// the indices run from 0 without a gap, as LV2 wants. Hosts store them in
// sessions, so a row never moves or goes: a new port is a new row at the end
// of each plug-in that has it (a new parameter is then index 24 of the mono
// plug-in and 29 of the stereo one). tests/lv2/published_ports.txt holds the
// published rows, which the bundle's Turtle must keep.
//
// The ports both plug-ins published first, at the same indices (the stereo
// plug-in's audio ports here are its left channel's). Nothing joins this
// list: a plug-in's new ports join its own, as joined(kFirstPorts, ...) for
// the mono plug-in.
inline constexpr auto kFirstPorts = std::to_array<Port>({
    audioIn(0), audioOut(0),
    parameter(kDetectVol), parameter(kDetectRel), parameter(kLfoType), parameter(kLfoFreq), parameter(kFilter),
    parameter(kMinFreq), parameter(kMaxFreq), parameter(kCutoff), parameter(kResonance), parameter(kRedOn),
    parameter(kRed), parameter(kRedAmount), parameter(kEqOn), parameter(kEqFreq), parameter(kEqAmount),
    parameter(kIntOn), parameter(kInterpol), parameter(kMix),
    currentCutoff(0), kControlPort, kSyncPort, kDivisionPort});
inline constexpr auto kMonoPorts = kFirstPorts;
inline constexpr auto kStereoPorts =
    joined(kFirstPorts, std::to_array<Port>({audioIn(1), audioOut(1), currentCutoff(1), kLinkPort, kPhasePort}));

// One plug-in: its URI, its channels and its ports.
struct PortLayout {
  const char* uri;
  std::int32_t channels;
  std::span<const Port> ports;

  constexpr std::uint32_t size() const { return static_cast<std::uint32_t>(ports.size()); }
  // The port's index, or size() where this plug-in has no such port.
  constexpr std::uint32_t indexOf(Port port) const {
    std::uint32_t index = 0;
    while (index < size() && ports[index] != port) ++index;
    return index;
  }
  constexpr bool has(Port port) const { return indexOf(port) < size(); }
  constexpr std::uint32_t parameterPort(std::int32_t index) const { return indexOf(parameter(index)); }
};

inline constexpr PortLayout kMono{kPluginUri, 1, kMonoPorts};
inline constexpr PortLayout kStereo{kStereoPluginUri, 2, kStereoPorts};
inline constexpr PortLayout kLayouts[] = {kMono, kStereo};
constexpr const PortLayout& layoutFor(std::int32_t channels) { return channels == 2 ? kStereo : kMono; }
// The plug-in of that URI, or null.
constexpr const PortLayout* layoutOf(std::string_view uri) {
  for (const PortLayout& layout : kLayouts)
    if (uri == layout.uri) return &layout;
  return nullptr;
}
// Room for the ports of either plug-in.
constexpr std::uint32_t kMostPorts = std::max(kMono.size(), kStereo.size());

// Whether a plug-in may have the port: its channels' audio ports and Current
// Cutoffs, the parameters, the transport and sync, and the link where there
// are two channels.
constexpr bool belongsTo(const PortLayout& layout, Port port) {
  switch (port.role) {
    case PortRole::kAudioIn:
    case PortRole::kAudioOut:
    case PortRole::kCurrentCutoff:
      return port.of >= 0 && port.of < layout.channels;
    case PortRole::kParameter:
      return isParameterIndex(port.of);
    case PortRole::kControl:
    case PortRole::kSync:
    case PortRole::kDivision:
      return port.of == 0;
    case PortRole::kLink:
    case PortRole::kPhase:
      return port.of == 0 && layout.channels == 2;
  }
  return false;
}

// Every port a plug-in may have, each exactly once: a parameter without a
// port, or a port given twice, fails the build.
constexpr bool holdsEachPortOnce(const PortLayout& layout) {
  const std::uint32_t linkPorts = layout.channels == 2 ? 2 : 0;
  if (layout.size() != std::uint32_t(kNumParams + 3 * layout.channels + 3) + linkPorts) return false;
  for (std::uint32_t i = 0; i < layout.size(); ++i)
    if (!belongsTo(layout, layout.ports[i]) || layout.indexOf(layout.ports[i]) != i) return false;
  return true;
}
static_assert(holdsEachPortOnce(kMono), "the mono plug-in needs each of its ports once");
static_assert(holdsEachPortOnce(kStereo), "the stereo plug-in needs each of its ports once");

// The range every control port declares.
constexpr float kPortMinimum = 0;
constexpr float kPortMaximum = 1;

inline constexpr char kAudioInSymbol[] = "in";
inline constexpr char kAudioOutSymbol[] = "out";
inline constexpr char kCurrentCutoffSymbol[] = "current_cutoff";
inline constexpr char kCurrentCutoffName[] = "Current Cutoff";
inline constexpr char kControlSymbol[] = "control";
inline constexpr char kSyncSymbol[] = "sync";
inline constexpr char kDivisionSymbol[] = "division";
inline constexpr char kStereoAudioInSymbol[] = "in_l";
inline constexpr char kStereoAudioOutSymbol[] = "out_l";
inline constexpr char kAudioInRightSymbol[] = "in_r";
inline constexpr char kAudioOutRightSymbol[] = "out_r";
inline constexpr char kCurrentCutoffRightSymbol[] = "current_cutoff_r";
inline constexpr char kLinkSymbol[] = "link";
inline constexpr char kPhaseSymbol[] = "phase";

// A port's lv2:symbol in a plug-in: what hosts store its value under.
constexpr const char* symbolOf(const PortLayout& layout, Port port) {
  const bool left = port.of == 0, stereo = layout.channels == 2;
  switch (port.role) {
    case PortRole::kAudioIn: return !stereo ? kAudioInSymbol : left ? kStereoAudioInSymbol : kAudioInRightSymbol;
    case PortRole::kAudioOut: return !stereo ? kAudioOutSymbol : left ? kStereoAudioOutSymbol : kAudioOutRightSymbol;
    case PortRole::kParameter: return kParameters[port.of].symbol;
    case PortRole::kCurrentCutoff: return left ? kCurrentCutoffSymbol : kCurrentCutoffRightSymbol;
    case PortRole::kControl: return kControlSymbol;
    case PortRole::kSync: return kSyncSymbol;
    case PortRole::kDivision: return kDivisionSymbol;
    case PortRole::kLink: return kLinkSymbol;
    case PortRole::kPhase: return kPhaseSymbol;
  }
  return "";
}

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
