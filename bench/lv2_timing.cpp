// morvel-lv2-timing: the LV2 plug-ins' cost per frame, through lilv as a host
// runs them: the mono plug-in on one channel, the stereo one on two (linked,
// unlinked, synced), the mono one synced, both with triggers that fire, and
// LSP's stereo Surge Filter (Debian's lsp-plugins-lv2) as a peer in the same
// run, on the same noise at 48 kHz.
// Repetitions are interleaved and the table shows their medians. It
// measures and asserts nothing.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kRate = 48000;
constexpr std::uint32_t kFrames = 1 << 16;  // per timed run
constexpr int kRepetitions = 15;
constexpr char kUsage[] =
    "usage: morvel-lv2-timing [BUNDLE]\n"
    "\n"
    "Times the LV2 plug-ins of BUNDLE (this build's morvel.lv2 unless given) and\n"
    "LSP's stereo Surge Filter, where installed, in ns per frame at blocks of 32\n"
    "and 512 frames.\n";

class UridMap {
 public:
  LV2_URID_Map* map() { return &feature; }

 private:
  static LV2_URID idOf(LV2_URID_Map_Handle handle, const char* uri) {
    auto& uris = static_cast<UridMap*>(handle)->uris;
    for (std::size_t i = 0; i < uris.size(); ++i)
      if (uris[i] == uri) return LV2_URID(i + 1);
    uris.emplace_back(uri);
    return LV2_URID(uris.size());
  }
  std::vector<std::string> uris;
  LV2_URID_Map feature{this, idOf};
};

struct Subject {
  const char* name;
  const char* uri;
  std::vector<std::pair<const char*, float>> controls;  // by symbol, beside the defaults
  bool transport = false;  // a rolling transport's position in every block
};

// One instance with every port connected: audio in and out in their order,
// controls at their defaults, atom inputs an empty sequence (or the host's
// position), atom outputs room to write.
class Instance {
 public:
  Instance(LilvWorld* world, const LilvPlugin* plugin, UridMap& urids, const Subject& subject, std::uint32_t block)
      : subject(subject), urids(urids) {
    const LV2_Feature mapFeature{LV2_URID__map, urids.map()};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    instance = lilv_plugin_instantiate(plugin, kRate, features);
    if (!instance) return;
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    controls.assign(ports, 0);
    atoms.assign(ports, {});
    events.assign(ports, {});
    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
    for (std::uint32_t p = 0; p < ports; ++p) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
      const bool isInput = lilv_port_is_a(plugin, port, input);
      if (lilv_port_is_a(plugin, port, audio)) {
        auto& buffers = isInput ? inputs : outputs;
        buffers.emplace_back(block);
        lilv_instance_connect_port(instance, p, buffers.back().data());
      } else if (lilv_port_is_a(plugin, port, control)) {
        LilvNode* value = nullptr;
        lilv_port_get_range(plugin, port, &value, nullptr, nullptr);
        controls[p] = value ? lilv_node_as_float(value) : 0;
        lilv_node_free(value);
        const char* symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        for (const auto& [name, v] : subject.controls)
          if (std::strcmp(name, symbol) == 0) controls[p] = v;
        lilv_instance_connect_port(instance, p, &controls[p]);
      } else if (lilv_port_is_a(plugin, port, atom)) {
        atoms[p].resize(8192 / 8);
        (isInput ? atomInputs : atomOutputs).push_back(p);
        lilv_instance_connect_port(instance, p, atoms[p].data());
      } else {
        lilv_instance_connect_port(instance, p, nullptr);
      }
    }
    for (LilvNode* node : {audio, control, input, atom}) lilv_node_free(node);
    // A host maps its URIs once, not in every cycle.
    lv2_atom_forge_init(&forge, urids.map());
    LV2_URID_Map* map = urids.map();
    const auto id = [&](const char* uri) { return map->map(map->handle, uri); };
    time = {id(LV2_TIME__Position), id(LV2_TIME__beatsPerMinute), id(LV2_TIME__speed), id(LV2_TIME__beat)};
    lilv_instance_activate(instance);
  }
  ~Instance() {
    if (!instance) return;
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool loaded() const { return instance != nullptr; }
  std::size_t channels() const { return inputs.size(); }
  std::vector<std::vector<float>>& inputBuffers() { return inputs; }

  // The events of the next `blocks` blocks, written before they are timed:
  // what the host spends on them is not the plug-in's cost.
  void writeBlocks(std::uint32_t count, std::uint32_t blocks) {
    for (std::uint32_t p : atomInputs) {
      events[p].assign(std::size_t(blocks) * kEventWords, 0);
      double at = beat;
      for (std::uint32_t b = 0; b < blocks; ++b, at += count * (120.0 / 60 / kRate)) writeEvents(p, b, at);
    }
    beat += blocks * count * (120.0 / 60 / kRate);
  }

  // Block b of those written, its events connected as a host does.
  void run(std::uint32_t b, std::uint32_t count) {
    for (std::uint32_t p : atomInputs) lilv_instance_connect_port(instance, p, events[p].data() + b * kEventWords);
    for (std::uint32_t p : atomOutputs) {
      auto* sequence = reinterpret_cast<LV2_Atom*>(atoms[p].data());
      sequence->size = std::uint32_t(atoms[p].size() * 8 - sizeof(LV2_Atom));
    }
    lilv_instance_run(instance, count);
  }

 private:
  static constexpr std::size_t kEventWords = 256 / 8;  // one block's events, 8-byte aligned

  void writeEvents(std::uint32_t port, std::uint32_t b, double beatAt) {
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(events[port].data() + b * kEventWords),
                              kEventWords * 8);
    LV2_Atom_Forge_Frame sequence, object;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    if (subject.transport) {
      lv2_atom_forge_frame_time(&forge, 0);
      lv2_atom_forge_object(&forge, &object, 0, time.position);
      lv2_atom_forge_key(&forge, time.beatsPerMinute);
      lv2_atom_forge_float(&forge, 120);
      lv2_atom_forge_key(&forge, time.speed);
      lv2_atom_forge_float(&forge, 1);
      lv2_atom_forge_key(&forge, time.beat);
      lv2_atom_forge_double(&forge, beatAt);
      lv2_atom_forge_pop(&forge, &object);
    }
    lv2_atom_forge_pop(&forge, &sequence);
  }

  const Subject& subject;
  UridMap& urids;
  LV2_Atom_Forge forge{};
  struct TimeUrids {
    LV2_URID position, beatsPerMinute, speed, beat;
  } time{};
  LilvInstance* instance = nullptr;
  std::vector<float> controls;
  std::vector<std::vector<std::uint64_t>> atoms;  // 8-byte aligned
  std::vector<std::vector<std::uint64_t>> events;  // each atom input's, block after block
  std::vector<std::uint32_t> atomInputs, atomOutputs;
  std::vector<std::vector<float>> inputs, outputs;
  double beat = 0;
};

// Uniform noise in -0.5..0.5 from a fixed seed, the same for every subject.
void fillNoise(std::vector<float>& samples, std::uint32_t& state) {
  for (float& s : samples) {
    state = state * 1664525u + 1013904223u;
    s = float(state >> 8) / float(1u << 24) - 0.5f;
  }
}

double nanosecondsPerFrame(Instance& instance, std::uint32_t block) {
  std::uint32_t seed = 12345;
  for (auto& channel : instance.inputBuffers()) fillNoise(channel, seed);
  const std::uint32_t blocks = kFrames / block;
  instance.writeBlocks(block, blocks);
  const auto start = std::chrono::steady_clock::now();
  for (std::uint32_t b = 0; b < blocks; ++b) instance.run(b, block);
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / kFrames;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
    std::fputs(kUsage, argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 2;
  }
  const std::string bundle = argc == 2 ? argv[1] : MORVEL_LV2_BUNDLE_PATH;
  LilvWorld* world = lilv_world_new();
  lilv_world_load_all(world);  // the installed peer
  LilvNode* bundleUri = lilv_new_file_uri(world, nullptr, (bundle + "/").c_str());
  lilv_world_load_bundle(world, bundleUri);
  lilv_node_free(bundleUri);

  // The program the effect opens with sweeps a sine; the trigger's Detect-Vol
  // at 1 leaves it to run. The peer's defaults filter and follow the level.
  const std::vector<std::pair<const char*, float>> sweep = {{"detect_vol", 1}, {"lfo_freq", 0.25f}};
  auto with = [&](std::vector<std::pair<const char*, float>> extra) {
    extra.insert(extra.begin(), sweep.begin(), sweep.end());
    return extra;
  };
  const Subject subjects[] = {
      {"morvel mono", "urn:larkhollow:morvel", sweep},
      {"morvel stereo, linked", "urn:larkhollow:morvel-stereo", with({{"link", 1}})},
      {"morvel stereo, unlinked", "urn:larkhollow:morvel-stereo", with({{"link", 0}})},
      {"morvel stereo, linked, phase 90", "urn:larkhollow:morvel-stereo", with({{"link", 1}, {"phase", 90}})},
      {"morvel stereo, synced, rolling", "urn:larkhollow:morvel-stereo", with({{"sync", 1}}), true},
      {"LSP Surge Filter Stereo", "http://lsp-plug.in/plugins/lv2/surge_filter_stereo", {}},
      {"morvel mono, synced, rolling", "urn:larkhollow:morvel", with({{"sync", 1}}), true},
      // Detect-Vol 0.3 fires on the noise's peaks: an unlinked pair's two
      // triggers fire apart, and each channel sweeps on its own.
      {"morvel mono, firing", "urn:larkhollow:morvel", with({{"detect_vol", 0.3f}, {"detect_rel", 0.05f}})},
      {"morvel stereo, unlinked, firing", "urn:larkhollow:morvel-stereo",
       with({{"link", 0}, {"detect_vol", 0.3f}, {"detect_rel", 0.05f}})},
  };
  UridMap urids;
  std::printf("%-34s %6s %12s %14s %14s\n", "plug-in", "block", "ns/frame", "ns/channel", "x mono");
  for (const std::uint32_t block : {32u, 512u}) {
    std::vector<std::unique_ptr<Instance>> instances;
    for (const Subject& subject : subjects) {
      LilvNode* uri = lilv_new_uri(world, subject.uri);
      const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
      lilv_node_free(uri);
      instances.push_back(plugin ? std::make_unique<Instance>(world, plugin, urids, subject, block) : nullptr);
    }
    std::vector<std::vector<double>> times(instances.size());
    for (int r = 0; r < kRepetitions; ++r)
      for (std::size_t i = 0; i < instances.size(); ++i)
        if (instances[i] && instances[i]->loaded()) times[i].push_back(nanosecondsPerFrame(*instances[i], block));
    const double monoPerChannel = times[0].empty() ? 0 : median(times[0]);
    for (std::size_t i = 0; i < instances.size(); ++i) {
      if (times[i].empty()) {
        std::printf("%-34s %6u %12s   (not installed or not loaded)\n", subjects[i].name, block, "-");
        continue;
      }
      const double perFrame = median(times[i]);
      const double perChannel = perFrame / double(instances[i]->channels());
      std::printf("%-34s %6u %12.2f %14.2f %14.2f\n", subjects[i].name, block, perFrame, perChannel,
                  perFrame / monoPerChannel);
    }
  }
  lilv_world_free(world);
  return 0;
}
