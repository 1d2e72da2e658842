// The Linux library's editor as a host shows it: a child of the host's X11
// window on a virtual X server started for the test. Its pixels equal the
// windowless rendering, clicks and the wheel sent to it change parameters,
// and no way of treating the host's window badly takes the host down.
// Xlib's macros (None, Bool, True) must come after the test framework.
#include "host/plugin_library.h"
#include "tests/editor/system_window.h"
#include "tests/virtual_x_server.h"
#include "tests/x11_host_orders.h"
#include "tests/x11_windows.h"

#include <string>
#include <vector>

namespace {

void* asParent(Window window) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

Window createHostWindow(Display* display) { return createHostWindow(display, kEditorWidth, kEditorHeight); }

// The editor's window, the only child of the host's.
Window editorWindowOf(Display* display, Window hostWindow) {
  const std::vector<Window> children = childrenOf(display, hostWindow);
  return children.size() == 1 ? children[0] : 0;
}

#define START_X_SERVER(server, ...)                                                                          \
  if (!executableOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb); X11 test skipped"; \
  VirtualXServer server;                                                                                     \
  ASSERT_TRUE(server.start(__VA_ARGS__)) << "Xvfb did not start";                                            \
  setenv("DISPLAY", server.display.c_str(), 1)

// The editor open in a host's window on a server of the test's own, with
// known parameter values.
class EditorOnHostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!executableOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb); X11 test skipped";
    ASSERT_TRUE(server.start()) << "Xvfb did not start";
    setenv("DISPLAY", server.display.c_str(), 1);
    display = XOpenDisplay(server.display.c_str());
    ASSERT_NE(display, nullptr);
    hostWindow = createHostWindow(display);
    ASSERT_TRUE(library.isOpen()) << library.error();
    handle = EffectHandle(host.createEffect(library.entry()));
    ASSERT_NE(handle.get(), nullptr);
    setKnownValues(handle.get());
    ASSERT_EQ(handle.dispatch(effEditOpen, 0, 0, asParent(hostWindow)), 1);
    for (int i = 0; i < 3; ++i) handle.dispatch(effEditIdle);
    editorWindow = editorWindowOf(display, hostWindow);
    ASSERT_NE(editorWindow, 0u) << "the editor made no child window";
  }

  void TearDown() override {
    if (handle.get()) {
      if (editorWindowOf(display, hostWindow)) handle.dispatch(effEditClose);
      handle.close();
    }
    if (display) {
      XDestroyWindow(display, hostWindow);
      XCloseDisplay(display);
    }
  }

  // The server hands the events to the plug-in's connection in its own
  // time; idle as a host does until the host has heard the call.
  void idleUntilTheHostHears(VstInt32 opcode) {
    for (int i = 0; i < 5000 && host.callsOf(opcode).empty(); ++i) {
      handle.dispatch(effEditIdle);
      usleep(2000);
    }
  }

  VirtualXServer server;  // the last to go
  Display* display = nullptr;
  Window hostWindow = 0, editorWindow = 0;
  PluginLibrary library{MORVEL_PLUGIN_PATH};
  TestHost host;
  EffectHandle handle{nullptr};
};

TEST_F(EditorOnHostWindow, ShowsTheRenderingAndTakesClicks) {
  const CPixelBuffer expected = headlessRendering();
  // The server draws the plug-in's requests in its own time.
  int differing = -1;
  for (int attempt = 0; attempt < 2000 && differing != 0; ++attempt) {
    if (attempt) usleep(5000);
    const std::vector<std::uint32_t> pixels = windowPixels(display, editorWindow, kEditorWidth, kEditorHeight);
    ASSERT_FALSE(pixels.empty());
    differing = 0;
    for (int y = 0; y < kEditorHeight; ++y)
      for (int x = 0; x < kEditorWidth; ++x)
        if (pixels[std::size_t(y) * kEditorWidth + x] != expected.at(x, y)) ++differing;
  }
  EXPECT_EQ(differing, 0);

  host.clearCalls();
  sendClick(display, editorWindow, kRedButtonX, kRedButtonY);
  idleUntilTheHostHears(audioMasterAutomate);
  EXPECT_EQ(handle.getParameter(kRedOn), 0.0f);
  const std::vector<HostCall> automated = host.callsOf(audioMasterAutomate);
  ASSERT_EQ(automated.size(), 1u);
  EXPECT_EQ(automated[0].index, kRedOn);

  handle.dispatch(effEditClose);
  EXPECT_EQ(editorWindowOf(display, hostWindow), 0u) << "close left the child window";
}

// A host that stretches the window past the panel (as one does restoring a
// size saved at another scale) shows the panel's edge colour there, not black.
TEST_F(EditorOnHostWindow, AreaBeyondThePanelTakesThePanelsEdgeColour) {
  const CPixelBuffer expected = headlessRendering();
  const std::uint32_t edge = expected.at(0, kEditorHeight - 1);
  ASSERT_NE(edge, 0u) << "the panel's corner is black: the test could not tell";
  const int width = kEditorWidth + 40, height = kEditorHeight + 30;
  XResizeWindow(display, hostWindow, unsigned(width), unsigned(height));
  XResizeWindow(display, editorWindow, unsigned(width), unsigned(height));
  XSync(display, False);
  std::vector<std::uint32_t> pixels;
  for (int attempt = 0; attempt < 2000; ++attempt) {
    handle.dispatch(effEditIdle);
    pixels = windowPixels(display, editorWindow, width, height);
    ASSERT_FALSE(pixels.empty());
    if (pixels[std::size_t(height - 1) * width + width - 1] == edge) break;
    usleep(5000);
  }
  EXPECT_EQ(pixels[std::size_t(height / 2) * width + width - 5], edge) << "right of the panel";
  EXPECT_EQ(pixels[std::size_t(height - 5) * width + width / 2], edge) << "below the panel";
  EXPECT_EQ(pixels[std::size_t(height - 1) * width + width - 1], edge) << "the far corner";
  EXPECT_EQ(pixels[std::size_t(10) * width + 10], expected.at(10, 10)) << "the panel itself";
}

// Each order in a host process of its own, which must live on with its own
// X error handler in place and working.
TEST(EditorX11, HostSurvivesWhateverItDoesToItsWindow) {
  START_X_SERVER(server);
  PluginLibrary library(MORVEL_PLUGIN_PATH);
  ASSERT_TRUE(library.isOpen()) << library.error();
  for (const HostWindowOrder& order : kHostWindowOrders)
    EXPECT_EQ(runX11HostOrder(order, library.entry(), server.display), "") << order.name;
}

// Wheel notches as the server reports them: buttons 4 (up) and 5 (down).
void sendWheel(Display* display, Window window, CPoint where, unsigned button, unsigned state) {
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.x = where.h;
    event.xbutton.y = where.v;
    event.xbutton.button = button;
    event.xbutton.state = state;
    event.xbutton.same_screen = True;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
  }
  XSync(display, False);
}

TEST_F(EditorOnHostWindow, WheelNotchMovesTheControlUnderThePointerAsAUserEdit) {
  for (const WheelCase& c : kWheelCases) {
    const float before = handle.getParameter(c.tag);
    host.clearCalls();
    sendWheel(display, editorWindow, CPoint(c.x, c.y), c.notches > 0 ? Button4 : Button5, c.shift ? ShiftMask : 0);
    idleUntilTheHostHears(audioMasterEndEdit);
    expectWheelEdit(host, c, before);
  }
}

// The server takes a limited number of clients: the editors of one process
// share one connection, so many more open than the limit allows.
TEST(EditorX11, MoreEditorsOpenThanTheServerTakesClients) {
  START_X_SERVER(server, {"-maxclients", "64"});
  Display* display = XOpenDisplay(server.display.c_str());
  ASSERT_NE(display, nullptr);
  PluginLibrary library(MORVEL_PLUGIN_PATH);
  ASSERT_TRUE(library.isOpen()) << library.error();
  constexpr int kEditors = 72;
  TestHost host;
  std::vector<EffectHandle> effects;
  std::vector<Window> hostWindows;
  int shown = 0;
  for (int i = 0; i < kEditors; ++i) {
    effects.emplace_back(host.createEffect(library.entry()));
    ASSERT_NE(effects.back().get(), nullptr);
    hostWindows.push_back(createHostWindow(display));
    if (effects.back().dispatch(effEditOpen, 0, 0, asParent(hostWindows.back())) == 1 &&
        editorWindowOf(display, hostWindows.back()))
      ++shown;
  }
  EXPECT_EQ(shown, kEditors);
  for (EffectHandle& effect : effects) {
    effect.dispatch(effEditIdle);
    effect.dispatch(effEditClose);
    effect.close();
  }
  XCloseDisplay(display);
}

}  // namespace
