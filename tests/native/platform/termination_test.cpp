// Termination requests: each of the three signals reaches the program's handler once, on the
// main loop, instead of ending the process, also when it lands on a thread that was started
// before the hold; after that the signals end the process again. The programs started meanwhile
// keep the signals held unless started to let them through. The cases run in a child process
// each (the mask and the handlers are process-wide).

#include "platform/termination.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace kelu::platform {
namespace {

// Holds the signals, calls `send`, waits on the main loop for the handler and reports on stderr
// how often it ran; then raises `then`, which should end the process.
[[noreturn]] void answer_then_raise(const std::function<void()>& send, int then) {
  hold_termination_requests();
  int calls = 0;
  GMainContext* main = g_main_context_default();
  on_first_termination_request([&calls, main] {
    if (g_main_context_is_owner(main)) ++calls;
  });
  send();
  // Until the handler has run, then whatever else is ready, so that a second call would show.
  while (calls == 0) g_main_context_iteration(main, TRUE);
  while (g_main_context_iteration(main, FALSE)) {
  }
  std::fprintf(stderr, "answered %d\n", calls);
  std::raise(then);
  std::_Exit(0);
}

TEST(TerminationRequests, EachSignalIsAnsweredOnceThenEndsTheProcessAgain) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EXIT(answer_then_raise([sig] { std::raise(sig); }, sig), ::testing::KilledBySignal(sig),
                "answered 1\n")
        << sig;
  }
}

TEST(TerminationRequests, TwoSignalsAtOnceAreOneRequest) {
  const auto both = [] {
    std::raise(SIGTERM);
    std::raise(SIGINT);
  };
  EXPECT_EXIT(answer_then_raise(both, SIGHUP), ::testing::KilledBySignal(SIGHUP), "answered 1\n");
}

TEST(TerminationRequests, ASignalAtAThreadStartedBeforeTheHoldIsAnswered) {
  // A thread that lets the signals through, like one a library starts while it loads: a signal
  // to the process lands there or at the main loop's fd, whichever takes it first. Repeated, so
  // that both orders occur.
  for (int round = 0; round < 20; ++round) {
    EXPECT_EXIT(
        {
          std::promise<void> end;
          std::thread early([done = end.get_future()] { done.wait(); });
          answer_then_raise([] { kill(getpid(), SIGTERM); }, SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "answered 1\n")
        << round;
  }
}

// The blocked-signal mask of a program started now, as /proc shows it.
std::string started_program_mask(GSpawnChildSetupFunc setup) {
  gchar* argv[] = {const_cast<gchar*>("/bin/grep"), const_cast<gchar*>("^SigBlk"),
                   const_cast<gchar*>("/proc/self/status"), nullptr};
  gchar* out = nullptr;
  EXPECT_TRUE(g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, setup, nullptr, &out, nullptr,
                           nullptr, nullptr));
  std::string mask = out != nullptr ? out : "";
  g_free(out);
  return mask;
}

TEST(TerminationRequests, StartedProgramsKeepThemHeldUnlessReleased) {
  EXPECT_EXIT(
      {
        hold_termination_requests();
        // SIGHUP, SIGINT and SIGTERM are bits 1, 2 and 15.
        const bool held =
            started_program_mask(nullptr).find("0000000000004003") != std::string::npos;
        const bool released = started_program_mask([](gpointer) {
                                release_termination_requests();
                              }).find("0000000000000000") != std::string::npos;
        std::fprintf(stderr, "held %d released %d\n", held, released);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "held 1 released 1\n");
}

}  // namespace
}  // namespace kelu::platform
