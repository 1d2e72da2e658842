/*
 * Writes the output under a temporary name and renames it into place on commit. The constructor
 * creates the file, the caller writes through descriptor(), and then either commit or the
 * destructor ends its life. The name and its flag are globals because the signal handler must
 * reach them, so only one PendingOutput may be live at a time. Changes to the flag happen with the
 * ending signals blocked.
 */
#include "tools/render/pending_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/render/effect_rack.h"

namespace fs = std::filesystem;

namespace {

// What a signal handler may read: the temporary file's name, and whether it
// exists, written only with the ending signals blocked.
char pendingName[PATH_MAX + 1];
// volatile sig_atomic_t is the type a handler may read while the main flow writes it.
volatile std::sig_atomic_t pendingExists = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Restores the default action and raises the signal again, so the parent process sees a death by
// that signal and not an ordinary exit.
void removePendingAndEnd(int signal) {
  if (pendingExists) {
    unlink(pendingName);
    static const char note[] = "\nmorvel-render: stopped; the output was not written\n";
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, note, sizeof note - 1);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Holds the ending signals off while pendingName and pendingExists change.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &previous);
  }
  ~EndingSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous, nullptr); }

 private:
  sigset_t previous;
};

std::string temporaryTemplate(const std::string& destination) {
  const fs::path path(destination);
  // The same folder keeps the later rename within one file system: "out/a.wav" gives
  // "out/.a.wav.XXXXXX", whose X's mkstemp replaces.
  return (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
}

// The destination's permissions when it exists, else what a new file gets.
mode_t modeFor(const std::string& destination, bool& exists) {
  struct stat status {};
  exists = stat(destination.c_str(), &status) == 0;
  if (exists) return status.st_mode & 07777;
  // umask can only be read by setting it, so the old mask goes back at once. A mask of 022 gives a
  // new file 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

RenderError writeFailure(const std::string& destination) {
  return RenderError("cannot write " + destination + ": " + std::strerror(errno));
}

}  // namespace

void installSignalCleanup() {
  for (const int signal : kEndingSignals) {
    // A signal ignored from the start (nohup, a background job) stays so.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    std::signal(signal, removePendingAndEnd);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

PendingOutput::PendingOutput(const std::string& destination) : target(destination) {
  const std::string name = temporaryTemplate(destination);
  // pendingName has one byte more than PATH_MAX, so a name of exactly that length still fits with
  // its terminator.
  if (name.size() > PATH_MAX) throw RenderError("cannot write " + destination + ": the name is too long");
  const mode_t mode = modeFor(destination, replaces);
  {
    const EndingSignalsBlocked blocked;
    std::memcpy(pendingName, name.c_str(), name.size() + 1);
    fd = mkstemp(pendingName);
    pendingExists = fd >= 0;
  }
  if (fd < 0) throw writeFailure(destination);
  // mkstemp creates the file readable by its owner alone; this gives it the mode worked out above.
  fchmod(fd, mode);
}

PendingOutput::~PendingOutput() {
  if (fd >= 0) close(fd);
  if (committed) return;
  const EndingSignalsBlocked blocked;
  unlink(pendingName);
  pendingExists = 0;
}

void PendingOutput::commit() {
  const int closing = fd;
  // Cleared before closing, so that the destructor does not close the descriptor a second time
  // when a step below throws.
  fd = -1;
  // The data reaches the disk before the rename, so the destination's name is not given to a file
  // whose contents are still unwritten.
  const bool synced = fsync(closing) == 0;
  if (close(closing) != 0 || !synced) throw writeFailure(target);
  if (std::rename(pendingName, target.c_str()) != 0) throw writeFailure(target);
  const EndingSignalsBlocked blocked;
  committed = true;
  pendingExists = 0;
}
