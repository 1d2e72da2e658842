// The Windows DLL's editor as a host shows it: a child of the host's window,
// opened through the dispatcher. Wine's null graphics driver gives windows
// and painting with no display. Its pixels, copied out with BitBlt, equal the
// windowless rendering, posted mouse and wheel messages change parameters
// and reach the host, and the host's careless window orders end cleanly.
#include <windows.h>

#include <optional>

#include "host/plugin_library.h"
#include "tests/editor/system_window.h"
#include "tests/startup_guard.h"
#include "tests/windows/host_window.h"

namespace {

// The window's pixels as 0xRRGGBB, through BitBlt into a top-down DIB.
std::vector<std::uint32_t> capture(HWND window) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kEditorWidth;
  // The negative height puts row 0 first in memory, so the pixel at (x, y) is word y *
  // kEditorWidth + x, the index differingPixels uses.
  info.bmiHeader.biHeight = -kEditorHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC windowDc = GetDC(window);
  HDC memoryDc = CreateCompatibleDC(windowDc);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memoryDc, bitmap);
  std::vector<std::uint32_t> pixels;
  // A failed copy leaves the vector empty, which the caller tells from a picture by its size.
  if (BitBlt(memoryDc, 0, 0, kEditorWidth, kEditorHeight, windowDc, 0, 0, SRCCOPY)) {
    const auto* words = static_cast<const std::uint32_t*>(bits);
    // The top byte of a 32-bit BI_RGB pixel carries no colour and may hold anything, so it is
    // masked off before the comparison.
    for (int n = 0; n < kEditorWidth * kEditorHeight; ++n) pixels.push_back(words[n] & 0xffffffu);
  }
  // The bitmap has to be out of the device context before it is deleted, so the earlier object
  // goes back in first.
  SelectObject(memoryDc, previous);
  DeleteObject(bitmap);
  DeleteDC(memoryDc);
  ReleaseDC(window, windowDc);
  return pixels;
}

// Reads a full kEditorWidth by kEditorHeight picture from actual without checking its size, so the
// caller must assert the size first.
int differingPixels(const std::vector<std::uint32_t>& actual, const CPixelBuffer& expected) {
  int differing = 0;
  for (int y = 0; y < kEditorHeight; ++y)
    for (int x = 0; x < kEditorWidth; ++x)
      if (actual[std::size_t(y * kEditorWidth + x)] != expected.at(x, y)) ++differing;
  return differing;
}

TEST(EditorWin32, ChildWindowShowsTheRenderingAndTakesClicksAndTheWheel) {
  HWND hostWindow = createHostWindow(kEditorWidth, kEditorHeight);
  ASSERT_NE(hostWindow, nullptr);

  // Locals are destroyed in reverse order, so the handle and the host go before the library
  // object, even when an ASSERT returns early.
  PluginLibrary library(MORVEL_PLUGIN_PATH);
  ASSERT_TRUE(library.isOpen()) << library.error();
  StartupGuard guard(library);
  ASSERT_TRUE(guard.watching());
  TestHost host;
  AEffect* effect = host.createEffect(library.entry());
  ASSERT_NE(effect, nullptr);
  EffectHandle handle(effect);
  setKnownValues(effect);
  ASSERT_EQ(handle.dispatch(effEditOpen, 0, 0, hostWindow), 1);
  for (int i = 0; i < 3; ++i) {
    handle.dispatch(effEditIdle);
    dispatchPending();
  }

  HWND editorWindow = GetWindow(hostWindow, GW_CHILD);
  ASSERT_NE(editorWindow, nullptr) << "the editor made no child window";
  RECT client{};
  GetClientRect(editorWindow, &client);
  EXPECT_EQ(client.right, kEditorWidth);
  EXPECT_EQ(client.bottom, kEditorHeight);
  // Has a pending WM_PAINT handled now, before the pixels are copied.
  UpdateWindow(editorWindow);
  const std::vector<std::uint32_t> pixels = capture(editorWindow);
  ASSERT_EQ(pixels.size(), std::size_t(kEditorWidth * kEditorHeight)) << "BitBlt failed";
  EXPECT_EQ(differingPixels(pixels, headlessRendering()), 0);

  host.clearCalls();
  const LPARAM position = MAKELPARAM(kRedButtonX, kRedButtonY);
  // Button messages carry client coordinates, so the position goes in as it is, unlike the wheel's
  // below.
  PostMessageA(editorWindow, WM_LBUTTONDOWN, MK_LBUTTON, position);
  PostMessageA(editorWindow, WM_LBUTTONUP, 0, position);
  dispatchPending();
  handle.dispatch(effEditIdle);
  // setKnownValues left kRedOn at 1, so one toggle brings it to 0.
  EXPECT_EQ(handle.getParameter(kRedOn), 0.0f);
  const std::vector<HostCall> automated = host.callsOf(audioMasterAutomate);
  ASSERT_EQ(automated.size(), 1u);
  EXPECT_EQ(automated[0].index, kRedOn);

  for (const WheelCase& c : kWheelCases) {
    // Read afresh for each case because the edits add up: the second Mix case starts from where
    // the first left the knob.
    const float before = handle.getParameter(c.tag);
    host.clearCalls();
    POINT onScreen{c.x, c.y};
    // WM_MOUSEWHEEL carries screen coordinates, so the control's point is converted from the
    // editor's client area.
    ClientToScreen(editorWindow, &onScreen);
    // The low word holds the key flags and the high word the signed distance: one notch down is -1
    // * 120 = -120, kept as 0xFF88.
    PostMessageA(editorWindow, WM_MOUSEWHEEL, MAKEWPARAM(c.shift ? MK_SHIFT : 0, c.notches * WHEEL_DELTA),
                 MAKELPARAM(onScreen.x, onScreen.y));
    dispatchPending();
    handle.dispatch(effEditIdle);
    expectWheelEdit(host, c, before);
  }

  handle.dispatch(effEditClose);
  EXPECT_EQ(GetWindow(hostWindow, GW_CHILD), nullptr) << "close left the child window";
  handle.close();
  DestroyWindow(hostWindow);
}

TEST(EditorWin32, HostWindowOrdersEndCleanly) {
  PluginLibrary library(MORVEL_PLUGIN_PATH);
  ASSERT_TRUE(library.isOpen()) << library.error();
  StartupGuard guard(library);
  TestHost host;
  EffectHandle handle(host.createEffect(library.entry()));
  ASSERT_NE(handle.get(), nullptr);
  Win32HostWindows windows;
  // One effect goes through all the orders, so each starts from what the earlier ones left, and
  // openAgain runs after each before the next begins.
  for (const HostWindowOrder& order : kHostWindowOrders) {
    EXPECT_EQ(order.run(windows, handle), "") << order.name;
    EXPECT_EQ(openAgain(windows, handle), "") << order.name;
  }
  handle.close();
}

}  // namespace
