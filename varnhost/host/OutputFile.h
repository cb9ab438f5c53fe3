#pragma once
// A file the host writes in large pieces (decoded samples, extracted blocks): created or truncated at
// construction, each write(2) looping only over short writes, so one chunk is one system call.
#include <cstddef>
#include <string>

namespace varnhost {

class OutputFile {
 public:
  // Throws std::runtime_error when the file cannot be created.
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws std::runtime_error when the bytes cannot all be written.
  void write(const void* data, std::size_t size);

 private:
  std::string path_;
  int fd_;
};

}  // namespace varnhost
