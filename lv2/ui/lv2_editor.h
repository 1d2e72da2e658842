// The editor as an LV2 UI. It talks to the plug-in only through ports: port
// events move the controls and the value displays, the user's edits write
// the ports, and a drag is bracketed by the host's touch where it offers it.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>

#include "editor/autofiltereditor.h"

class Lv2Editor final : private EditorParameters {
 public:
  // scale 2 draws the panel at twice the resolution.
  Lv2Editor(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch, CCoord scale);

  // Opens the panel in a child of the host's X11 window.
  bool open(void* parentWindow) { return editor.open(parentWindow); }
  // The child window, for the host, and its size in the host's pixels.
  LV2UI_Widget widget() const;
  CCoord getWidth() const { return editor.getWindowWidth(); }
  CCoord getHeight() const { return editor.getWindowHeight(); }

  void portEvent(std::uint32_t port, float value);
  void idle() { editor.idle(); }

 private:
  float getParameter(std::int32_t index) override;
  void editParameter(std::int32_t index, float value) override;
  void beginEdit(std::int32_t index) override { touch(index, true); }
  void endEdit(std::int32_t index) override { touch(index, false); }
  void touch(std::int32_t index, bool grabbed);
  // Shows the value and keeps it as the port's, as the effect of the VST 2
  // build keeps what any side wrote.
  void show(std::int32_t index, float value);

  LV2UI_Write_Function write;
  LV2UI_Controller controller;
  const LV2UI_Touch* touchFeature;
  // The last value of each parameter's port; the Cutoff also takes the
  // value the plug-in reports on its Current Cutoff output.
  float values[kNumParams];
  AutoFilterEditor editor;
};
