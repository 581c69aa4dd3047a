/*
 * Runs the builder on a thread with a chosen stack size and returns its result to the waiting
 * caller. Both sides share one ThreadJob on the caller's stack; the join keeps it alive and makes
 * the thread's writes visible before they are read.
 */
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "shell/app_main.hpp"

namespace kelu::shell {
namespace {

struct ThreadJob {
  const std::function<AppContext()>* builder;
  std::optional<AppContext> result;
  bool failed = false;
};

void* context_thread_main(void* data) {
  auto* job = static_cast<ThreadJob*>(data);
  // An exception leaving a thread's start function would terminate the process, so it becomes a
  // flag and the caller picks the exit status.
  try {
    job->result = (*job->builder)();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the generated configuration panicked during creation: %s\n", e.what());
    job->failed = true;
  } catch (...) {
    std::fprintf(stderr, "the generated configuration panicked during creation\n");
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

AppContext build_context_on_thread(const std::function<AppContext()>& builder) {
  ThreadJob job{&builder, std::nullopt, false};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, context_thread_stack_bytes);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, context_thread_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // pthread_create returns its error number instead of setting errno.
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    std::exit(fatal_exit_status);
  }
#ifdef __linux__
  // Linux limits thread names to 15 characters plus the terminator, which this name just fills.
  pthread_setname_np(thread, "gen-app-context");
#endif
  pthread_join(thread, nullptr);
  if (job.failed || !job.result) std::exit(fatal_exit_status);
  return std::move(*job.result);
}

}  // namespace kelu::shell
