#pragma once
// A file the host writes in large pieces (decoded samples, extracted blocks), or standard output for "-":
// created or truncated at construction, each write looping only over short writes, so one chunk is one system call.
#include <cstddef>
#include <string>

namespace varnhost {

// Writes all of the bytes to the descriptor, looping over short writes; throws FileProblem naming `shown`, and
// OutputClosed when the descriptor is a pipe whose reader has gone.
void writeAll(int fd, const void* data, std::size_t size, const std::string& shown);

class OutputFile {
 public:
  // Throws FileProblem when the file cannot be created.
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws FileProblem when the bytes cannot all be written.
  void write(const void* data, std::size_t size);

 private:
  std::string path_;
  int fd_;
};

}  // namespace varnhost
