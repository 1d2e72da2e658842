// X11: a child window of the host's window (its id is the parent handle).
// The plug-in has no event loop here, so the frame's idle step drains the
// connection; the buffer is shown with XPutImage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdint>
#include <vector>

#include "gui/cdrawcontext.h"
#include "gui/cframe.h"
#include "gui/platform/window.h"

namespace {

// Where a channel of 0x00RRGGBB goes in the visual's pixel.
struct ChannelShift {
  explicit ChannelShift(unsigned long mask) {
    if (!mask) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++bits;
    }
  }
  std::uint32_t place(std::uint32_t channel) const {
    const std::uint32_t scaled = bits >= 8 ? channel << (bits - 8) : channel >> (8 - bits);
    return scaled << shift;
  }
  int shift = 0;
  int bits = 0;
};

long buttonsOf(unsigned int state) {
  long buttons = 0;
  if (state & Button1Mask) buttons |= kLButton;
  if (state & Button2Mask) buttons |= kMButton;
  if (state & Button3Mask) buttons |= kRButton;
  if (state & ShiftMask) buttons |= kShift;
  if (state & ControlMask) buttons |= kControl;
  if (state & Mod1Mask) buttons |= kAlt;
  return buttons;
}

long pressedButton(unsigned int button) {
  switch (button) {
    case Button1:
      return kLButton;
    case Button2:
      return kMButton;
    case Button3:
      return kRButton;
    default:
      return 0;  // wheel steps
  }
}

CKeyEvent::Key keyOf(KeySym sym) {
  switch (sym) {
    case XK_Left:
      return CKeyEvent::kLeft;
    case XK_Up:
      return CKeyEvent::kUp;
    case XK_Right:
      return CKeyEvent::kRight;
    case XK_Down:
      return CKeyEvent::kDown;
    default:
      return CKeyEvent::kOther;
  }
}

class X11Window : public PlatformWindow {
 public:
  X11Window(CFrame& frame, const CPixelBuffer& buffer) : frame(frame), buffer(buffer) {}
  ~X11Window() override;
  bool create(Window parent);

  void pumpEvents() override;
  void present(const CRect& region) override;
  bool isSystemWindow() const override { return true; }

 private:
  void handle(XEvent& event);

  CFrame& frame;
  const CPixelBuffer& buffer;
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  std::vector<std::uint32_t> converted;
  ChannelShift red{0}, green{0}, blue{0};
};

bool X11Window::create(Window parent) {
  display = XOpenDisplay(nullptr);
  if (!display) return false;
  const auto width = static_cast<unsigned>(buffer.width);
  const auto height = static_cast<unsigned>(buffer.height);
  window = XCreateSimpleWindow(display, parent, 0, 0, width, height, 0, 0, 0);
  XWindowAttributes attributes;
  if (!window || !XGetWindowAttributes(display, window, &attributes)) return false;
  Visual* visual = attributes.visual;
  if (visual->c_class != TrueColor || attributes.depth < 24) return false;
  red = ChannelShift(visual->red_mask);
  green = ChannelShift(visual->green_mask);
  blue = ChannelShift(visual->blue_mask);
  converted.assign(static_cast<std::size_t>(width) * height, 0);
  image = XCreateImage(display, visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                       reinterpret_cast<char*>(converted.data()), width, height, 32, static_cast<int>(width * 4));
  if (!image || image->bits_per_pixel != 32) return false;
  gc = XCreateGC(display, window, 0, nullptr);
  XSelectInput(display, window,
               ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | KeyPressMask);
  XMapWindow(display, window);
  XSync(display, False);
  return true;
}

X11Window::~X11Window() {
  if (!display) return;
  if (image) {
    image->data = nullptr;  // the vector owns the pixels
    XDestroyImage(image);
  }
  if (gc) XFreeGC(display, gc);
  if (window) XDestroyWindow(display, window);
  XCloseDisplay(display);
}

void X11Window::pumpEvents() {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.xany.window == window) handle(event);
  }
  XFlush(display);
}

void X11Window::handle(XEvent& event) {
  switch (event.type) {
    case Expose:
      present(CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                    event.xexpose.y + event.xexpose.height));
      break;
    case ButtonPress:
      if (long button = pressedButton(event.xbutton.button))
        frame.onMouseDown(CPoint(event.xbutton.x, event.xbutton.y), button | buttonsOf(event.xbutton.state));
      break;
    case MotionNotify:
      frame.onMouseMoved(CPoint(event.xmotion.x, event.xmotion.y), buttonsOf(event.xmotion.state));
      break;
    case ButtonRelease:
      if (pressedButton(event.xbutton.button))
        frame.onMouseUp(CPoint(event.xbutton.x, event.xbutton.y), buttonsOf(event.xbutton.state));
      break;
    case KeyPress: {
      CKeyEvent key;
      key.key = keyOf(XLookupKeysym(&event.xkey, 0));
      key.shift = (event.xkey.state & ShiftMask) != 0;
      if (key.key != CKeyEvent::kOther) frame.onKeyDown(key);
      break;
    }
    default:
      break;
  }
}

void X11Window::present(const CRect& region) {
  const CRect area = region.intersection(CRect(0, 0, buffer.width, buffer.height));
  if (area.isEmpty()) return;
  for (CCoord y = area.top; y < area.bottom; ++y) {
    for (CCoord x = area.left; x < area.right; ++x) {
      const std::uint32_t p = buffer.at(x, y);
      converted[static_cast<std::size_t>(y) * buffer.width + x] =
          red.place((p >> 16) & 0xFF) | green.place((p >> 8) & 0xFF) | blue.place(p & 0xFF);
    }
  }
  XPutImage(display, window, gc, image, area.left, area.top, area.left, area.top,
            static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
  XFlush(display);
}

}  // namespace

std::unique_ptr<PlatformWindow> createSystemWindow(void* parentWindow, CFrame& frame, const CPixelBuffer& buffer) {
  auto window = std::make_unique<X11Window>(frame, buffer);
  if (!window->create(static_cast<Window>(reinterpret_cast<std::uintptr_t>(parentWindow)))) return nullptr;
  return window;
}
