// The editor as an LV2 UI, in a small suil host on a virtual X server: the
// host finds it through the bundle, embeds it in its window, and the panel
// shows and edits the ports exactly as the VST 2 editor shows and edits the
// effect's parameters.
#include "tests/lv2/vst_reference.h"

#include <cstring>
#include <functional>

// Xlib's macros (None, Bool, True) must come after the test framework.

#include "tests/lv2/ui_host.h"
#include "tests/virtual_x_server.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

class Lv2Ui : public ::testing::Test {
 protected:
  static constexpr float kReportedCutoff = 0.3f;

  void SetUp() override {
    if (!executableOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    ASSERT_TRUE(server.start()) << "Xvfb did not start";
    setenv("DISPLAY", server.display.c_str(), 1);
    display = XOpenDisplay(server.display.c_str());
    ASSERT_NE(display, nullptr);
    hostWindow = createHostWindow(display, kEditorWidth, kLv2UiHeight);
    ASSERT_NE(world.plugin(), nullptr) << "the bundle describes no plug-in " << lv2port::kPluginUri;
    ui = std::make_unique<Lv2UiHost>(world, display, hostWindow);
  }
  void TearDown() override {
    ui.reset();
    if (display) {
      XDestroyWindow(display, hostWindow);
      XCloseDisplay(display);
    }
  }

  // The port events a host sends after instantiating the UI: every control
  // port, then the Cutoff output the engine reports.
  void sendKnownPortValues(const lv2port::PortLayout& layout = lv2port::kMono) {
    for (std::int32_t i = 0; i < kNumParams; ++i) ui->portEvent(layout.parameterPort(i), knownValue(i));
    ui->portEvent(layout.indexOf(lv2port::currentCutoff(0)), kReportedCutoff);
  }

  // Idles as a host does until the condition holds; the server hands events
  // and draws requests in its own time.
  bool idleUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
      ui->idle();
      if (done()) return true;
      usleep(2000);
    }
    return false;
  }
  bool showsPixels(const Pixels& expected) {
    return idleUntil([&] { return windowPixels(display, ui->widget(), kEditorWidth, kLv2UiHeight) == expected; });
  }

  // The VST 2 editor's pixels as the reference shows them, with the plug-in's
  // strip below, at the ports' defaults.
  static Pixels withStripOf(VstReference& reference, const char* plugin) {
    Pixels expected = reference.lv2Pixels(kReportedCutoff, 1, std::strcmp(plugin, lv2port::kStereoPluginUri) == 0);
    const Pixels vst = reference.pixels();
    std::copy(vst.begin(), vst.begin() + kStripTop * kEditorWidth, expected.begin());
    return expected;
  }

  VirtualXServer server;
  Display* display = nullptr;
  Window hostWindow = 0;
  Lv2World world;
  std::unique_ptr<Lv2UiHost> ui;
};

TEST_F(Lv2Ui, TheBundleOffersAnX11UiThatIsEmbeddedInTheHostsWindow) {
  EXPECT_EQ(ui->uiUri(), "urn:larkhollow:morvel#ui");
  EXPECT_EQ(ui->binaryPath(), Lv2World::bundlePath() + "/morvel_ui.so");
  EXPECT_EQ(ui->embedQuality(), 1u) << "suil should load an X11 UI into an X11 host as it is";

  EXPECT_FALSE(ui->open(false)) << "without the host's window there is nothing to embed in";
  ASSERT_TRUE(ui->open());
  EXPECT_EQ(childWindows(display, hostWindow), 1u);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, ui->widget(), &root, &parent, &children, &count);
  if (children) XFree(children);
  EXPECT_EQ(parent, hostWindow) << "the widget the UI returns is the child it made";
  EXPECT_EQ(ui->requestedWidth, kEditorWidth);
  EXPECT_EQ(ui->requestedHeight, kLv2UiHeight);
}

// The stereo plug-in names the same UI, which finds its ports by the stereo
// plug-in's layout.
TEST_F(Lv2Ui, PortEventsMoveTheControlsAndDisplaysAsParameterChangesMoveTheVstEditor) {
  for (const char* plugin : {lv2port::kPluginUri, lv2port::kStereoPluginUri}) {
    SCOPED_TRACE(plugin);
    ASSERT_TRUE(ui->open(true, 0, plugin));
    sendKnownPortValues(*lv2port::layoutOf(plugin));
    VstReference reference(kReportedCutoff);
    EXPECT_TRUE(showsPixels(withStripOf(reference, plugin)));
  }
}

TEST_F(Lv2Ui, EditsWriteTheirPortBetweenTouchesAndShowAsInTheVstEditor) {
  const Gesture gestures[] = {
      {"drag on the Detect-Rel slider", kDetectRel, 115, 67, 160, 67},
      {"drag on the Mix knob", kMix, 555, 131, 555, 120},
      {"click on the Red Off/On button", kRedOn, kRedButtonX, kRedButtonY, kRedButtonX, kRedButtonY},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.what);
    ASSERT_TRUE(ui->open());
    sendKnownPortValues();
    ui->idle();
    ui->writes.clear();
    ui->touches.clear();
    sendDrag(display, ui->widget(), g.fromX, g.fromY, g.toX, g.toY);
    const std::uint32_t port = lv2port::kMono.parameterPort(g.parameter);
    ASSERT_TRUE(idleUntil([&] { return ui->touches.size() == 2; })) << "the gesture did not end";
    EXPECT_TRUE(ui->touches[0].port == port && ui->touches[0].grabbed);
    EXPECT_TRUE(ui->touches[1].port == port && !ui->touches[1].grabbed);
    ASSERT_FALSE(ui->writes.empty());
    for (const PortWrite& write : ui->writes) EXPECT_EQ(write.port, port);

    VstReference reference(kReportedCutoff);
    reference.perform(g);
    EXPECT_EQ(ui->writes.back().value, reference.value(g.parameter));
    EXPECT_NE(ui->writes.back().value, knownValue(g.parameter)) << "the gesture changed nothing";
    EXPECT_TRUE(showsPixels(withStripOf(reference, lv2port::kPluginUri)));
  }
}

// Hosts send the ports beyond the parameters as well: the strip below the
// panel shows Sync and Division, and on the stereo plug-in Link and Phase,
// Division dimmed while Sync is off and Phase while Link is off, each
// shown again as its switch turns on.
TEST_F(Lv2Ui, TheStripBelowThePanelShowsThePortsBeyondTheParameters) {
  for (const char* plugin : {lv2port::kPluginUri, lv2port::kStereoPluginUri}) {
    SCOPED_TRACE(plugin);
    ASSERT_TRUE(ui->open(true, 0, plugin));
    const lv2port::PortLayout& layout = *lv2port::layoutOf(plugin);
    sendKnownPortValues(layout);
    ui->portEvent(layout.indexOf(lv2port::kDivisionPort), 0.3333f);  // 1/8T
    ui->portEvent(lv2port::kStereo.indexOf(lv2port::kPhasePort), 90.0f);
    for (const float on : {1.0f, 0.0f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << "Sync " << on << ", Link " << 1 - on);
      ui->portEvent(layout.indexOf(lv2port::kSyncPort), on);
      ui->portEvent(lv2port::kStereo.indexOf(lv2port::kLinkPort), 1 - on);  // the mono plug-in has none
      VstReference reference(kReportedCutoff);
      EXPECT_TRUE(showsPixels(reference.lv2Pixels(kReportedCutoff, 1,
                                                  std::strcmp(plugin, lv2port::kStereoPluginUri) == 0, {},
                                                  {{kSyncExtra, on},
                                                   {kDivisionExtra, 10.0f / 13},
                                                   {kLinkExtra, 1 - on},
                                                   {kPhaseExtra, 0.5f}})));
    }
  }
}

TEST_F(Lv2Ui, EditsOnTheStripWriteTheirPortsInThePortsOwnTerms) {
  const auto stereoPort = [](lv2port::Port port) { return lv2port::kStereo.indexOf(port); };
  const CCoord cell = kDivisionRow.left + 10 * 31 + 15;  // 1/8T
  const struct {
    const char* what;
    std::uint32_t port;
    int fromX, fromY, toX, toY;
    float written;
  } gestures[] = {
      {"click on Sync", stereoPort(lv2port::kSyncPort), 16, 175, 16, 175, 1.0f},
      {"click on the 1/8T cell", stereoPort(lv2port::kDivisionPort), cell, 192, cell, 192, 0.3333f},
      {"click on Link", stereoPort(lv2port::kLinkPort), 468, 175, 468, 175, 0.0f},
      {"drag up on the Phase knob", stereoPort(lv2port::kPhasePort), 589, 186, 589, 136, 45.0f},
  };
  for (const auto& g : gestures) {
    SCOPED_TRACE(g.what);
    ASSERT_TRUE(ui->open(true, 0, lv2port::kStereoPluginUri));
    sendKnownPortValues(lv2port::kStereo);
    ui->idle();
    ui->writes.clear();
    ui->touches.clear();
    sendDrag(display, ui->widget(), g.fromX, g.fromY, g.toX, g.toY);
    ASSERT_TRUE(idleUntil([&] { return ui->touches.size() == 2; })) << "the gesture did not end";
    EXPECT_TRUE(ui->touches[0].port == g.port && ui->touches[0].grabbed);
    EXPECT_TRUE(ui->touches[1].port == g.port && !ui->touches[1].grabbed);
    ASSERT_FALSE(ui->writes.empty());
    EXPECT_EQ(ui->writes.back().port, g.port);
    EXPECT_EQ(ui->writes.back().value, g.written);
  }
}

// A host on a HiDPI screen says so through ui:scaleFactor; the panel picks
// the artwork drawn at 1x or 2x, and takes input in the pixels it shows.
TEST_F(Lv2Ui, AHostsScaleFactorPicksThePanelDrawnAtThatResolution) {
  const struct {
    float factor;
    int scale;
  } cases[] = {{0, 1}, {1.0f, 1}, {1.25f, 1}, {1.5f, 2}, {2.0f, 2}, {3.0f, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    ASSERT_TRUE(ui->open(true, c.factor));
    EXPECT_EQ(ui->requestedWidth, kEditorWidth * c.scale);
    EXPECT_EQ(ui->requestedHeight, kLv2UiHeight * c.scale);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, ui->widget(), &attributes));
    EXPECT_EQ(attributes.width, kEditorWidth * c.scale);
    EXPECT_EQ(attributes.height, kLv2UiHeight * c.scale);
  }
}

TEST_F(Lv2Ui, AtTwiceTheScaleADragOfTwiceTheDistanceEditsAsTheVstEditorsDrag) {
  XResizeWindow(display, hostWindow, 2 * kEditorWidth, 2 * kLv2UiHeight);
  XSync(display, False);
  const Gesture g = {"drag on the Detect-Rel slider", kDetectRel, 115, 67, 160, 67};
  ASSERT_TRUE(ui->open(true, 2.0f));
  sendKnownPortValues();
  VstReference reference(kReportedCutoff);
  const Pixels expected = reference.lv2Pixels(kReportedCutoff, 2);
  EXPECT_TRUE(idleUntil([&] {
    return windowPixels(display, ui->widget(), 2 * kEditorWidth, 2 * kLv2UiHeight) == expected;
  }));
  ui->writes.clear();
  sendDrag(display, ui->widget(), 2 * g.fromX, 2 * g.fromY, 2 * g.toX, 2 * g.toY);
  ASSERT_TRUE(idleUntil([&] { return ui->touches.size() == 2; })) << "the gesture did not end";
  ASSERT_FALSE(ui->writes.empty());
  reference.perform(g);
  EXPECT_EQ(ui->writes.back().port, lv2port::kMono.parameterPort(kDetectRel));
  EXPECT_EQ(ui->writes.back().value, reference.value(kDetectRel));
  EXPECT_TRUE(idleUntil([&] {
    return windowPixels(display, ui->widget(), 2 * kEditorWidth, 2 * kLv2UiHeight) ==
           reference.lv2Pixels(kReportedCutoff, 2, false, {kDetectRel});
  }));
}

TEST_F(Lv2Ui, ClosingAndReopeningLeavesNothingBehind) {
  const int descriptorsBefore = openFileDescriptors();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(ui->open());
    sendKnownPortValues();
    ui->idle();
    EXPECT_EQ(childWindows(display, hostWindow), 1u);
    ui->close();
    XSync(display, False);
    EXPECT_EQ(childWindows(display, hostWindow), 0u) << "the UI's window outlived it";
    EXPECT_EQ(openFileDescriptors(), descriptorsBefore) << "the UI kept its X connection or a file open";
  }
  ASSERT_TRUE(ui->open());
  sendKnownPortValues();
  VstReference reference(kReportedCutoff);
  EXPECT_TRUE(showsPixels(withStripOf(reference, lv2port::kPluginUri))) << "a reopened UI shows the ports' values";
}

}  // namespace
