// The LV2 UI in a real host: Debian's jalv (GTK, which embeds an X11 UI
// through suil's wrapper) on a virtual X server, with a JACK server that runs
// on its dummy driver. jalv prints the plug-in's control outputs, so a drag
// on the panel is seen to reach the plug-in, and the LFO's Cutoff, which jalv
// sends back to the UI, is seen to move the Cutoff slider.
#include "tests/lv2/vst_reference.h"
// Xlib's macros (None, Bool, True) must come after the test framework.
#include <functional>
#include <sstream>

#include "tests/lv2/child_process.h"
#include "tests/lv2/ui_host.h"
#include "tests/virtual_x_server.h"

namespace {

// The panel's leaf window: jalv's own windows of that size hold a child.
Window findPanel(Display* display, Window window) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, children[i], &a) && a.width == kEditorWidth && a.height == kLv2UiHeight &&
        childWindows(display, children[i]) == 0)
      found = children[i];
    else
      found = findPanel(display, children[i]);
  }
  if (children) XFree(children);
  return found;
}

// The values jalv printed for the port symbol, in order; a line still being
// written does not count.
std::vector<float> printed(const std::string& output, const std::string& symbol) {
  std::vector<float> values;
  std::istringstream lines(output.substr(0, output.rfind('\n') + 1));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(symbol + " = ", 0) == 0) values.push_back(std::strtof(line.c_str() + symbol.size() + 3, nullptr));
  return values;
}

bool waitFor(const std::function<bool()>& done, int milliseconds = 10000) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    if (done()) return true;
    usleep(20000);
  }
  return done();
}

std::vector<std::uint32_t> cutoffSliderPixels(Display* display, Window panel) {
  // The CUTOFF group's three tracks.
  const std::vector<std::uint32_t> all = windowPixels(display, panel, kEditorWidth, kLv2UiHeight);
  std::vector<std::uint32_t> region;
  for (int y = 110; y < 132; ++y)
    for (int x = 30; x < 254; ++x) region.push_back(all[std::size_t(y) * kEditorWidth + x]);
  return region;
}

TEST(Lv2UiInJalv, EmbedsThePanelSendsDragsToThePluginAndShowsTheCutoffOutput) {
  for (const char* program : {"Xvfb", "jackd", "jalv.gtk3"})
    if (!executableOnPath(program)) GTEST_SKIP() << program << " is not installed (Debian packages xvfb, jackd2, jalv)";
  VirtualXServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  Display* display = XOpenDisplay(server.display.c_str());
  ASSERT_NE(display, nullptr);
  // jalv's windows come and go while the test walks them (a jalv that is
  // started again takes its old ones along): a window gone between two
  // requests is no error here, where Xlib's default would end the test.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

  const std::string jackName = "morvel-test-" + std::to_string(getpid());
  ChildProcess jack;
  ASSERT_TRUE(jack.start({"jackd", "--no-realtime", "-n", jackName, "-d", "dummy", "-r", "48000", "-p", "256"}, {}));
  const std::string bundle = Lv2World::bundlePath();
  const std::vector<std::string> environment = {"DISPLAY=" + server.display, "JACK_DEFAULT_SERVER=" + jackName,
                                                "JACK_NO_START_SERVER=1",
                                                "LV2_PATH=" + bundle.substr(0, bundle.rfind('/'))};
  // The LFO stands still and Cutoff is 0.4 until the panel changes them.
  // Line-buffered, so each value reaches the pipe as jalv prints it.
  const std::vector<std::string> command = {"stdbuf",     "-oL", "jalv.gtk3",  "--print-controls",     "-c",
                                            "lfo_freq=0", "-c",  "cutoff=0.4", "urn:larkhollow:morvel"};
  // jalv gives up at once while the JACK server is still starting: it is
  // started again until its panel shows.
  ChildProcess jalv;
  Window panel = 0;
  ASSERT_TRUE(waitFor(
      [&] {
        if (!jalv.running()) {
          jalv.stop();
          jalv.start(command, environment);
        }
        return (panel = findPanel(display, DefaultRootWindow(display))) != 0;
      },
      30000))
      << "jalv shows no 620 x 219 panel: " << jalv.output() << "\njackd: " << jack.output();
  ASSERT_TRUE(waitFor([&] { return !printed(jalv.output(), "current_cutoff").empty(); }))
      << "the plug-in does not run: " << jalv.output();

  const Gesture cutoffDrag = {"drag on the Cutoff slider", kCutoff, 115, 120, 180, 120};
  VstReference reference(0.4f);
  reference.perform(cutoffDrag);
  const float dragged = reference.value(kCutoff);
  sendDrag(display, panel, cutoffDrag.fromX, cutoffDrag.fromY, cutoffDrag.toX, cutoffDrag.toY);
  EXPECT_TRUE(waitFor([&] {
    const std::vector<float> cutoffs = printed(jalv.output(), "current_cutoff");
    return !cutoffs.empty() && std::abs(cutoffs.back() - dragged) < 1e-6f;
  })) << "the plug-in never ran at the dragged Cutoff "
      << dragged << ": " << jalv.output();

  // Set the LFO going from the panel; jalv then sends the moving Cutoff to
  // the UI, and the Cutoff slider follows without a touch.
  sendDrag(display, panel, 50, 94, 200, 94);
  const std::vector<std::uint32_t> before = cutoffSliderPixels(display, panel);
  EXPECT_TRUE(waitFor([&] { return cutoffSliderPixels(display, panel) != before; }))
      << "the Cutoff slider does not follow the plug-in's output: " << jalv.output();

  EXPECT_EQ(jalv.stop(SIGTERM), 0) << "jalv did not end cleanly with the UI open: " << jalv.output();
  XCloseDisplay(display);
}

}  // namespace
