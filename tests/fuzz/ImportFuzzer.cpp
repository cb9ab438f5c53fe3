// libFuzzer target: every input is written to a file and opened, described and read through VarnInterface as a
// host does it (tests/support/ImportProbe.h). The plug-in's code is linked in and instrumented, so coverage
// guides the search through the chunk walk, the format decoder, the converters and the metadata reads; a
// broken contract aborts like a crash. varnhost's container probe (info's own walk of the chunks) runs on every
// input too: it must end, and count the data chunks the plug-in's scan lists.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Common/Module/Module.h"
#include "ContainerProbe.h"
#include "ImportProbe.h"
#include "host/VarnValues.h"
#include "wave/LittleEndian.h"
#include "wave/RiffChunkReader.h"

extern "C" std::int32_t VarnInterface(std::uint32_t selector, std::uint64_t parameter, void* request);

namespace {

int sModuleHandleStandIn;
std::string sInputPath;

void stopModule() {
  VarnInterface(varnapi::kSelectorShutDown, 0, nullptr);
  std::filesystem::remove(sInputPath);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The loader's part (the library entry) and the host's first call, as a host that loaded the module would.
  varn::LibraryMain(&sModuleHandleStandIn, varn::kProcessAttach, nullptr);
  varnhost::HostPlugInInfo info;
  if (VarnInterface(varnapi::kSelectorDescribePlugIn, 0, &info) != varnapi::kResultOk) std::abort();
  sInputPath =
      (std::filesystem::temp_directory_path() / ("varnwav-fuzz-" + std::to_string(::getpid()) + ".wav")).string();
  std::atexit(stopModule);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(sInputPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  std::vector<std::string> broken = varntest::probeImport(VarnInterface, sInputPath);
  const varn::RiffChunkReader scan(tovcore::File(tovcore::UTF8ToUTF16(sInputPath)), false);
  if (scan.status() == varn::RiffChunkReader::kScanned) {
    const std::uint64_t listed = varn::chunksWithId(scan.chunks(), varn::kIdData).size();
    const std::uint64_t probed = varnhost::probeContainer(sInputPath).dataChunks;
    if (probed != listed) {
      broken.push_back("the container probe counts " + std::to_string(probed) + " data chunks, the scan lists " +
                       std::to_string(listed));
    }
  }
  if (!broken.empty()) {
    for (const std::string& rule : broken) std::fprintf(stderr, "broken: %s\n", rule.c_str());
    std::abort();
  }
  return 0;
}
