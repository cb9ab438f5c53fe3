/*
 * Passes jobs from the caller's thread to run() through a queue, with mutex_ guarding the shared
 * state and changed_ waking both sides.
 */
#include "JobThread.h"

namespace varnhost {

// A depth of 0 would leave give() waiting forever, so it counts as 1. thread_ is declared last, so
// the members run() uses exist before it starts.
JobThread::JobThread(std::size_t depth) : depth_(depth < 1 ? 1 : depth), thread_([this] { run(); }) {}

JobThread::~JobThread() {
  try {
    finish();
  } catch (...) {
    // The caller is already leaving on another path; that path's error is the one to report.
  }
}

void JobThread::give(std::function<void()> job) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() + running_ < depth_ || failure_ != nullptr; });
    if (failure_ != nullptr) std::rethrow_exception(failure_);
    queue_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void JobThread::finish() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (failure_ != nullptr) std::rethrow_exception(failure_);
}

void JobThread::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
    // An empty queue here means stopping_ is set; jobs still queued at finish() run first.
    if (queue_.empty()) return;
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    --running_;
    if (failure != nullptr) {
      failure_ = failure;
      // Jobs still waiting are dropped, and the notify wakes a give() blocked on a full queue.
      queue_.clear();
      changed_.notify_all();
      return;
    }
    changed_.notify_all();
  }
}

}  // namespace varnhost
