#pragma once
// A mutex that remembers when a holder failed while holding it. Commands that must answer
// report the poisoned state with their own text; the rest fall back to a safe default.

#include <atomic>
#include <exception>
#include <mutex>

namespace kelu::core {

class PoisonableMutex {
 public:
  class Guard {
   public:
    explicit Guard(PoisonableMutex& m)
        : mutex_(&m), lock_(m.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Guard(Guard&&) = default;
    Guard& operator=(Guard&&) = default;
    ~Guard() {
      // Unwinding past a live guard means the protected state may be half-changed.
      if (mutex_ != nullptr && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) {
        mutex_->poisoned_.store(true);
      }
    }
    bool poisoned() const { return mutex_->poisoned_.load(); }
    void poison() { mutex_->poisoned_.store(true); }

   private:
    PoisonableMutex* mutex_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  Guard lock() { return Guard(*this); }
  bool poisoned() const { return poisoned_.load(); }
  // For tests: put the lock into (or out of) the failed state.
  void set_poisoned_for_test(bool value) { poisoned_.store(value); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
};

}  // namespace kelu::core
