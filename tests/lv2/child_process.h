// A program run in the background with variables added to its environment;
// its standard output and error are collected through a pipe. Asked to end
// with the object (a JACK server killed outright stays registered, and the
// next ones find too many servers active).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { stop(SIGTERM); }

  // environment holds NAME=VALUE entries.
  bool start(std::vector<std::string> words, const std::vector<std::string>& environment) {
    int out[2];
    if (pipe(out) != 0) return false;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
      close(out[0]);
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    reader = out[0];
    fcntl(reader, F_SETFL, O_NONBLOCK);
    return pid > 0;
  }

  // Everything the program wrote so far.
  const std::string& output() {
    char buffer[4096];
    ssize_t n;
    while (reader >= 0 && (n = read(reader, buffer, sizeof buffer)) > 0) collected.append(buffer, std::size_t(n));
    return collected;
  }

  bool running() {
    if (pid <= 0) return false;
    if (waitpid(pid, &status, WNOHANG) == 0) return true;
    pid = -1;
    return false;
  }

  // Sends the signal and waits; the exit code, or -1 when a signal ended it.
  int stop(int signal = SIGTERM) {
    if (running()) {
      kill(pid, signal);
      waitpid(pid, &status, 0);
      pid = -1;
    }
    output();
    if (reader >= 0) close(reader);
    reader = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid = -1;
  int reader = -1;
  int status = 0;
  std::string collected;
};
