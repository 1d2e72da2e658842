// The LV2 UI's glue in this process, without a window: how the ports beyond
// the parameters map onto the strip's controls, whatever value a host sends
// (generic hosts send any value in a port's range, not just its steps).
#include <cmath>
#include <cstdint>
#include <vector>

#include "lv2/ports.h"
#include "lv2/ui/lv2_editor.h"
#include "tests/editor/editor_fixture.h"

namespace {

struct Written {
  std::uint32_t port;
  float value;
};

void recordWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
  if (format == 0 && size == sizeof(float))
    static_cast<std::vector<Written>*>(controller)->push_back({port, *static_cast<const float*>(buffer)});
}

struct Glue {
  explicit Glue(bool stereo) : editor(recordWrite, &writes, nullptr, 1, stereo ? lv2port::kStereo : lv2port::kMono) {
    editor.open(nullptr);
  }
  CView* stripView(int view) { return editor.panel().getFrame()->getView(kViewCount + view); }
  CControl* strip(int view) { return static_cast<CControl*>(stripView(view)); }
  std::vector<Written> writes;
  Lv2Editor editor;
};

TEST(Lv2UiGlue, EachPortBeyondTheParametersShowsAsItsControlReadsIt) {
  const float nan = std::nanf("");
  const struct {
    lv2port::Port port;
    float portValue;
    int view;
    float control;
  } cases[] = {
      // A switch is on above one half, as the plug-in reads it.
      {lv2port::kSyncPort, 1.0f, kSyncButtonView, 1.0f},
      {lv2port::kSyncPort, 0.6f, kSyncButtonView, 1.0f},
      {lv2port::kSyncPort, 0.4f, kSyncButtonView, 0.0f},
      {lv2port::kLinkPort, 0.0f, kLinkButtonView, 0.0f},
      // Each scale point picks its cell; other values the nearest by ratio,
      // and below the shortest (NaN too) the shortest, as the plug-in has it.
      {lv2port::kDivisionPort, 16.0f, kDivisionView, 0.0f},
      {lv2port::kDivisionPort, 1.0f, kDivisionView, 5.0f / 13},
      {lv2port::kDivisionPort, 0.6667f, kDivisionView, 7.0f / 13},
      {lv2port::kDivisionPort, 0.3333f, kDivisionView, 10.0f / 13},
      {lv2port::kDivisionPort, 0.125f, kDivisionView, 1.0f},
      {lv2port::kDivisionPort, 0.7f, kDivisionView, 7.0f / 13},
      {lv2port::kDivisionPort, 0.73f, kDivisionView, 6.0f / 13},
      {lv2port::kDivisionPort, 100.0f, kDivisionView, 0.0f},
      {lv2port::kDivisionPort, 0.0f, kDivisionView, 1.0f},
      {lv2port::kDivisionPort, nan, kDivisionView, 1.0f},
      // Degrees over the port's 0..180.
      {lv2port::kPhasePort, 90.0f, kPhaseKnobView, 0.5f},
      {lv2port::kPhasePort, 180.0f, kPhaseKnobView, 1.0f},
      {lv2port::kPhasePort, 400.0f, kPhaseKnobView, 1.0f},
      {lv2port::kPhasePort, -5.0f, kPhaseKnobView, 0.0f},
      {lv2port::kPhasePort, nan, kPhaseKnobView, 0.0f},
  };
  Glue glue(true);
  for (const auto& c : cases) {
    glue.editor.portEvent(lv2port::kStereo.indexOf(c.port), c.portValue);
    EXPECT_EQ(glue.strip(c.view)->getValue(), c.control)
        << lv2port::symbolOf(lv2port::kStereo, c.port) << " at " << c.portValue;
  }
}

// Until the host's first events the strip shows the ports' defaults.
TEST(Lv2UiGlue, TheMonoPluginsStripHasNoLinkOrPhaseAndOpensAtThePortsDefaults) {
  Glue mono(false), stereo(true);
  EXPECT_EQ(mono.editor.panel().getFrame()->getNbViews(), kViewCount + kStereoPicture);
  EXPECT_EQ(stereo.editor.panel().getFrame()->getNbViews(), kViewCount + kStripViews);
  EXPECT_EQ(stereo.strip(kSyncButtonView)->getValue(), 0.0f);
  EXPECT_EQ(stereo.strip(kDivisionView)->getValue(), 5.0f / 13);  // 1/4
  EXPECT_EQ(stereo.strip(kLinkButtonView)->getValue(), 1.0f);
  EXPECT_EQ(stereo.strip(kPhaseKnobView)->getValue(), 0.0f);
  mono.editor.idle();
  const std::vector<std::uint32_t> before = mono.editor.panel().getFrame()->getPixels().pixels;
  // The stereo plug-in's Link and Phase indices, which the mono one lacks.
  mono.editor.portEvent(lv2port::kStereo.indexOf(lv2port::kLinkPort), 0.0f);
  mono.editor.portEvent(lv2port::kStereo.indexOf(lv2port::kPhasePort), 90.0f);
  mono.editor.idle();
  EXPECT_EQ(mono.editor.panel().getFrame()->getPixels().pixels, before);
}

// Division dims while Sync is off and Phase while Link is off, as the host's
// port events turn them, the switch read as the plug-in reads it.
TEST(Lv2UiGlue, SyncAndLinkPortEventsDimAndRestoreDivisionAndPhase) {
  const struct {
    lv2port::Port port;
    float portValue;
    bool divisionDimmed;
    bool phaseDimmed;
  } cases[] = {
      {lv2port::kSyncPort, 1.0f, false, false}, {lv2port::kSyncPort, 0.4f, true, false},
      {lv2port::kSyncPort, 0.6f, false, false}, {lv2port::kLinkPort, 0.0f, false, true},
      {lv2port::kSyncPort, 0.0f, true, true},   {lv2port::kLinkPort, 1.0f, true, false},
  };
  Glue glue(true);
  // At the ports' defaults: Sync off, Link on.
  EXPECT_TRUE(glue.stripView(kDivisionView)->isDimmed());
  EXPECT_FALSE(glue.stripView(kPhaseKnobView)->isDimmed());
  for (const auto& c : cases) {
    glue.editor.portEvent(lv2port::kStereo.indexOf(c.port), c.portValue);
    SCOPED_TRACE(testing::Message() << lv2port::symbolOf(lv2port::kStereo, c.port) << " at " << c.portValue);
    for (int view : {kDivisionDimmedView, kDivisionView})
      EXPECT_EQ(glue.stripView(view)->isDimmed(), c.divisionDimmed) << "view " << view;
    for (int view : {kStereoPicture, kPhaseKnobView, kPhaseDisplayView})
      EXPECT_EQ(glue.stripView(view)->isDimmed(), c.phaseDimmed) << "view " << view;
    EXPECT_FALSE(glue.stripView(kSyncButtonView)->isDimmed() || glue.stripView(kLinkButtonView)->isDimmed());
  }
}

// Every cell writes its scale point's value exactly as the Turtle has it.
TEST(Lv2UiGlue, EachDivisionCellWritesItsScalePoint) {
  Glue glue(true);
  CFrame* frame = glue.editor.panel().getFrame();
  for (long i = 0; i < kDivisionSteps; ++i) {
    const CCoord x = kDivisionRow.left + static_cast<CCoord>(i) * 31 + 15;
    frame->onMouseDown(CPoint(x, 192), kLButton);
    frame->onMouseUp(CPoint(x, 192), 0);
  }
  frame->onMouseDown(CPoint(kDivisionRow.left + 5 * 31 + 15, 192), kLButton);  // back to 1/4
  frame->onMouseUp(CPoint(kDivisionRow.left + 5 * 31 + 15, 192), 0);
  std::vector<float> written;
  for (const Written& w : glue.writes) {
    EXPECT_EQ(w.port, lv2port::kStereo.indexOf(lv2port::kDivisionPort));
    written.push_back(w.value);
  }
  std::vector<float> expected;
  for (const lv2port::Division& d : lv2port::kDivisions) expected.push_back(d.portValue);
  expected.push_back(lv2port::kDefaultDivision);
  EXPECT_EQ(written, expected);
}

}  // namespace
