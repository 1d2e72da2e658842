// X11: a child window of the host's window (its id is the parent handle).
// The plug-in has no event loop here, so the frame's idle step drains the
// connection; the buffer is shown with XPutImage.
//
// The host owns the parent and may destroy it (and our window with it) at
// any time, and Xlib's default error handler ends the process on the error
// that follows. So every request runs in a session: the process's one
// connection locked, an error trap installed that takes the errors of this
// connection and hands any other to the handler that was there before, and
// everything sent synced before that handler is put back.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "gui/cdrawcontext.h"
#include "gui/cframe.h"
#include "gui/platform/window.h"

namespace {

class X11Window;

// One connection for every editor of the process: a server takes a limited
// number of clients. Open while any window uses it; guarded by the mutex.
std::mutex connectionMutex;
Display* sharedDisplay = nullptr;
int connectionUsers = 0;
std::vector<X11Window*> openWindows;

XErrorHandler handlerBeforeTrap = nullptr;
int trappedErrors = 0;

int trapError(Display* display, XErrorEvent* error) {
  if (display == sharedDisplay) {
    ++trappedErrors;
    return 0;
  }
  return handlerBeforeTrap ? handlerBeforeTrap(display, error) : 0;
}

class XSession {
 public:
  XSession() : lock(connectionMutex) {
    handlerBeforeTrap = XSetErrorHandler(trapError);
    errorsBefore = trappedErrors;
  }
  ~XSession() {
    if (sharedDisplay) sync();
    // Another thread may have set a handler of its own meanwhile; keep it.
    const XErrorHandler current = XSetErrorHandler(handlerBeforeTrap);
    if (current != trapError) XSetErrorHandler(current);
  }
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Opens the shared connection for its first user; false without a server.
  bool attach() {
    if (!sharedDisplay) sharedDisplay = XOpenDisplay(nullptr);
    if (!sharedDisplay) return false;
    ++connectionUsers;
    return true;
  }
  void detach() {
    if (--connectionUsers > 0) return;
    XCloseDisplay(sharedDisplay);
    sharedDisplay = nullptr;
  }
  Display* display() const { return sharedDisplay; }
  // Waits until the server has answered everything sent, so its errors
  // arrive inside the trap; true when none came in this session.
  bool sync() {
    if (XNextRequest(sharedDisplay) - 1 != LastKnownRequestProcessed(sharedDisplay)) XSync(sharedDisplay, False);
    return trappedErrors == errorsBefore;
  }

 private:
  std::lock_guard<std::mutex> lock;
  int errorsBefore = 0;
};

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
      return 0;
  }
}

// The server reports a wheel notch as a press of button 4 (up) or 5 (down).
float wheelNotches(unsigned int button) {
  if (button == Button4) return 1.0f;
  if (button == Button5) return -1.0f;
  return 0.0f;
}

CKeyEvent::Key keyOf(KeySym sym) {
  return arrowKeyOf(sym, KeySym{XK_Left}, KeySym{XK_Up}, KeySym{XK_Right}, KeySym{XK_Down});
}

class X11Window : public PlatformWindow {
 public:
  X11Window(CFrame& frame, const CPixelBuffer& buffer) : frame(frame), buffer(buffer) {}
  ~X11Window() override;
  bool create(Window parent);

  void pumpEvents() override;
  void present(const CRect& region) override;
  bool isSystemWindow() const override { return true; }
  void* nativeHandle() const override { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

 private:
  bool createWindow(XSession& session, Window parent);
  bool prepareImage(XSession& session);
  void followEdgeColour(Display* display, const CRect& presented);
  // Hands every queued event to the open window it names; in a session.
  static void distributeEvents(Display* display);
  void handle(XEvent& event);
  void handleButtonPress(const XButtonEvent& event);

  CFrame& frame;
  const CPixelBuffer& buffer;
  bool attached = false;
  Window window = 0;
  // Until the window is gone: destroyed with its parent, or unusable.
  std::atomic<bool> alive{false};
  GC gc = nullptr;
  XImage* image = nullptr;
  std::vector<std::uint32_t> converted;
  std::uint32_t background = 0;  // the window's, as the server holds it: black when made
  ChannelShift red{0}, green{0}, blue{0};
  std::vector<XEvent> inbox;  // filled in sessions, by any window's pump
};

bool X11Window::create(Window parent) {
  XSession session;
  if (!session.attach()) return false;
  attached = true;
  openWindows.push_back(this);
  return createWindow(session, parent) && prepareImage(session) && session.sync();
}

bool X11Window::createWindow(XSession& session, Window parent) {
  Display* display = session.display();
  window = XCreateSimpleWindow(display, parent, 0, 0, static_cast<unsigned>(buffer.width),
                               static_cast<unsigned>(buffer.height), 0, 0, 0);
  if (!window || !session.sync()) return false;  // no such parent: nothing was made
  alive = true;
  // StructureNotify brings DestroyNotify when the parent's end takes ours.
  XSelectInput(display, window,
               ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | KeyPressMask |
                   StructureNotifyMask);
  gc = XCreateGC(display, window, 0, nullptr);
  XMapWindow(display, window);
  return session.sync();
}

bool X11Window::prepareImage(XSession& session) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(session.display(), window, &attributes)) return false;
  Visual* visual = attributes.visual;
  if (visual->c_class != TrueColor || attributes.depth < 24) return false;
  red = ChannelShift(visual->red_mask);
  green = ChannelShift(visual->green_mask);
  blue = ChannelShift(visual->blue_mask);
  const auto width = static_cast<unsigned>(buffer.width);
  const auto height = static_cast<unsigned>(buffer.height);
  converted.assign(static_cast<std::size_t>(width) * height, 0);
  image = XCreateImage(session.display(), visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                       reinterpret_cast<char*>(converted.data()), width, height, 32, static_cast<int>(width * 4));
  return image && image->bits_per_pixel == 32;
}

X11Window::~X11Window() {
  XSession session;
  if (!attached) return;
  distributeEvents(session.display());  // a DestroyNotify may be waiting
  if (image) {
    image->data = nullptr;  // the vector owns the pixels
    XDestroyImage(image);
  }
  if (gc) XFreeGC(session.display(), gc);
  if (alive) XDestroyWindow(session.display(), window);
  session.sync();
  std::erase(openWindows, this);
  session.detach();
}

void X11Window::distributeEvents(Display* display) {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    for (X11Window* target : openWindows) {
      if (target->window != event.xany.window) continue;
      if (event.type == DestroyNotify) target->alive = false;
      target->inbox.push_back(event);
    }
  }
}

void X11Window::pumpEvents() {
  std::vector<XEvent> events;
  {
    XSession session;
    distributeEvents(session.display());
    events.swap(inbox);
  }
  for (XEvent& event : events) handle(event);
}

void X11Window::handle(XEvent& event) {
  switch (event.type) {
    case Expose:
      present(CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                    event.xexpose.y + event.xexpose.height));
      break;
    case ButtonPress:
      handleButtonPress(event.xbutton);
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

void X11Window::handleButtonPress(const XButtonEvent& event) {
  const CPoint where(event.x, event.y);
  if (long button = pressedButton(event.button))
    frame.onMouseDown(where, button | buttonsOf(event.state));
  else if (float notches = wheelNotches(event.button))
    frame.onWheel(where, notches, buttonsOf(event.state));
}

void X11Window::present(const CRect& region) {
  const CRect area = region.intersection(CRect(0, 0, buffer.width, buffer.height));
  if (area.isEmpty() || !alive) return;
  for (CCoord y = area.top; y < area.bottom; ++y) {
    for (CCoord x = area.left; x < area.right; ++x) {
      const std::uint32_t p = buffer.at(x, y);
      converted[static_cast<std::size_t>(y) * buffer.width + x] =
          red.place((p >> 16) & 0xFF) | green.place((p >> 8) & 0xFF) | blue.place(p & 0xFF);
    }
  }
  XSession session;
  if (!alive) return;
  XPutImage(session.display(), window, gc, image, area.left, area.top, area.left, area.top,
            static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
  followEdgeColour(session.display(), area);
  if (!session.sync()) alive = false;
}

// A host may stretch the window past the picture (one restoring a window size
// saved at another scale). The server fills what lies beyond with the window's
// background, so that takes the picture's own bottom-left colour, not black.
void X11Window::followEdgeColour(Display* display, const CRect& presented) {
  if (presented.left > 0 || presented.bottom < buffer.height) return;  // the corner was not converted now
  const std::uint32_t edge = converted[static_cast<std::size_t>(buffer.height - 1) * buffer.width];
  if (edge == background) return;
  background = edge;
  XSetWindowBackground(display, window, edge);
  XClearArea(display, window, static_cast<int>(buffer.width), 0, 0, 0, False);
  XClearArea(display, window, 0, static_cast<int>(buffer.height), 0, 0, False);
}

}  // namespace

std::unique_ptr<PlatformWindow> createSystemWindow(void* parentWindow, CFrame& frame, const CPixelBuffer& buffer) {
  auto window = std::make_unique<X11Window>(frame, buffer);
  if (!window->create(static_cast<Window>(reinterpret_cast<std::uintptr_t>(parentWindow)))) return nullptr;
  return window;
}
