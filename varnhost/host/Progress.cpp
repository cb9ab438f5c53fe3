#include "Progress.h"

#include <cstdio>

#include "SystemCalls.h"

namespace varnhost {

namespace {

constexpr int kBarWidth = 30;  // the line stays within 80 columns
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// The rate and the time left change without the percentage: redrawn at least this often.
constexpr auto kRefreshInterval = std::chrono::seconds(1);

// In floating point: a product of a byte count and 100 could overflow.
int percent(std::uint64_t done, std::uint64_t total) {
  const double fraction = total == 0 || done >= total ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  return static_cast<int>(fraction * 100.0);
}

std::string rateText(double perSecond) {
  char text[32];
  if (perSecond >= 1e6) {
    std::snprintf(text, sizeof text, "%.1fM", perSecond / 1e6);
  } else if (perSecond >= 1e3) {
    std::snprintf(text, sizeof text, "%.1fk", perSecond / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.0f", perSecond);
  }
  return text;
}

std::string durationText(double seconds) {
  const auto whole = static_cast<std::uint64_t>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(whole / 3600),
                  static_cast<unsigned long long>(whole / 60 % 60), static_cast<unsigned long long>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                  static_cast<unsigned long long>(whole % 60));
  }
  return text;
}

}  // namespace

std::string progressLine(const std::string& label, std::uint64_t done, std::uint64_t total, double elapsed) {
  const int shown = percent(done, total);
  const int filled = shown * kBarWidth / 100;
  std::string line = label + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] ";
  char number[8];
  std::snprintf(number, sizeof number, "%3d%%", shown);
  line += number;
  if (done == 0 || elapsed <= 0.0) return line;
  const double rate = static_cast<double>(done) / elapsed;
  line += "  " + rateText(rate) + " frames/s";
  line += done >= total ? "  " + durationText(elapsed) + " in all"
                        : "  " + durationText(static_cast<double>(total - done) / rate) + " left";
  return line;
}

Progress::Progress(std::string label, std::uint64_t total)
    : label_(std::move(label)), total_(total), active_(total > 0 && sys::isTerminal(sys::kStandardError)) {}

// Work cut short leaves the bar where it stopped, on a line of its own.
Progress::~Progress() { stop(); }

void Progress::stop() {
  if (!active_) return;
  std::fputc('\n', stderr);
  std::fflush(stderr);
  active_ = false;
}

void Progress::update(std::uint64_t done) {
  if (!active_) return;
  const auto now = std::chrono::steady_clock::now();
  // Only a visible change, and not more often than the eye can follow.
  if (now - lastDraw_ < kRedrawInterval) return;
  if (percent(done, total_) == lastPercent_ && now - lastDraw_ < kRefreshInterval) return;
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

void Progress::draw(std::uint64_t done) {
  lastPercent_ = percent(done, total_);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started_;
  // Cleared to the end of the line, so that a shorter line leaves nothing of a longer one behind.
  std::fprintf(stderr, "\r%s\x1b[K", progressLine(label_, done, total_, elapsed.count()).c_str());
  std::fflush(stderr);
}

}  // namespace varnhost
