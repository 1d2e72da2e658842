// The orders in which careless hosts treat their own window around the
// editor's life: destroyed before effEditClose, destroyed while idle goes on
// after parameter changes, or never there when effEditOpen names it. Written
// once over a small view of the window system; the editor tests and the
// validator run them on X11 and Win32.
#pragma once

#include <string>

#include "host/test_host.h"

class HostWindows {
 public:
  virtual ~HostWindows() = default;
  // A new shown top-level window of the editor's size, as effEditOpen takes it.
  virtual void* create() = 0;
  virtual void destroy(void* window) = 0;
  // What the host's event loop does between two idle calls.
  virtual void pump() = 0;
  // Whether window holds a child (the editor's).
  virtual bool hasChild(void* window) = 0;
  // Connections, handles or descriptors the process holds; -1 if not counted.
  virtual int resourcesInUse() { return -1; }
};

struct HostWindowOrder {
  const char* name;
  // What went wrong, empty when nothing did.
  std::string (*run)(HostWindows& windows, const EffectHandle& effect);
};

extern const HostWindowOrder kHostWindowOrders[3];

// After an order: the editor opens on a new window and shows itself there.
std::string openAgain(HostWindows& windows, const EffectHandle& effect);
