// Test helpers for POSIX systems: what a process writes to stderr, and a
// FIFO that someone is about to write to.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// While alive, the process's stderr goes into `file`.
class StderrToFile {
 public:
  explicit StderrToFile(std::filesystem::path file) : file(std::move(file)) {
    std::fflush(stderr);
    saved = dup(STDERR_FILENO);
    const int fd = open(this->file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, STDERR_FILENO);
      close(fd);
    }
  }
  ~StderrToFile() { finish(); }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;

  bool capturing() const { return saved >= 0; }

  // Ends the capture and returns the text.
  std::string finish() {
    if (saved >= 0) {
      std::fflush(stderr);
      dup2(saved, STDERR_FILENO);
      close(saved);
      saved = -1;
    }
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path file;
  int saved = -1;
};

// Holds a FIFO's write end open from a thread of its own, so whoever opens
// the FIFO to read reads an empty file instead of waiting forever for a
// writer. A reader of our own lets the writer go at the end, whenever its
// open comes.
class FifoWriter {
 public:
  explicit FifoWriter(std::filesystem::path fifo) : fifo(std::move(fifo)), writer([this] {
    const int fd = open(this->fifo.c_str(), O_WRONLY);  // waits for a reader
    if (fd >= 0) close(fd);
  }) {}
  ~FifoWriter() {
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (reader >= 0) close(reader);
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  std::filesystem::path fifo;
  std::thread writer;
};
