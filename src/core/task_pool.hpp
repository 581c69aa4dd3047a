#pragma once
// The asynchronous runtime of the native side: a small fixed pool for command tasks and a
// separate pool for blocking file I/O, so a slow disk never starves the command tasks.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kelu::core {

class TaskPool {
 public:
  explicit TaskPool(std::size_t threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // After stop() a post drops the task.
  void post(std::function<void()> task);
  // Drops the tasks not started yet, lets the running ones finish and joins the threads.
  void stop();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Detached command tasks (send, download): return at once, run on the pool.
void spawn(std::function<void()> task);
// Blocking work such as reading multipart files.
void spawn_blocking(std::function<void()> task);

// Shut-down: stops every pool of the process (those above and any other TaskPool), so that no
// task runs while static objects are destroyed. Later posts, also to pools made afterwards,
// are dropped.
void stop_task_pools();

}  // namespace kelu::core
