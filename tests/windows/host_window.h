// The host's side of a window on Windows: a top-level window of its own for
// the editor to live in, the message loop between idle calls, and the host
// window orders over them.
#pragma once

#include <windows.h>

#include "tests/host_window_orders.h"

inline LRESULT CALLBACK hostWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Shown, with a client area of width x height.
inline HWND createHostWindow(int width, int height) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = hostWindowProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "MorvelTestHost";
  RegisterClassA(&windowClass);  // fails harmlessly from the second window on
  RECT frame{0, 0, width, height};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowExA(0, "MorvelTestHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  UpdateWindow(window);
  return window;
}

// What a host's message loop does between its idle calls.
inline void dispatchPending() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

class Win32HostWindows : public HostWindows {
 public:
  void* create() override { return createHostWindow(620, 177); }
  void destroy(void* window) override {
    DestroyWindow(static_cast<HWND>(window));
    dispatchPending();
  }
  void pump() override { dispatchPending(); }
  bool hasChild(void* window) override { return GetWindow(static_cast<HWND>(window), GW_CHILD) != nullptr; }
};
