// An Xvfb on a display number of its own, stopped with the object; for
// the programs that need an X server where there may be none.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

inline bool executableOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

class VirtualXServer {
 public:
  VirtualXServer() = default;
  VirtualXServer(const VirtualXServer&) = delete;
  VirtualXServer& operator=(const VirtualXServer&) = delete;
  ~VirtualXServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }

  // extraArguments go to Xvfb as they are (for example "-maxclients", "64").
  bool start(const std::vector<std::string>& extraArguments = {}) {
    for (int attempt = 0; attempt < kAttempts; ++attempt)
      if (startOn(candidateDisplay(attempt), extraArguments)) return true;
    return false;
  }

  std::string display;

 private:
  static constexpr int kAttempts = 20;

  // Tests run side by side, each with a server of its own. Left to pick the
  // lowest free number, a new server can take the number of one that is
  // still shutting down, which then removes the socket the new one listens
  // on; a number drawn from this process's id keeps them apart.
  static int candidateDisplay(int attempt) { return 100 + (static_cast<int>(getpid()) * 7 + attempt * 131) % 900; }

  bool startOn(int number, const std::vector<std::string>& extraArguments) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    // -noreset: a server resets when its last client leaves, and refuses the
    // next one meanwhile; tests whose host processes come and go one after
    // another must find it listening. The screen holds the panel drawn at
    // twice its size: pixels read back from off the screen do not exist.
    std::vector<std::string> words = {"Xvfb",   ":" + std::to_string(number), "-displayfd", std::to_string(ready[1]),
                                      "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"};
    words.insert(words.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      close(ready[0]);
      // The server must not outlive a test that dies, nor hold its output
      // open: a test runner waits for that output to end.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      execvp("Xvfb", argv.data());
      _exit(127);
    }
    close(ready[1]);
    std::string written;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') written += c;
    close(ready[0]);
    if (!written.empty()) {
      display = ":" + written;
      return true;
    }
    // The number was taken (or Xvfb failed): that server has ended.
    if (pid > 0) waitpid(pid, nullptr, 0);
    pid = -1;
    return false;
  }

  pid_t pid = -1;
};
