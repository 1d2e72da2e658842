// A small LV2 UI host on lilv, suil and Xlib, as Gtk-less hosts embed a
// plug-in's X11 UI: it finds the UI through the bundle's Turtle, has suil
// load it into a window of its own, sends it port events, calls its idle
// interface and records what the UI writes and touches.
#pragma once

#include <suil/suil.h>
// Xlib's macros (None, Bool, True) must come after the test framework and lilv.
#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/lv2/lilv_host.h"
#include "tests/x11_windows.h"

struct PortWrite {
  std::uint32_t port;
  float value;
};

struct PortTouch {
  std::uint32_t port;
  bool grabbed;
};

class Lv2UiHost {
 public:
  // parent is a window of this host on display.
  Lv2UiHost(Lv2World& world, Display* display, Window parent);
  ~Lv2UiHost();
  Lv2UiHost(const Lv2UiHost&) = delete;
  Lv2UiHost& operator=(const Lv2UiHost&) = delete;

  // What lilv says of the plug-in's UI; empty when it found none.
  const std::string& uiUri() const { return ui; }
  const std::string& binaryPath() const { return binary; }
  // suil's rating of embedding the UI's type in an X11 host: 1 is native.
  unsigned embedQuality() const { return quality; }

  // Instantiates the UI as hosts do; without the parent feature when told
  // so; with a ui:scaleFactor among the options when one is given.
  bool open(bool offerParent = true, float scaleFactor = 0, const char* pluginUri = lv2port::kPluginUri);
  void close();
  bool isOpen() const { return instance != nullptr; }
  Window widget() const;
  void portEvent(std::uint32_t port, float value);
  void idle();

  std::vector<PortWrite> writes;
  std::vector<PortTouch> touches;
  int requestedWidth = 0;
  int requestedHeight = 0;

 private:
  Lv2World& world;
  Display* display;
  Window parent;
  std::string ui, bundle, binary, type;
  unsigned quality = 0;
  SuilHost* host;
  SuilInstance* instance = nullptr;
};
