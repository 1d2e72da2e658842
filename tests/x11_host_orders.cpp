/*
 * Plays a host in a forked child, so that a crash, an exit or a hang of the code under test
 * becomes a message instead of ending the test program. The child runs the window order against a
 * real X connection, checks that its error handler survived, opens the editor again and sends any
 * problem text through a pipe. The parent collects the text, waits for the child and returns an
 * empty string on success.
 */
#include "tests/x11_host_orders.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

#include "tests/x11_windows.h"

namespace {

constexpr unsigned kWidth = 620;
constexpr unsigned kHeight = 177;

// X window ids are integers, carried through the interface's void pointers by value; they are
// never dereferenced.
Window windowOf(void* handle) { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(handle)); }

class X11HostWindows : public HostWindows {
 public:
  explicit X11HostWindows(Display* display) : display(display) {}
  void* create() override {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(createHostWindow(display, kWidth, kHeight)));
  }
  void destroy(void* window) override {
    XDestroyWindow(display, windowOf(window));
    // Waits until the server has handled the request, so any error from it arrives before this
    // returns.
    XSync(display, False);
  }
  // The host reads no events of its own; the server gets time to work.
  void pump() override { usleep(1000); }
  // Exactly one child counts; two or more give false as well.
  bool hasChild(void* window) override { return childWindows(display, windowOf(window)) == 1; }
  int resourcesInUse() override { return openFileDescriptors(); }

 private:
  Display* display;
};

// Xlib passes no user data to an error handler, so its state has to be global. Each child process
// plays one host, so one set is enough.
Display* hostDisplay = nullptr;
XErrorHandler handlerBeforeHost = nullptr;
int hostErrors = 0;

// Errors on other connections go to the handler that was there before, so they are not mistaken
// for the host's own.
int hostErrorHandler(Display* display, XErrorEvent* error) {
  if (display == hostDisplay) {
    ++hostErrors;
    return 0;
  }
  return handlerBeforeHost ? handlerBeforeHost(display, error) : 0;
}

std::string checkHostHandler(X11HostWindows& windows) {
  // Setting a handler returns the one in force, so installing the same one again reveals whether
  // it was replaced.
  if (XSetErrorHandler(hostErrorHandler) != hostErrorHandler) return "the host's X error handler was replaced";
  void* gone = windows.create();
  windows.destroy(gone);
  // Read after destroy() has synced, so only the error from mapping the dead window can raise the
  // count: from 0 it must become exactly 1.
  const int before = hostErrors;
  XMapWindow(hostDisplay, windowOf(gone));
  XSync(hostDisplay, False);
  if (hostErrors != before + 1) return "the host's X error handler no longer hears the host's errors";
  return {};
}

std::string runAsHost(const HostWindowOrder& order, PluginEntry entry, const std::string& displayName) {
  hostDisplay = XOpenDisplay(displayName.c_str());
  if (!hostDisplay) return "the host cannot open display " + displayName;
  // Installed before the effect exists, so a handler the effect sets at any later point is
  // noticed.
  handlerBeforeHost = XSetErrorHandler(hostErrorHandler);
  X11HostWindows windows(hostDisplay);
  TestHost testHost;
  EffectHandle effect(testHost.createEffect(entry));
  if (!effect.get()) return "the entry point gave no effect";
  std::string problem = order.run(windows, effect);
  // The first problem is kept, and later steps are skipped once there is one.
  if (problem.empty()) problem = checkHostHandler(windows);
  if (problem.empty()) problem = openAgain(windows, effect);
  effect.close();
  XCloseDisplay(hostDisplay);
  return problem;
}

std::string describeEnd(int status) {
  if (WIFSIGNALED(status)) return "the host process died of signal " + std::to_string(WTERMSIG(status));
  return "the host process exited with status " + std::to_string(WEXITSTATUS(status)) +
         (WEXITSTATUS(status) == 1 ? " (as Xlib's default error handler makes it)" : "");
}

}  // namespace

std::string runX11HostOrder(const HostWindowOrder& order, PluginEntry entry, const std::string& display) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe to the child process";
  const pid_t child = fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    close(channel[0]);
    const std::string problem = runAsHost(order, entry, display);
    const ssize_t written = write(channel[1], problem.data(), problem.size());
    // _exit skips the exit handlers and static destructors inherited from the test program. Status
    // 2 means the text was not written in full.
    _exit(written == static_cast<ssize_t>(problem.size()) ? 0 : 2);
  }
  // While the parent held its own write end, the pipe would never report its end.
  close(channel[1]);
  std::string problem;
  pollfd readable{channel[0], POLLIN, 0};
  char buffer[256];
  bool ended = false;
  // A child still running after half a minute without a word has hung.
  while (poll(&readable, 1, 30000) == 1) {
    const ssize_t got = read(channel[0], buffer, sizeof buffer);
    // The end of the pipe means the child has finished writing, even if it sent nothing.
    if (got <= 0) {
      ended = true;
      break;
    }
    problem.append(buffer, static_cast<std::size_t>(got));
  }
  close(channel[0]);
  // Without the kill, the wait below would block on a hung child.
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Tested first, since the parent's own kill would otherwise be reported as death by signal.
  if (!ended) return "the host process hung";
  // A child that died early sends no text, which alone would look like success.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return describeEnd(status);
  return problem;
}
