// Win32: a child window of the host's HWND, its class registered on the
// plug-in's module. The host's message loop delivers the input; painting
// copies the frame's buffer with SetDIBitsToDevice.
#include <windows.h>

#include <cstdint>

#include "gui/cdrawcontext.h"
#include "gui/cframe.h"
#include "gui/platform/window.h"
#include "platform/module_instance.h"

namespace {

// Shows the frame's buffer in a child window and turns the window's messages into calls on the
// frame. Creation passes the object's address along, and the static procedure stores it with the
// window, so that later messages find their object and go on to its handler. Drawing takes two
// steps: present marks an area as outdated, and the WM_PAINT that follows copies the pixels. The
// window class is shared and counted by openWindows.
const char kClassName[] = "MorvelEditorFrame";
int openWindows = 0;

HINSTANCE instance() { return static_cast<HINSTANCE>(moduleInstance()); }

long modifiersOf(WPARAM keys) {
  long buttons = 0;
  if (keys & MK_LBUTTON) buttons |= kLButton;
  if (keys & MK_MBUTTON) buttons |= kMButton;
  if (keys & MK_RBUTTON) buttons |= kRButton;
  if (keys & MK_SHIFT) buttons |= kShift;
  if (keys & MK_CONTROL) buttons |= kControl;
  // The message's key flags have no bit for Alt, so its state is asked for; a negative result
  // means the key is down.
  if (GetKeyState(VK_MENU) < 0) buttons |= kAlt;
  return buttons;
}

// The halves are signed: during a captured drag the mouse may be left of or above the window, and
// 0xFFFB must become -5, not 65531.
CPoint pointOf(LPARAM position) {
  return CPoint(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
}

CKeyEvent::Key keyOf(WPARAM key) {
  // The template takes one type for all five codes, so the VK constants are made WPARAM like the
  // key.
  return arrowKeyOf(key, WPARAM{VK_LEFT}, WPARAM{VK_UP}, WPARAM{VK_RIGHT}, WPARAM{VK_DOWN});
}

class Win32Window : public PlatformWindow {
 public:
  Win32Window(CFrame& frame, const CPixelBuffer& buffer) : frame(frame), buffer(buffer) {}
  ~Win32Window() override;
  bool create(HWND parent);

  void pumpEvents() override {}
  void present(const CRect& region) override;
  bool isSystemWindow() const override { return true; }
  void* nativeHandle() const override { return hwnd; }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void paint();

  // Both are held by reference and must outlive the window.
  CFrame& frame;
  const CPixelBuffer& buffer;
  // Null before creation and again once the system has destroyed the window.
  HWND hwnd = nullptr;
};

bool registerClass() {
  if (openWindows++ > 0) return true;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = Win32Window::procedure;
  windowClass.hInstance = instance();
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassA(&windowClass)) return true;
  --openWindows;
  return false;
}

void unregisterClass() {
  if (--openWindows == 0) UnregisterClassA(kClassName, instance());
}

bool Win32Window::create(HWND parent) {
  if (!registerClass()) return false;
  // The last argument comes back in WM_NCCREATE as lpCreateParams, where the procedure picks it
  // up.
  hwnd = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, buffer.width,
                         buffer.height, parent, nullptr, instance(), this);
  return hwnd != nullptr;
}

Win32Window::~Win32Window() {
  if (hwnd) {
    // Cleared first, so the messages DestroyWindow sends get default handling and no longer reach
    // this half-destroyed object. The class can be unregistered only after its windows are gone.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  unregisterClass();
}

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE, or after the pointer was cleared, have no object and
  // get the default handling.
  if (!self || message == WM_NCCREATE) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Gone, perhaps with the host's window: its handle may name another later.
    self->hwnd = nullptr;
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  // Messages arrive while CreateWindowExA is still running, before create has stored its result,
  // and the handler already needs the handle.
  self->hwnd = window;
  return self->handle(message, wParam, lParam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the buffer covers everything
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Capture keeps moves and the button's release coming here when a drag leaves the window.
      SetCapture(hwnd);
      frame.onMouseDown(pointOf(lParam), modifiersOf(wParam));
      return 0;
    case WM_MOUSEMOVE:
      frame.onMouseMoved(pointOf(lParam), modifiersOf(wParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      ReleaseCapture();
      frame.onMouseUp(pointOf(lParam), modifiersOf(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      // The position is on the screen; a notch is WHEEL_DELTA, finer wheels send less.
      POINT where{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(hwnd, &where);
      // Converted before dividing, so that a fine wheel's 60 out of 120 gives 0.5 instead of 0.
      const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
      if (frame.onWheel(CPoint(where.x, where.y), notches, modifiersOf(GET_KEYSTATE_WPARAM(wParam)))) return 0;
      break;
    }
    case WM_KEYDOWN: {
      CKeyEvent key;
      key.key = keyOf(wParam);
      key.shift = GetKeyState(VK_SHIFT) < 0;
      // Keys other than the arrows, and arrows the frame does not use, go on to the default
      // handling.
      if (key.key != CKeyEvent::kOther && frame.onKeyDown(key)) return 0;
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void Win32Window::paint() {
  PAINTSTRUCT paintStruct;
  // BeginPaint also marks the area as up to date; without it the system would keep sending
  // WM_PAINT. It clips drawing to that area, though the whole buffer is offered.
  HDC dc = BeginPaint(hwnd, &paintStruct);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = buffer.width;
  info.bmiHeader.biHeight = -buffer.height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(buffer.width), static_cast<DWORD>(buffer.height), 0, 0, 0,
                    static_cast<UINT>(buffer.height), buffer.pixels.data(), &info, DIB_RGB_COLORS);
  EndPaint(hwnd, &paintStruct);
}

// Only marks the area; the copy waits for WM_PAINT, so several calls may end in one paint.
void Win32Window::present(const CRect& region) {
  if (!hwnd) return;  // a null window would invalidate every window
  RECT r{region.left, region.top, region.right, region.bottom};
  InvalidateRect(hwnd, &r, FALSE);
}

}  // namespace

std::unique_ptr<PlatformWindow> createSystemWindow(void* parentWindow, CFrame& frame, const CPixelBuffer& buffer) {
  auto window = std::make_unique<Win32Window>(frame, buffer);
  if (!window->create(static_cast<HWND>(parentWindow))) return nullptr;
  return window;
}
