// Writes the editor as the effect opens it with its factory bank, on the
// first factory program, drawn without a window, to an image file (PNG for a
// .png name, else BMP); with --scale 2, the same panel with the same values
// drawn at twice the resolution, as the LV2 UI shows it on a HiDPI screen.
// Makes docs/editor.png and docs/editor-2x.png:
//   build/linux/tests/editor/morvel_editor_screenshot docs/editor.png
//   build/linux/tests/editor/morvel_editor_screenshot --scale 2 docs/editor-2x.png
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/autofiltereditor.h"
#include "gui/platform/headless.h"
#include "host/test_host.h"
#include "platform/platform.h"
#include "plugin/autofilter.h"
#include "plugin/entry.h"
#include "plugin/vst_editor.h"
#include "tests/editor/effect_values.h"

namespace {

bool writeScaledPanel(AEffect* effect, CCoord scale, const char* path) {
  EffectValues values(effect);
  AutoFilterEditor panel(values, scale);
  panel.open(nullptr);
  panel.idle();
  return writeImageFile(panel.getFrame()->getPixels(), path);
}

bool writeVstPanel(AEffect* effect, const char* path) {
  effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0);
  effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
  AutoFilterEditor* editor = &static_cast<VstEditor*>(static_cast<AudioEffect*>(effect->object)->getEditor())->panel();
  return writeImageFile(editor->getFrame()->getPixels(), path);
}

int usage(bool asked) {
  std::fprintf(asked ? stdout : stderr, "usage: morvel_editor_screenshot [--scale 1|2] OUTPUT.png|OUTPUT.bmp\n");
  return asked ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return usage(true);
  const bool scaled = argc == 4 && std::strcmp(argv[1], "--scale") == 0;
  if (argc != 2 && !scaled) return usage(false);
  const std::string scaleText = scaled ? argv[2] : "1";
  if (scaleText != "1" && scaleText != "2") return usage(false);
  const char* path = argv[argc - 1];
  // The picture shows what a user meets first: the factory bank's first
  // program. The bank lies beside the built plug-in, not beside this tool.
  replacePlatformServices({[](char* folder, std::size_t limit) {
                             std::snprintf(folder, limit, "%s", MORVEL_FACTORY_BANK_FOLDER);
                             return std::strlen(MORVEL_FACTORY_BANK_FOLDER) < limit;
                           },
                           kNativePlatformServices.alert});
  TestHost host;
  AEffect* effect = host.createEffect(createEffectInstance);
  if (!effect) {
    std::fprintf(stderr, "morvel_editor_screenshot: the effect could not be created\n");
    return 1;
  }
  const bool written = scaleText == "2" ? writeScaledPanel(effect, 2, path) : writeVstPanel(effect, path);
  EffectHandle(effect).close();
  if (!written) {
    std::fprintf(stderr, "morvel_editor_screenshot: cannot write %s\n", path);
    return 1;
  }
  return 0;
}
