#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace varnhost {

namespace {

constexpr int kBarWidth = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

Progress::Progress(std::string label, std::uint64_t total)
    : label_(std::move(label)), total_(total), active_(total > 0 && ::isatty(STDERR_FILENO) == 1) {}

// Work cut short leaves the bar where it stopped, on a line of its own.
Progress::~Progress() {
  if (active_) std::fputc('\n', stderr);
}

void Progress::update(std::uint64_t done) {
  if (!active_) return;
  const auto now = std::chrono::steady_clock::now();
  const int percent = percentOf(done);
  // Only a visible change, and not more often than the eye can follow.
  if (percent == lastPercent_ || now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  draw(done);
}

void Progress::finish() {
  if (!active_) return;
  draw(total_);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  active_ = false;
}

int Progress::percentOf(std::uint64_t done) const {
  // In floating point: a product of a byte count and 100 could overflow.
  const double fraction = done >= total_ ? 1.0 : static_cast<double>(done) / static_cast<double>(total_);
  return static_cast<int>(fraction * 100.0);
}

void Progress::draw(std::uint64_t done) {
  const int percent = percentOf(done);
  const int filled = percent * kBarWidth / 100;
  lastPercent_ = percent;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar.c_str(), percent);
  std::fflush(stderr);
}

}  // namespace varnhost
