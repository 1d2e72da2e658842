// Win32: the orders in the validator's own process, on windows of its own.
#include <string>

#include "host_windows.h"
#include "instance.h"
#include "tests/windows/host_window.h"

void checkHostWindowOrders(const Context& context, CheckReport& report) {
  // Outlives each Instance of the loop, so an effect is closed while the object that holds the
  // host's windows still exists.
  Win32HostWindows windows;
  for (const HostWindowOrder& order : kHostWindowOrders) {
    Instance instance(context.entry);
    if (!instance.ok()) return report.fail("the entry point gave no effect");
    report.add("host-window orders run");
    std::string problem = order.run(windows, instance.effect());
    // Tried only when the order itself went well, so the first problem is the one reported.
    if (problem.empty()) problem = openAgain(windows, instance.effect());
    if (problem.empty())
      report.add("host-window orders ended cleanly");
    else
      report.fail(std::string(order.name) + ": " + problem);
  }
}
