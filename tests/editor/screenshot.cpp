// Writes the editor as the effect opens it with its factory bank, on the
// first factory program, drawn without a window, to an image file (PNG for a
// .png name, else BMP). Makes docs/editor.png:
//   build/linux/tests/editor/morvel_editor_screenshot docs/editor.png
#include <cstdio>
#include <cstring>

#include "editor/autofiltereditor.h"
#include "gui/platform/headless.h"
#include "host/test_host.h"
#include "platform/platform.h"
#include "plugin/autofilter.h"
#include "plugin/entry.h"
#include "plugin/vst_editor.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(argc == 2 ? stdout : stderr, "usage: morvel_editor_screenshot OUTPUT.png|OUTPUT.bmp\n");
    return argc == 2 ? 0 : 2;
  }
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
  effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0);
  effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
  AutoFilterEditor* editor = &static_cast<VstEditor*>(static_cast<AudioEffect*>(effect->object)->getEditor())->panel();
  const bool written = writeImageFile(editor->getFrame()->getPixels(), argv[1]);
  EffectHandle(effect).close();
  if (!written) {
    std::fprintf(stderr, "morvel_editor_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
