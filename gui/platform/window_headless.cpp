// No window: the frame draws into its buffer and nothing shows it. Tests,
// screenshots and hosts without a window use it; the buffer can be saved.
#include "gui/cdrawcontext.h"
#include "gui/platform/window.h"

namespace {

// Discards every present and pumps nothing, so the frame's calls need no special case;
// nativeHandle keeps the base's null.
class HeadlessWindow : public PlatformWindow {
 public:
  void pumpEvents() override {}
  void present(const CRect&) override {}
  bool isSystemWindow() const override { return false; }
};

}  // namespace

std::unique_ptr<PlatformWindow> createHeadlessWindow() { return std::make_unique<HeadlessWindow>(); }
