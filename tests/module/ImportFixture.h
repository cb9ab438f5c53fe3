#pragma once
// Importing crafted files through the built module: write the bytes, open them with selector 5, close every
// handle the test opened with selector 12.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "TestFiles.h"
#include "WavBuilder.h"
#include "host/VarnValues.h"

namespace varntest {

using Calls = std::vector<std::string>;

class ImportTest : public ModuleTest {
 protected:
  void SetUp() override { startModule(); }
  void TearDown() override {
    for (std::uint64_t handle : handles_)
      EXPECT_EQ(call(varnapi::kSelectorCloseHandle, handle, nullptr), varnapi::kResultOk);
    ModuleTest::TearDown();
  }

  std::string write(const Bytes& bytes) {
    const auto path = scratch.path("file-" + std::to_string(++files_) + ".wav");
    writeFile(path, bytes);
    return path.string();
  }

  // Opens a file and keeps its handle for closing; 0 when the plug-in refused it.
  std::uint64_t open(const std::string& path, varnhost::CallLog* callLog = nullptr) {
    varnhost::HostMessageSink sink(callLog);
    varnhost::HostOpenFile request(varnhost::utf16(path), callLog, &sink);
    const std::int32_t result = call(varnapi::kSelectorOpenForReading, 0, &request);
    EXPECT_EQ(result, varnapi::kResultOk) << path;
    if (result != varnapi::kResultOk) return 0;
    handles_.push_back(request.handle);
    return request.handle;
  }
  std::uint64_t open(const Bytes& bytes) { return open(write(bytes)); }

  // Selector 8: out.size() stored bytes of the sample data from offset.
  std::int32_t readStored(std::uint64_t handle, std::uint64_t offset, Bytes& out) {
    varnhost::HostReadSampleBytes request;
    request.byteOffset = offset;
    request.byteCount = static_cast<std::int64_t>(out.size());
    request.destination = out.data();
    return call(varnapi::kSelectorReadStoredSamples, handle, &request);
  }

  ScratchDir scratch;

 private:
  std::vector<std::uint64_t> handles_;
  int files_ = 0;
};

// A 16-byte plain format chunk and the data chunk of a file with these samples.
inline Bytes plainWav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bytesPerSample,
                      std::uint16_t bits, const Bytes& data) {
  return WavBuilder()
      .chunk("fmt ", fmtPayload(tag, channels, rate, static_cast<std::uint16_t>(bytesPerSample * channels), bits))
      .chunk("data", data)
      .bytes();
}

}  // namespace varntest
