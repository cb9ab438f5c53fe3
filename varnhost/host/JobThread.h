#pragma once
// One thread that runs jobs in the order they were given, for the stages of a pipeline (varnhost decode:
// the plug-in's reads on the caller's thread, decoding on one JobThread, writing on another). At most `depth`
// jobs wait or run at a time: give() blocks until there is room, so a caller that recycles depth + 1 buffers
// knows that the job given depth + 1 turns ago has finished with its buffer once give() returns.
//
// The first job that throws stops the thread; its exception comes back from every later give() and from
// finish(). The destructor waits for the jobs like finish() but drops such an exception.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace varnhost {

class JobThread {
 public:
  explicit JobThread(std::size_t depth);
  ~JobThread();
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

  void give(std::function<void()> job);
  // Waits until every job given has run, then stops the thread.
  void finish();

 private:
  void run();

  const std::size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace varnhost
