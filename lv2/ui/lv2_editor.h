// The editor as an LV2 UI. It talks to the plug-in only through ports: port
// events move the controls and the value displays, the user's edits write
// the ports, and a drag is bracketed by the host's touch where it offers it.
// Below the panel a strip shows the ports beyond the parameters: Sync and
// Division, and on the stereo plug-in Link and Phase.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>

#include "editor/autofiltereditor.h"
#include "lv2/ports.h"

class Lv2Editor final : private EditorParameters {
 public:
  // scale 2 draws the panel at twice the resolution; the layout is the
  // plug-in's whose ports it shows and writes (the stereo one's adds Link
  // and Phase).
  Lv2Editor(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch, CCoord scale,
            const lv2port::PortLayout& layout);

  // Opens the panel in a child of the host's X11 window.
  bool open(void* parentWindow) { return editor.open(parentWindow); }
  // The child window, for the host, and its size in the host's pixels.
  LV2UI_Widget widget() const;
  CCoord getWidth() const { return editor.getWindowWidth(); }
  CCoord getHeight() const { return editor.getWindowHeight(); }

  void portEvent(std::uint32_t index, float value);
  void idle() { editor.idle(); }
  AutoFilterEditor& panel() { return editor; }

 private:
  float getParameter(std::int32_t index) override;
  void editParameter(std::int32_t index, float value) override;
  void beginEdit(std::int32_t index) override { touch(index, true); }
  void endEdit(std::int32_t index) override { touch(index, false); }
  bool hasExtra(PanelExtra extra) override;
  void touch(std::int32_t index, bool grabbed);
  // Keeps the port's value, as the effect of the VST 2 build keeps what any
  // side wrote, and shows it.
  void show(std::int32_t index, float portValue);

  LV2UI_Write_Function write;
  LV2UI_Controller controller;
  const LV2UI_Touch* touchFeature;
  const lv2port::PortLayout& layout;
  // The last value of each port the panel shows, by the editor's index, in
  // the port's own terms (beats, degrees); the Cutoff also takes the value
  // the plug-in reports on its Current Cutoff output.
  float values[kEditorValueEnd] = {};
  AutoFilterEditor editor;
};
