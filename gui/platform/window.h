// What a window system gives the kit: a child window that shows the frame's
// buffer and feeds its input to the frame. One implementation file each.
#pragma once

#include <memory>

#include "gui/types.h"

class CFrame;
struct CPixelBuffer;

class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;
  // Hands pending input to the frame; the plug-in has no event loop of its
  // own on some systems, so the frame's idle step asks.
  virtual void pumpEvents() = 0;
  // The buffer changed inside region; show it.
  virtual void present(const CRect& region) = 0;
  virtual bool isSystemWindow() const = 0;
  // The window system's handle of the child window (an X11 Window id, an
  // HWND), for a host that must know it; null without a window.
  virtual void* nativeHandle() const { return nullptr; }
};

// A child of parentWindow showing buffer, or null if the window system
// refuses.
std::unique_ptr<PlatformWindow> createSystemWindow(void* parentWindow, CFrame& frame, const CPixelBuffer& buffer);

// No window at all: the buffer is only drawn.
std::unique_ptr<PlatformWindow> createHeadlessWindow();

// The kit's key for a window system's key code: the four arrows, given in
// the system's own codes, or none of them.
template <typename Code>
CKeyEvent::Key arrowKeyOf(Code code, Code left, Code up, Code right, Code down) {
  if (code == left) return CKeyEvent::kLeft;
  if (code == up) return CKeyEvent::kUp;
  if (code == right) return CKeyEvent::kRight;
  if (code == down) return CKeyEvent::kDown;
  return CKeyEvent::kOther;
}
