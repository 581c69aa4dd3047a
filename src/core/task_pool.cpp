#include "core/task_pool.hpp"

#include <algorithm>
#include <atomic>

namespace kelu::core {
namespace {

// Every live pool, for the shut-down. Never destroyed, so pools that are themselves static
// can leave it during static destruction.
std::mutex& pools_mutex() {
  static auto* m = new std::mutex();
  return *m;
}
std::vector<TaskPool*>& live_pools() {
  static auto* pools = new std::vector<TaskPool*>();
  return *pools;
}
std::atomic<bool> pools_stopped{false};

}  // namespace

TaskPool::TaskPool(std::size_t threads) {
  {
    std::lock_guard lock(pools_mutex());
    live_pools().push_back(this);
  }
  if (pools_stopped.load()) {
    stopping_ = true;
    return;
  }
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  stop();
  std::lock_guard lock(pools_mutex());
  std::erase(live_pools(), this);
}

void TaskPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void TaskPool::stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  ready_.notify_all();
  for (auto& t : threads_) {
    // A task that stops the pools runs on one of them; it cannot wait for itself.
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();
    } else if (t.joinable()) {
      t.join();
    }
  }
  threads_.clear();
  // `dropped` goes here, outside the lock: the tasks' captures may post again (and be dropped).
}

void TaskPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task must answer its own errors; never let one take the runtime down.
    }
  }
}

void spawn(std::function<void()> task) {
  static TaskPool pool(4);
  pool.post(std::move(task));
}

void spawn_blocking(std::function<void()> task) {
  static TaskPool pool(4);
  pool.post(std::move(task));
}

void stop_task_pools() {
  pools_stopped.store(true);
  std::vector<TaskPool*> pools;
  {
    std::lock_guard lock(pools_mutex());
    pools = live_pools();
  }
  for (TaskPool* pool : pools) pool->stop();
}

}  // namespace kelu::core
