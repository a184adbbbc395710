// The files the simulated printers leave beside the host executable: label-1.png, label-2.png, ...
// receipt-1.txt, ... numbered from 1 upwards, never overwriting a file that is already there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovira::render {

// The folder of the host process's executable (never that of a library), without a trailing
// separator; empty when the path cannot be read.
std::string HostFolder();

// folder + separator + name.
std::string JoinPath(const std::string& folder, std::string_view name);

// Hands out prefix-<n><extension> files in one folder. Each Create() makes a new, empty file for
// the first n, counting from one more than the last n it gave, whose file does not exist yet; the
// file is created exclusively, so a file of the same name made meanwhile is never overwritten.
class NumberedFiles {
 public:
  NumberedFiles(std::string folder, std::string prefix, std::string extension);

  // The full path of the new file, or an empty string when none could be created.
  std::string Create();

  // Create(), then writes bytes into it. The path, or empty when it could not be written.
  std::string Write(std::string_view bytes);

 private:
  std::string folder_;
  std::string prefix_;
  std::string extension_;
  uint32_t last_ = 0;
};

// Appends bytes to the file at path; false when it cannot be opened or written.
bool AppendToFile(const std::string& path, std::string_view bytes);

}  // namespace tovira::render
