// What the scan of an opened file mended, told to the host after a successful open, as libsndfile tells its
// user "Looks like a WAV file which wasn't closed properly. Fixing it.": the file opens all the same, and
// the user learns that it was not as its writer should have left it. The host API has no other way to say it.
#include <array>

#include "plugin/VarnWavInterface.h"
#include "wave/RiffChunkReader.h"

namespace varn {

namespace {

struct RepairMessage {
  std::uint32_t repair;
  const char* keyString;
};

// In the order of the ScanRepair bits; one row each.
constexpr std::array<RepairMessage, 7> kRepairMessages{{
    {kPadByteMissing,
     "$$$/VarnPlugIns/VarnWav/RepairPadByteMissing=A chunk of odd size lacks its pad byte: the chunk after it was "
     "read where it begins."},
    {kSizeCutAtEndOfFile,
     "$$$/VarnPlugIns/VarnWav/RepairSizeCut=A chunk was longer than the rest of the file (the file may have been "
     "cut short): it was read to the end of the file."},
    {kDataLengthUnknown,
     "$$$/VarnPlugIns/VarnWav/RepairDataLengthUnknown=The length of the samples was never written (a streamed or "
     "unfinished recording): they were read to the end of the file."},
    {kHeaderUnfinished,
     "$$$/VarnPlugIns/VarnWav/RepairHeaderUnfinished=Looks like a WAV file which was not closed properly: its "
     "header does not give the length of the samples. They were read to the end of the file."},
    {kZeroRunSkipped, "$$$/VarnPlugIns/VarnWav/RepairZeroRun=Zero bytes where a chunk belongs were passed over."},
    {kChunkTableFull,
     "$$$/VarnPlugIns/VarnWav/RepairChunkTableFull=The file holds more chunks than are listed: @0 metadata blocks "
     "were not listed."},
    {kPadByteNotZero, "$$$/VarnPlugIns/VarnWav/RepairPadByteNotZero=A pad byte that is not zero was passed over."},
}};
static_assert(kRepairMessages.back().repair == kLastScanRepair, "a message for every repair");

}  // namespace

void VarnWavInterface::reportScanRepairs(const WaveFileReader& file) const {
  for (const RepairMessage& row : kRepairMessages) {
    if ((file.repairs() & row.repair) == 0) continue;
    if (row.repair == kChunkTableFull) {
      // Fillers past the cap hide nothing the host would list.
      if (file.unlistedBlocks() == 0) continue;
      showLocalized(row.keyString, {tovcore::NumberToUString(static_cast<std::int64_t>(file.unlistedBlocks()))});
      continue;
    }
    showLocalized(row.keyString);
  }
}

}  // namespace varn
