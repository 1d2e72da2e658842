// Hosts that mistreat their own X11 window around the editor's life: each
// order runs in a child process of its own, as a host process with its own
// display connection, its own window and its own X error handler. The editor
// test and the validator run the same orders.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "host/plugin_library.h"
#include "host/test_host.h"

// The host process as an order sees it.
struct X11Host {
  Display* display;
  Window window;  // mapped, 620 x 177, a child of the root
  EffectHandle effect;
};

struct X11HostOrder {
  const char* name;
  // What went wrong, empty when nothing did.
  std::string (*run)(X11Host& host);
};

extern const X11HostOrder kX11HostOrders[3];

// Runs order in a child process on the X server named display. Empty when
// the child survived, the host's error handler was still its own and still
// worked, and the editor opened again afterwards; otherwise what went wrong.
std::string runX11HostOrder(const X11HostOrder& order, PluginEntry entry, const std::string& display);
