// The output file while it is being written: a temporary file beside its
// place, which takes the place only once the render succeeded. Until then an
// existing file of that name stays as it was, and on any failure, or a
// signal that ends the tool, the temporary file is removed.
#pragma once

#include <string>

class PendingOutput {
 public:
  explicit PendingOutput(const std::string& destination);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // The temporary file, open for writing; it stays owned by this object.
  int descriptor() const { return fd; }
  const std::string& destination() const { return target; }
  // Whether a file was at the destination before: it is still there, as it
  // was, until commit.
  bool replacesAFile() const { return replaces; }

  // Writes the file through to the disk and renames it over the destination.
  void commit();

 private:
  std::string target;
  int fd = -1;
  bool replaces = false;
  bool committed = false;
};

// Signals that end the tool remove the temporary file first; a file grown
// past the size limit fails its write instead of ending the tool.
void installSignalCleanup();
