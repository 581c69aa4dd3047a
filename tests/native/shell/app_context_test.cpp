// The configuration: what the build embedded, built once on its own thread with a large stack,
// and the fatal start-up outcomes that end the process with status 101.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "context_fixture.hpp"
#include "core/build_settings.hpp"
#include "shell/app_main.hpp"
#include "support/scratch.hpp"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a predefined macro and Clang through __has_feature, so
// both routes set the same flag. It removes the helper that limits address space and turns its
// test into a skip.
#define KELU_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELU_UNDER_ASAN 1
#endif
#endif

namespace kelu::shell {
namespace {

using ::testing::ExitedWithCode;
using ::testing::MatchesRegex;

#if !defined(KELU_UNDER_ASAN)
// Leaves less address space than the 8 MiB stack needs, then asks for the configuration.
void build_without_room_for_the_stack() {
  // The first number in statm is the size of the whole address space in pages; multiplied by the
  // page size it gives the bytes already in use.
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
  rlimit limit{};
  // Leaves 2 MiB of headroom, so an 8 MiB stack cannot be mapped. The hard limit drops as well and
  // an ordinary process cannot raise it again, so this belongs in the child process of a death
  // test.
  limit.rlim_cur = used + (2u << 20);
  limit.rlim_max = limit.rlim_cur;
  ::setrlimit(RLIMIT_AS, &limit);
  build_context_on_thread([] { return build_app_context(embedded_context()); });
}
#endif

// The whole start-up with no display to open; reports how often the configuration was built.
void run_without_display() {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("GDK_BACKEND", "x11", 1);
  char name[] = "kelu";
  char* argv[] = {name, nullptr};
  const int status = run(1, argv);
  // Printed after run() returns, so finding this line also shows that run() handed back its status
  // instead of ending the process itself.
  std::fprintf(stderr, "\nbuilt %d\n", app_context_build_count());
  std::exit(status);
}

TEST(AppContext, TheEmbeddedConfiguration) {
  const AppContext& c = test_support::shared_context();
  EXPECT_EQ(c.product_name, "kelu");
  EXPECT_EQ(c.version, "1.0.7");
  EXPECT_EQ(c.identifier, "com.kelu.desktop");
  EXPECT_EQ(c.package_name, "kelu");
  const WindowConfig& w = c.main_window;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "kelu");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.min_width, 1280);
  EXPECT_EQ(w.min_height, 800);
  EXPECT_EQ(w.max_width, 3000);
  EXPECT_EQ(w.max_height, 2800);
  EXPECT_TRUE(w.resizable);
  ASSERT_TRUE(c.assets);
  ASSERT_TRUE(c.capabilities);
  // An exact count: a command added to or dropped from the embedded capabilities has to be matched
  // here.
  EXPECT_EQ(c.capabilities->command_count(), 108u);
  EXPECT_EQ(c.app_config.at("/plugins/updater/windows/installMode"_json_pointer), "passive");
  EXPECT_FALSE(core::build_settings().update_endpoint.empty());
}

TEST(AppContext, BuiltOnceOnAThreadWithAnEightMebibyteStack) {
  // Another test in the same process may already have built the shared configuration, so the
  // checks compare with this starting value and not with zero.
  const int before = app_context_build_count();
  int runs = 0;
  std::size_t stack = 0;
  bool on_caller = true;
  const pthread_t caller = pthread_self();
  // The lambda writes to these locals from the other thread. Reading them afterwards works because
  // the call returns the lambda's own result, so the lambda has finished by then.
  AppContext c = build_context_on_thread([&] {
    ++runs;
    on_caller = pthread_equal(pthread_self(), caller) != 0;
    pthread_attr_t attr;
    // Asks for the attributes of the running thread; on success they must be destroyed again. On
    // failure stack stays 0 and the size check below fails.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &stack);
      pthread_attr_destroy(&attr);
    }
    return build_app_context(embedded_context());
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(app_context_build_count(), before + 1);
  EXPECT_FALSE(on_caller);
  EXPECT_GE(stack, std::size_t{8} << 20);
  EXPECT_EQ(context_thread_stack_bytes, 8388608u);
  EXPECT_EQ(c.identifier, "com.kelu.desktop");
  // Copies share the one capability list and asset table: nothing is built again.
  const AppContext copy = c;
  EXPECT_EQ(copy.capabilities.get(), c.capabilities.get());
  EXPECT_EQ(copy.assets.get(), c.assets.get());
  EXPECT_EQ(app_context_build_count(), before + 1);
}

TEST(AppContextDeathTest, AFailingBuilderEndsTheProcessWith101AndOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The matcher has to cover everything the child writes to stderr, so any extra line fails the
  // test as well.
  EXPECT_EXIT(
      build_context_on_thread([]() -> AppContext { throw std::runtime_error("broken build"); }),
      ExitedWithCode(101),
      MatchesRegex("the generated configuration panicked during creation: broken "
                   "build\n"));
  // A thrown int carries no message, so the line ends without the colon and reason.
  EXPECT_EXIT(build_context_on_thread([]() -> AppContext { throw 42; }), ExitedWithCode(101),
              MatchesRegex("the generated configuration panicked during creation\n"));
}

TEST(AppContextDeathTest, AConfigurationThreadThatCannotStartEndsTheProcessWith101) {
#if defined(KELU_UNDER_ASAN)
  GTEST_SKIP() << "the address sanitizer's own mappings do not survive a small address limit";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The reason after the colon is left open, but it must be present and stay on one line.
  EXPECT_EXIT(build_without_room_for_the_stack(), ExitedWithCode(101),
              MatchesRegex("unable to create thread with 8MiB stack: [^\n]+\n"));
#endif
}

TEST(AppContextDeathTest, WithoutADisplayRunEndsWith101AfterBuildingTheConfigurationOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Other output may come before the error line, so this searches instead of matching the whole
  // text. The ".*" has to span the newline printed ahead of "built", and the "$" makes the count
  // the last thing written.
  EXPECT_EXIT(
      run_without_display(), ExitedWithCode(101),
      ::testing::ContainsRegex("error while running the application: [^\n]+\n.*built 1\n$"));
}

}  // namespace
}  // namespace kelu::shell
