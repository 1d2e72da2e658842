// morvel-render: hear the effect. Renders an audio file, or a built-in demo,
// through the plug-in library as a host would.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/render/effect_rack.h"
#include "tools/render/listing.h"
#include "tools/render/options.h"
#include "tools/render/pending_output.h"
#include "tools/render/plugin_path.h"
#include "tools/render/render.h"

namespace {

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "morvel-render: %s\n", message.c_str());
  return status;
}

// Needs no audio, so one channel at the demo's default rate is enough. configure runs before the
// listing, so --program and --set show in the printed values.
int list(const RenderOptions& options, const std::string& pluginPath) {
  EffectRack rack(pluginPath, 1);
  rack.prepare(kDefaultDemoRate, options.blockSize);
  configure(rack, options);
  printListing(rack, stdout);
  return 0;
}

int run(const RenderOptions& options) {
  const std::string pluginPath = options.plugin.empty() ? defaultPluginPath() : options.plugin;
  if (options.list) return list(options, pluginPath);
  const std::string written = render(options, pluginPath);
  std::printf("morvel-render: wrote %s\n", std::filesystem::absolute(written).string().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before anything can create a temporary file, so the handlers are in place by the time
  // there is one to remove.
  installSignalCleanup();
  try {
    const RenderOptions options = parseOptions(argc, argv);
    // Answered before run, so help needs no plug-in library.
    if (options.help) {
      std::fputs(usageText(), stdout);
      return 0;
    }
    return run(options);
  } catch (const UsageError& error) {
    // UsageError derives from std::runtime_error, so this handler has to stand before the
    // std::exception one; otherwise a bad command line would exit with 1 instead of 2.
    return fail(std::string(error.what()) + " (see --help)", 2);
  } catch (const std::exception& error) {
    return fail(error.what(), 1);
  }
}
