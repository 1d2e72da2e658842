// Writes the golden files: every scenario rendered by the reference model in
// accumulating mode, one file per scenario, into the folder given.
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/engine/golden/scenarios.h"
#include "tests/engine/reference/model_target.h"

namespace {

// The return value becomes the exit code: 0 when help was asked for, 2 for wrong arguments. A file
// that cannot be written gives 1.
int usage(FILE* to) {
  std::fprintf(to,
               "usage: morvel-golden-gen FOLDER\n"
               "Renders every golden scenario with the reference model and writes FOLDER/<scenario>.txt.\n"
               "The committed files are regenerated with:\n  %s\n",
               goldenRegenerateCommand().c_str());
  return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return usage(stdout);
  if (argc != 2) return usage(stderr);
  const std::string folder = argv[1];
  for (const Scenario& scenario : goldenScenarios()) {
    // A new model for each scenario, so no state carries over and the order of scenarios does not
    // matter.
    ModelTarget model;
    const Rendering rendering = renderScenario(scenario, model, false);
    const std::string path = folder + "/" + scenario.name + ".txt";
    // Binary mode keeps line ends as they are, so Windows writes the same bytes.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
      std::fprintf(stderr, "morvel-golden-gen: cannot write %s\n", path.c_str());
      return 1;
    }
    const std::string text = goldenFileText(scenario, rendering.output0);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first so that the file is closed even after a short write; it can also report
    // an error that buffering had held back.
    if (std::fclose(file) != 0 || !written) {
      std::fprintf(stderr, "morvel-golden-gen: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %d samples\n", path.c_str(), scenario.length);
  }
  return 0;
}
