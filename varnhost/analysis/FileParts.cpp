/*
 * Chooses how many parts a file is measured in, then places their borders. The count is the
 * smallest of several limits, and cutIntoParts lowers it again if the file has too few gating
 * steps.
 */
#include "FileParts.h"

#include <algorithm>

#include "Loudness.h"

namespace varnhost {

namespace {

constexpr std::size_t kMostParts = 16;
constexpr std::int64_t kShortestPartSeconds = 30;
constexpr std::int64_t kStateWindowBudget = std::int64_t{256} << 20;
constexpr std::int64_t kStateWindowSeconds = 3;

}  // namespace

std::size_t partsForCores(std::int64_t frames, std::uint32_t sampleRate, std::int64_t channels, unsigned cores) {
  const std::int64_t windowBytes = kStateWindowSeconds * std::int64_t{sampleRate} *
                                   std::max<std::int64_t>(channels, 1) * static_cast<std::int64_t>(sizeof(double));
  // 24 channels at 48 kHz need 3 · 48000 · 24 · 8 = 27,648,000 bytes a state, so 9 fit the budget.
  const std::int64_t byMemory = kStateWindowBudget / std::max<std::int64_t>(windowBytes, 1);
  const std::int64_t byLength = frames / std::max<std::int64_t>(1, kShortestPartSeconds * std::int64_t{sampleRate});
  const std::int64_t count = std::min(
      {static_cast<std::int64_t>(std::max(cores, 1u)), static_cast<std::int64_t>(kMostParts), byMemory, byLength});
  // A file under 30 seconds makes byLength 0, yet still gets one part.
  return static_cast<std::size_t>(std::max<std::int64_t>(count, 1));
}

std::vector<FilePart> cutIntoParts(std::int64_t frames, std::uint32_t sampleRate, std::size_t count) {
  if (frames <= 0) return {};
  const std::int64_t step = Loudness::gatingStep(sampleRate);
  // At most one part a step keeps the starts distinct after rounding down.
  const auto parts = static_cast<std::int64_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(count), 1, std::max<std::int64_t>(1, frames / step)));
  std::vector<FilePart> out;
  for (std::int64_t p = 0; p < parts; ++p) {
    // Part p starts at p/parts of the file, rounded down to a whole step; written so that nothing overflows.
    const std::int64_t share = frames / parts * p + frames % parts * p / parts;
    // At 48 kHz a step is 48000 frames: a share of 125000 starts at 96000.
    const std::int64_t start = share / step * step;
    if (!out.empty()) out.back().end = start;
    out.push_back({Loudness::firstFrameRead(sampleRate, start), start, frames});
  }
  return out;
}

}  // namespace varnhost
