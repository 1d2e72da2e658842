// Writes the editor as the effect opens it with its factory bank, on the
// first factory program, drawn without a window, to an image file (PNG for a
// .png name, else BMP); with --lv2, the same panel with the same values as
// the LV2 UI shows it for the stereo plug-in, its strip below at the ports'
// defaults, at 1x or (--scale 2) at twice the resolution, for HiDPI screens.
// Makes docs/editor.png, docs/lv2-ui.png and docs/lv2-ui-2x.png:
//   build/linux/tests/editor/morvel_editor_screenshot docs/editor.png
//   build/linux/tests/editor/morvel_editor_screenshot --lv2 docs/lv2-ui.png
//   build/linux/tests/editor/morvel_editor_screenshot --lv2 --scale 2 docs/lv2-ui-2x.png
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

bool writeLv2Panel(AEffect* effect, CCoord scale, const char* path) {
  ExtendedValues values(effect, true);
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
  std::fprintf(asked ? stdout : stderr, "usage: morvel_editor_screenshot [--lv2 [--scale 1|2]] OUTPUT.png|OUTPUT.bmp\n");
  return asked ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return usage(true);
  const bool lv2 = argc >= 3 && std::strcmp(argv[1], "--lv2") == 0;
  const bool scaled = lv2 && argc == 5 && std::strcmp(argv[2], "--scale") == 0;
  if (argc != 2 && !(lv2 && argc == 3) && !scaled) return usage(false);
  const std::string scaleText = scaled ? argv[3] : "1";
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
  const bool written = lv2 ? writeLv2Panel(effect, scaleText == "2" ? 2 : 1, path) : writeVstPanel(effect, path);
  EffectHandle(effect).close();
  if (!written) {
    std::fprintf(stderr, "morvel_editor_screenshot: cannot write %s\n", path);
    return 1;
  }
  return 0;
}
