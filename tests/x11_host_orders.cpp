#include "tests/x11_host_orders.h"

#include <dirent.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 177;
constexpr VstInt32 kCutoffIndex = 7;

void* asParent(Window window) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

Window createHostWindow(Display* display) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

void idle(const EffectHandle& effect, int times) {
  for (int i = 0; i < times; ++i) {
    effect.dispatch(effEditIdle);
    usleep(1000);
  }
}

int openDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

std::string openOnHostWindow(X11Host& host) {
  if (host.effect.dispatch(effEditOpen, 0, 0, asParent(host.window)) != 1) return "effEditOpen on the host's window failed";
  idle(host.effect, 3);
  return {};
}

std::string destroyThenClose(X11Host& host) {
  std::string problem = openOnHostWindow(host);
  XDestroyWindow(host.display, host.window);
  XSync(host.display, False);
  host.effect.dispatch(effEditClose);
  return problem;
}

std::string destroyThenIdle(X11Host& host) {
  std::string problem = openOnHostWindow(host);
  XDestroyWindow(host.display, host.window);
  XSync(host.display, False);
  for (int i = 0; i < 30; ++i) {
    host.effect.setParameter(kCutoffIndex, static_cast<float>(i % 10) / 10.0f);
    idle(host.effect, 1);
  }
  host.effect.dispatch(effEditClose);
  return problem;
}

std::string openOnMissingWindow(X11Host& host) {
  const Window missing = createHostWindow(host.display);
  XDestroyWindow(host.display, missing);
  XSync(host.display, False);
  const int descriptorsBefore = openDescriptors();
  std::string problem;
  if (host.effect.dispatch(effEditOpen, 0, 0, asParent(missing)) != 0)
    problem = "effEditOpen on a window that does not exist answered 1";
  idle(host.effect, 3);
  host.effect.dispatch(effEditClose);
  if (problem.empty() && openDescriptors() != descriptorsBefore)
    problem = "the failed effEditOpen left a file descriptor open";
  return problem;
}

// The host's own handler: its own errors are counted, anyone else's go on
// to the handler before it (Xlib's default exits), as a host that never
// expects errors of a connection it does not know would have it.
Display* hostDisplay = nullptr;
XErrorHandler handlerBeforeHost = nullptr;
int hostErrors = 0;

int hostErrorHandler(Display* display, XErrorEvent* error) {
  if (display == hostDisplay) {
    ++hostErrors;
    return 0;
  }
  return handlerBeforeHost ? handlerBeforeHost(display, error) : 0;
}

// After the order: the handler is still the host's and still hears the
// host's errors, and the editor opens again on a new window.
std::string checkAfterwards(X11Host& host) {
  if (XSetErrorHandler(hostErrorHandler) != hostErrorHandler) return "the host's X error handler was replaced";
  const Window gone = createHostWindow(host.display);
  XDestroyWindow(host.display, gone);
  const int before = hostErrors;
  XMapWindow(host.display, gone);
  XSync(host.display, False);
  if (hostErrors != before + 1) return "the host's X error handler no longer hears the host's errors";
  host.window = createHostWindow(host.display);
  std::string problem = openOnHostWindow(host);
  if (problem.empty()) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(host.display, host.window, &root, &parent, &children, &count);
    if (children) XFree(children);
    if (count != 1) problem = "the editor opened again showed no window";
  }
  host.effect.dispatch(effEditClose);
  return problem.empty() ? problem : "afterwards: " + problem;
}

std::string runAsHost(const X11HostOrder& order, PluginEntry entry, const std::string& displayName) {
  hostDisplay = XOpenDisplay(displayName.c_str());
  if (!hostDisplay) return "the host cannot open display " + displayName;
  handlerBeforeHost = XSetErrorHandler(hostErrorHandler);
  TestHost testHost;
  X11Host host{hostDisplay, createHostWindow(hostDisplay), EffectHandle(testHost.createEffect(entry))};
  if (!host.effect.get()) return "the entry point gave no effect";
  std::string problem = order.run(host);
  if (problem.empty()) problem = checkAfterwards(host);
  host.effect.close();
  XCloseDisplay(hostDisplay);
  return problem;
}

std::string describeEnd(int status) {
  if (WIFSIGNALED(status)) return "the host process died of signal " + std::to_string(WTERMSIG(status));
  return "the host process exited with status " + std::to_string(WEXITSTATUS(status)) +
         (WEXITSTATUS(status) == 1 ? " (as Xlib's default error handler makes it)" : "");
}

}  // namespace

const X11HostOrder kX11HostOrders[3] = {
    {"the host destroys its window, then closes the editor", destroyThenClose},
    {"the host destroys its window, then idles on after parameter changes", destroyThenIdle},
    {"the host opens the editor on a window that does not exist", openOnMissingWindow},
};

std::string runX11HostOrder(const X11HostOrder& order, PluginEntry entry, const std::string& display) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe to the child process";
  const pid_t child = fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    close(channel[0]);
    const std::string problem = runAsHost(order, entry, display);
    const ssize_t written = write(channel[1], problem.data(), problem.size());
    _exit(written == static_cast<ssize_t>(problem.size()) ? 0 : 2);
  }
  close(channel[1]);
  std::string problem;
  pollfd readable{channel[0], POLLIN, 0};
  char buffer[256];
  bool ended = false;
  // A child still running after half a minute without a word has hung.
  while (poll(&readable, 1, 30000) == 1) {
    const ssize_t got = read(channel[0], buffer, sizeof buffer);
    if (got <= 0) {
      ended = true;
      break;
    }
    problem.append(buffer, static_cast<std::size_t>(got));
  }
  close(channel[0]);
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (!ended) return "the host process hung";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return describeEnd(status);
  return problem;
}
