#pragma once
// A progress bar for long work (encode, convert, decode, tone). It draws on standard error, and only when that
// is a terminal: piped or redirected output, and therefore every test, sees nothing of it.
#include <chrono>
#include <cstdint>
#include <string>

namespace varnhost {

// One line of the bar: the label, the bar, the percentage, the rate in frames a second and the time left, once
// there is a rate to tell them by. `elapsed`: seconds since the work began.
std::string progressLine(const std::string& label, std::uint64_t done, std::uint64_t total, double elapsed);

class Progress {
 public:
  // total: the amount of work in any unit (frames, bytes); 0 draws nothing.
  Progress(std::string label, std::uint64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // How much of the total is done so far; redraws at most a few times a second.
  void update(std::uint64_t done);
  // Draws the full bar and ends its line; later updates draw nothing.
  void finish();
  // Work cut short: ends the line with the bar where it was; later updates draw nothing.
  void stop();

 private:
  void draw(std::uint64_t done);

  std::string label_;
  std::uint64_t total_;
  bool active_;
  int lastPercent_ = -1;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace varnhost
