#pragma once
// New files through the container's writer, and the bytes they are expected to hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "WavBuilder.h"
#include "wave/WaveFileWriter.h"
#include "wave/WaveFormat.h"

namespace varntest {

inline Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// What createWaveFileForWriting is asked for; a 44.1 kHz stereo 16-bit file in the host's stereo layout.
struct NewFile {
  std::uint32_t rate = 44100;
  std::uint32_t channels = 2;
  std::uint32_t bytesPerSample = 2;
  std::uint32_t bits = 16;
  std::uint32_t sampleClass = varn::kSampleClassInteger;
  std::vector<std::uint32_t> labels{100, 101};
  bool reserve = false;
};

// The file, or nullptr with the code of the failure.
inline std::unique_ptr<varn::WaveFileWriter> createFile(const std::filesystem::path& path, const NewFile& f,
                                                        std::uint32_t& code) {
  auto created = varn::createWaveFileForWriting(path.u16string(), f.rate, f.channels, f.bytesPerSample, f.bits,
                                                f.sampleClass, f.labels, f.reserve);
  if (!created.ok()) {
    code = created.error().code;
    return nullptr;
  }
  code = 0;
  return created.take();
}

inline std::unique_ptr<varn::WaveFileWriter> createFile(const std::filesystem::path& path, const NewFile& f = {}) {
  std::uint32_t code = 99;
  auto file = createFile(path, f, code);
  EXPECT_NE(file, nullptr);
  EXPECT_EQ(code, 0u);
  return file;
}

// Whether the write went through, with the code of its failure (0 when it did).
inline bool writeBytes(varn::WaveFileWriter& file, std::uint64_t offset, const Bytes& bytes, std::uint32_t& code) {
  const varn::WaveResult<> written =
      file.writeSampleBytes(offset, static_cast<std::int32_t>(bytes.size()), bytes.data());
  code = written.ok() ? 0u : std::uint32_t{written.error().code};
  return written.ok();
}

inline void writeAll(varn::WaveFileWriter& file, std::uint64_t offset, const Bytes& bytes) {
  std::uint32_t code = 99;
  ASSERT_TRUE(writeBytes(file, offset, bytes, code));
  EXPECT_EQ(code, 0u);
}

inline void finish(varn::WaveFileWriter& file) {
  ASSERT_TRUE(file.endDataChunk());
  ASSERT_TRUE(file.completeFile());
}

// The format chunk of the default NewFile: plain, tag 1, no extra bytes.
inline Bytes stereo16Format() { return fmtPayloadWithExtra(1, 2, 44100, 4, 16, {}); }

}  // namespace varntest
