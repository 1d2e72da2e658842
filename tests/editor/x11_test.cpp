// The Linux library's editor as a host shows it: a child of the host's X11
// window on a virtual X server started for the test. Its pixels equal the
// windowless rendering, and a click sent to it changes a parameter.
// Xlib's macros (None, Bool, True) must come after the test framework.
#include "host/plugin_library.h"
#include "tests/editor/system_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool executableOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// An Xvfb on a display number it picks itself, stopped with the object.
class VirtualXServer {
 public:
  bool start() {
    int ready[2];
    if (pipe(ready) != 0) return false;
    pid = fork();
    if (pid == 0) {
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) return false;
    display = ":" + number;
    return true;
  }
  ~VirtualXServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string display;

 private:
  pid_t pid = -1;
};

std::uint32_t rgbOf(XImage* image, int x, int y) {
  const unsigned long p = XGetPixel(image, x, y);
  auto channel = [p](unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<std::uint32_t>((p >> shift) & mask);
  };
  return (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
}

void sendClick(Display* display, Window window, int x, int y) {
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.same_screen = True;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
  }
  XSync(display, False);
}

TEST(EditorX11, ChildWindowShowsTheRenderingAndTakesClicks) {
  if (!executableOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb); X11 test skipped";
  VirtualXServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  setenv("DISPLAY", server.display.c_str(), 1);
  Display* display = XOpenDisplay(server.display.c_str());
  ASSERT_NE(display, nullptr);
  const Window hostWindow =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kEditorWidth, kEditorHeight, 0, 0, 0);
  XMapWindow(display, hostWindow);
  XSync(display, False);

  PluginLibrary library(MORVEL_PLUGIN_PATH);
  ASSERT_TRUE(library.isOpen()) << library.error();
  TestHost host;
  AEffect* effect = host.createEffect(library.entry());
  ASSERT_NE(effect, nullptr);
  EffectHandle handle(effect);
  setKnownValues(effect);
  ASSERT_EQ(handle.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow))), 1);
  for (int i = 0; i < 3; ++i) handle.dispatch(effEditIdle);

  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, hostWindow, &root, &parent, &children, &count);
  ASSERT_EQ(count, 1u) << "the editor made no child window";
  const Window editorWindow = children[0];
  XFree(children);

  const CPixelBuffer expected = headlessRendering();
  // The server draws the plug-in's requests in its own time.
  int differing = -1;
  for (int attempt = 0; attempt < 100 && differing != 0; ++attempt) {
    if (attempt) usleep(5000);
    XImage* image = XGetImage(display, editorWindow, 0, 0, kEditorWidth, kEditorHeight, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    differing = 0;
    for (int y = 0; y < kEditorHeight; ++y)
      for (int x = 0; x < kEditorWidth; ++x)
        if (rgbOf(image, x, y) != expected.at(x, y)) ++differing;
    XDestroyImage(image);
  }
  EXPECT_EQ(differing, 0);

  host.clearCalls();
  sendClick(display, editorWindow, kRedButtonX, kRedButtonY);
  // The server hands the events to the plug-in's connection in its own
  // time; idle as a host does until they have arrived.
  for (int i = 0; i < 500 && host.callsOf(audioMasterAutomate).empty(); ++i) {
    handle.dispatch(effEditIdle);
    usleep(2000);
  }
  EXPECT_EQ(handle.getParameter(kRedOn), 0.0f);
  const std::vector<HostCall> automated = host.callsOf(audioMasterAutomate);
  ASSERT_EQ(automated.size(), 1u);
  EXPECT_EQ(automated[0].index, kRedOn);

  handle.dispatch(effEditClose);
  XQueryTree(display, hostWindow, &root, &parent, &children, &count);
  if (children) XFree(children);
  EXPECT_EQ(count, 0u) << "close left the child window";
  handle.close();
  XDestroyWindow(display, hostWindow);
  XCloseDisplay(display);
}

}  // namespace
