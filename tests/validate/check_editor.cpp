// The editor as hosts treat it: open and close in odd orders without a
// window, then with a real window that the host destroys first, idles after,
// or never had (see host_windows.h).
#include <string>

#include "checks.h"
#include "host_windows.h"
#include "instance.h"

namespace {

// effEditOpen twice without a close, idle, close twice, idle after close;
// the rectangle must stay the editor's size throughout.
void editorTwice(Instance& instance, CheckReport& report) {
  if (!instance.hasEditor()) return report.fail("the effect announces no editor");
  const EffectHandle& effect = instance.effect();
  const auto expectRect = [&](const char* when) {
    ERect* rect = nullptr;
    effect.dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect || rect->right - rect->left != kEditorWidth || rect->bottom - rect->top != kEditorHeight)
      report.fail(std::string("effEditGetRect ") + when + " gave no rectangle of the editor's size");
  };
  expectRect("before effEditOpen");
  for (int round = 0; round < 3; ++round) {
    if (effect.dispatch(effEditOpen, 0, 0, nullptr) != 1) report.fail("effEditOpen without a parent window failed");
    if (effect.dispatch(effEditOpen, 0, 0, nullptr) != 1) report.fail("a second effEditOpen failed");
    expectRect("with the editor open twice");
    for (int i = 0; i < 5; ++i) effect.dispatch(effEditIdle);
    effect.dispatch(effEditKeyDown, 0, VKEY_RIGHT, nullptr, 0);
    effect.dispatch(effEditClose);
    effect.dispatch(effEditClose);
    effect.dispatch(effEditIdle);
    expectRect("after effEditClose");
    report.add("editor open/close rounds");
  }
}

}  // namespace

void checkEditor(const Context& context, CheckReport& report) {
  {
    Instance instance(context.entry);
    if (!instance.ok()) return report.fail("the entry point gave no effect");
    instance.start(44100, 512);
    editorTwice(instance, report);
  }
  checkHostWindowOrders(context, report);
}
