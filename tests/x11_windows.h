// What the X11 tests do as a host or a user would: make the host's window,
// look at its children and pixels, send a drag or a click through the
// server, and count the process's open files. Xlib's macros (None, Bool,
// True) clash with the test framework: include this after it.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>

#include <cstdint>
#include <vector>

// A mapped top-level window of the host's, as the editor's parent.
inline Window createHostWindow(Display* display, unsigned width, unsigned height) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

inline std::vector<Window> childrenOf(Display* display, Window window) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, window, &root, &parent, &children, &count);
  std::vector<Window> result(children, children + count);
  if (children) XFree(children);
  return result;
}

inline unsigned childWindows(Display* display, Window window) {
  return static_cast<unsigned>(childrenOf(display, window).size());
}

// The window's pixels as 0x00RRGGBB, row by row; empty when it has none.
inline std::vector<std::uint32_t> windowPixels(Display* display, Window window, int width, int height) {
  std::vector<std::uint32_t> pixels;
  XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return pixels;
  auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<std::uint32_t>((pixel >> shift) & mask);
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      pixels.push_back((channel(p, image->red_mask) << 16) | (channel(p, image->green_mask) << 8) |
                       channel(p, image->blue_mask));
    }
  XDestroyImage(image);
  return pixels;
}

// A left-button drag from one point to another through the X server, as a
// user's would arrive; a press and release at the same point is a click.
inline void sendDrag(Display* display, Window window, int fromX, int fromY, int toX, int toY) {
  struct Step {
    int type;
    long mask;
    int x, y;
    unsigned state;
  };
  const Step steps[] = {{ButtonPress, ButtonPressMask, fromX, fromY, 0},
                        {MotionNotify, ButtonMotionMask, toX, toY, Button1Mask},
                        {ButtonRelease, ButtonReleaseMask, toX, toY, Button1Mask}};
  for (const Step& step : steps) {
    if (step.type == MotionNotify && fromX == toX && fromY == toY) continue;
    XEvent event{};
    event.type = step.type;
    event.xany.display = display;
    event.xany.window = window;
    if (step.type == MotionNotify) {
      event.xmotion.x = step.x;
      event.xmotion.y = step.y;
      event.xmotion.state = step.state;
      event.xmotion.same_screen = True;
    } else {
      event.xbutton.x = step.x;
      event.xbutton.y = step.y;
      event.xbutton.button = Button1;
      event.xbutton.state = step.state;
      event.xbutton.same_screen = True;
    }
    XSendEvent(display, window, True, step.mask, &event);
  }
  XSync(display, False);
}

inline void sendClick(Display* display, Window window, int x, int y) { sendDrag(display, window, x, y, x, y); }

inline int openFileDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}
