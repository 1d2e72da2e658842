// X11: each order in a host process of its own (tests/x11_host_orders.h), on
// the server $DISPLAY names or else on an Xvfb the check starts.
#include <cstdlib>
#include <string>

#include "host_windows.h"
#include "tests/virtual_x_server.h"
#include "tests/x11_host_orders.h"

// Last: Xlib's macros (Status, None, ...) clash with names above.
#include <X11/Xlib.h>

namespace {

bool answers(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

// DISPLAY names the server while the object lives, so the plug-in's own
// connection goes there too; the earlier value comes back afterwards.
class DisplayForPlugin {
 public:
  explicit DisplayForPlugin(const std::string& name) {
    if (const char* before = std::getenv("DISPLAY")) earlier = before, hadOne = true;
    setenv("DISPLAY", name.c_str(), 1);
  }
  ~DisplayForPlugin() {
    if (hadOne)
      setenv("DISPLAY", earlier.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }
  DisplayForPlugin(const DisplayForPlugin&) = delete;
  DisplayForPlugin& operator=(const DisplayForPlugin&) = delete;

 private:
  std::string earlier;
  bool hadOne = false;
};

void runOrders(const Context& context, const std::string& display, CheckReport& report) {
  const DisplayForPlugin environment(display);
  for (const HostWindowOrder& order : kHostWindowOrders) {
    report.add("host-window orders run");
    const std::string problem = runX11HostOrder(order, context.entry, display);
    if (problem.empty())
      report.add("host-window orders the host survived with its X error handler");
    else
      report.fail(std::string(order.name) + ": " + problem);
  }
}

}  // namespace

void checkHostWindowOrders(const Context& context, CheckReport& report) {
  const char* given = std::getenv("DISPLAY");
  if (given && *given && answers(given)) {
    report.note(std::string("X server: ") + given + " ($DISPLAY)");
    return runOrders(context, given, report);
  }
  VirtualXServer server;
  if (executableOnPath("Xvfb") && server.start()) {
    report.note("X server: " + server.display + " (an Xvfb of the check's own)");
    return runOrders(context, server.display, report);
  }
  const std::string why = "no X server: $DISPLAY names none that answers and Xvfb (Debian package xvfb) is not installed";
  if (context.requireDisplay)
    report.fail(why);
  else
    report.note("host-window orders skipped, " + why);
}
