// The engine against a loopback origin. Each figure is a ratio against a baseline measured in
// the same run:
//   1. sequential small GETs through send_http_request vs plain libcurl with connection reuse;
//   2. concurrent sends: completion and the process's thread count;
//   3. cancel latency (p50, p99) while waiting for a head that never comes;
//   4. one large body: time and peak memory against the body size.

#include <curl/curl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../tests/native/http/test_server.hpp"
#include "core/args.hpp"
#include "core/reply.hpp"
#include "http/commands.hpp"
#include "http/engine.hpp"
#include "http/run.hpp"

using clock_type = std::chrono::steady_clock;
using kelu::test::Conn;
using kelu::test::SeenRequest;
using kelu::test::TestServer;

namespace {

double ms_since(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

nlohmann::json args_for(const std::string& url, const std::string& id) {
  return {{"requestId", id},
          {"method", "GET"},
          {"url", url},
          {"headers", nlohmann::json::object()},
          {"useSystemProxy", false},
          {"logRequest", false}};
}

kelu::core::Reply send_wait(kelu::core::Args args) {
  std::promise<kelu::core::Reply> p;
  auto f = p.get_future();
  kelu::http::send_http_request(std::move(args),
                                [&p](kelu::core::Reply r) { p.set_value(std::move(r)); });
  return f.get();
}

kelu::core::Reply send_wait(const nlohmann::json& args) {
  return send_wait(kelu::core::Args::from_json(args));
}

// The headers that every engine request carries, so that both sides put the same bytes on the wire.
curl_slist* engine_like_headers() {
  curl_slist* h = curl_slist_append(nullptr, "Kelu: Desktop-Client");
  return curl_slist_append(h, "User-Agent: Kelu-Desktop/1.0");
}

int thread_count() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

long rss_kb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

size_t discard(char*, size_t s, size_t n, void*) { return s * n; }

}  // namespace

// The origin runs in a child process, so that the thread count below is the engine side's alone.
struct Origin {
  std::uint16_t port = 0;
  pid_t pid = -1;
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
};

Origin start_origin() {
  int fds[2];
  if (pipe(fds) != 0) std::exit(2);
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const std::string small(64, 'x');
    TestServer server([&](const SeenRequest& req, Conn& c) {
      if (req.target == "/hang") {
        c.pause(std::chrono::milliseconds(5000));
        return;
      }
      if (req.target == "/big") {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(50u << 20) + "\r\n\r\n");
        std::string chunk(1 << 20, 'b');
        for (int i = 0; i < 50; ++i) c.write(chunk);
        return;
      }
      c.write(kelu::test::ok_text(small));
    });
    std::uint16_t port = server.port();
    if (write(fds[1], &port, sizeof port) != sizeof port) std::_Exit(2);
    for (;;) pause();
  }
  close(fds[1]);
  Origin o;
  o.pid = pid;
  if (read(fds[0], &o.port, sizeof o.port) != sizeof o.port) std::exit(2);
  close(fds[0]);
  return o;
}

int main() {
  Origin origin = start_origin();
  const std::string url = origin.url("/small");

  // Warm both paths up (connections, engine thread).
  for (int i = 0; i < 50; ++i) send_wait(args_for(url, "warm"));

  // 1. Sequential GETs, in alternating blocks so that every path sees the same machine load;
  // the ratio is that of the median block times. A second baseline has the same two thread
  // hand-overs as the engine (caller -> network thread -> caller) but nothing else: what is
  // left over against it is the engine's own cost.
  const int n = 2000, block = 100;
  curl_slist* same_headers = engine_like_headers();
  auto plain_handle = [&] {
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, same_headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_perform(e);  // the connection is open before the first block
    return e;
  };
  CURL* easy = plain_handle();
  std::mutex m;
  std::condition_variable cv;
  std::function<void()> job;
  bool stop = false;
  std::thread worker([&] {
    CURL* e = plain_handle();
    for (;;) {
      std::function<void()> j;
      {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return stop || job; });
        if (stop) break;
        j = std::move(job);
        job = nullptr;
      }
      curl_easy_perform(e);
      j();
    }
    curl_easy_cleanup(e);
  });
  std::vector<double> plain_blocks, engine_blocks, handoff_blocks;
  int failures = 0;
  for (int b = 0; b < n / block; ++b) {
    auto t0 = clock_type::now();
    for (int i = 0; i < block; ++i) curl_easy_perform(easy);
    plain_blocks.push_back(ms_since(t0));
    // The dispatcher receives its arguments already parsed: building them is not the path's cost.
    std::vector<kelu::core::Args> prepared;
    for (int i = 0; i < block; ++i)
      prepared.push_back(kelu::core::Args::from_json(args_for(url, "seq")));
    auto t1 = clock_type::now();
    for (auto& a : prepared) failures += send_wait(std::move(a)).ok ? 0 : 1;
    engine_blocks.push_back(ms_since(t1));
    auto th = clock_type::now();
    for (int i = 0; i < block; ++i) {
      std::promise<void> done;
      auto f = done.get_future();
      {
        std::lock_guard lock(m);
        job = [&done] { done.set_value(); };
      }
      cv.notify_one();
      f.get();
    }
    handoff_blocks.push_back(ms_since(th));
  }
  curl_easy_cleanup(easy);
  {
    std::lock_guard lock(m);
    stop = true;
  }
  cv.notify_one();
  worker.join();
  curl_slist_free_all(same_headers);
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  double plain_ms = 0, engine_ms = 0;
  for (double v : plain_blocks) plain_ms += v;
  for (double v : engine_blocks) engine_ms += v;
  double handoff_ms = 0;
  for (double v : handoff_blocks) handoff_ms += v;
  std::printf(
      "1. sequential GETs: %d through send_http_request %.1f ms, plain libcurl with reuse %.1f ms; "
      "ratio of median blocks %.3f (goal <= 1.15)%s\n"
      "   against plain libcurl on one other thread (the same two hand-overs): %.1f ms, ratio "
      "%.3f\n",
      n, engine_ms, plain_ms, median(engine_blocks) / median(plain_blocks),
      failures ? " FAILURES" : "", handoff_ms, median(engine_blocks) / median(handoff_blocks));

  // 2. Concurrent sends.
  const int concurrent = 500;
  int threads_before = thread_count();
  int threads_peak = threads_before;
  auto t2 = clock_type::now();
  std::vector<std::future<kelu::core::Reply>> futures;
  std::vector<std::shared_ptr<std::promise<kelu::core::Reply>>> promises;
  for (int i = 0; i < concurrent; ++i) {
    auto p = std::make_shared<std::promise<kelu::core::Reply>>();
    futures.push_back(p->get_future());
    kelu::http::send_http_request(
        kelu::core::Args::from_json(args_for(url, "c" + std::to_string(i))),
        [p](kelu::core::Reply r) { p->set_value(std::move(r)); });
    promises.push_back(p);
  }
  int ok = 0;
  for (auto& f : futures) {
    while (f.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
      threads_peak = std::max(threads_peak, thread_count());
    }
    ok += f.get().ok ? 1 : 0;
  }
  double conc_ms = ms_since(t2);
  double seq_per = engine_ms / n;
  std::printf(
      "2. concurrent sends: %d/%d completed in %.1f ms (%.2fx the sequential time per request); "
      "process threads: %d before, %d at peak (the origin runs in another process)\n",
      ok, concurrent, conc_ms, conc_ms / (seq_per * concurrent), threads_before, threads_peak);

  // 3. Cancel latency while the head is awaited: through cancel_http_request (which also wakes
  // the engine), and with the flag set directly so that only the 25 ms watcher can see it.
  auto cancel_latencies = [&](bool command) {
    const int cancels = 100;
    std::vector<double> lat;
    for (int i = 0; i < cancels; ++i) {
      std::string id = std::string(command ? "cancel-" : "poll-") + std::to_string(i);
      auto p = std::make_shared<std::promise<kelu::core::Reply>>();
      auto f = p->get_future();
      kelu::http::send_http_request(kelu::core::Args::from_json(args_for(origin.url("/hang"), id)),
                                    [p](kelu::core::Reply r) { p->set_value(std::move(r)); });
      std::shared_ptr<kelu::http::CancelFlag> flag;
      while (!flag) {
        {
          auto guard = kelu::http::cancel_registry().mutex.lock();
          auto it = kelu::http::cancel_registry().flags.find(id);
          if (it != kelu::http::cancel_registry().flags.end()) flag = it->second;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + (i * 7) % 23));
      auto tc = clock_type::now();
      if (command) {
        kelu::http::cancel_http_request(id);
      } else {
        flag->store(true);
      }
      auto r = f.get();
      lat.push_back(ms_since(tc));
      if (r.ok || r.error != "RequestCancelled")
        std::printf("   unexpected answer: %s\n", r.error.c_str());
    }
    std::sort(lat.begin(), lat.end());
    return std::make_pair(lat[lat.size() / 2], lat[lat.size() * 99 / 100]);
  };
  auto [p50, p99] = cancel_latencies(true);
  auto [w50, w99] = cancel_latencies(false);
  std::printf(
      "3. cancel latency: p50 %.1f ms, p99 %.1f ms (goal p99 <= 30 ms); watcher alone: p50 %.1f "
      "ms, "
      "p99 %.1f ms (poll period %d ms, ratio p99/period %.2f)\n",
      p50, p99, w50, w99, kelu::http::cancel_poll_interval_ms,
      w99 / kelu::http::cancel_poll_interval_ms);

  // 4. One 50 MB body, against plain libcurl reading the same body into memory.
  std::string plain_body;
  CURL* big_easy = curl_easy_init();
  curl_easy_setopt(big_easy, CURLOPT_URL, origin.url("/big").c_str());
  curl_easy_setopt(big_easy, CURLOPT_PROXY, "");
  curl_easy_setopt(
      big_easy, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
        static_cast<std::string*>(u)->append(d, s * n);
        return s * n;
      });
  curl_easy_setopt(big_easy, CURLOPT_WRITEDATA, &plain_body);
  auto t3 = clock_type::now();
  curl_easy_perform(big_easy);
  double plain_big_ms = ms_since(t3);
  curl_easy_cleanup(big_easy);
  std::string().swap(plain_body);
  long rss_before = rss_kb();
  std::atomic<bool> sampling{true};
  std::atomic<long> rss_peak{rss_before};
  std::thread sampler([&] {
    while (sampling.load()) {
      rss_peak.store(std::max(rss_peak.load(), rss_kb()));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  auto t4 = clock_type::now();
  auto big = send_wait(args_for(origin.url("/big"), "big"));
  double big_ms = ms_since(t4);
  rss_peak.store(std::max(rss_peak.load(), rss_kb()));
  sampling.store(false);
  sampler.join();
  long rss_after = rss_peak.load();
  double body_mb = 50.0;
  double grown_mb = static_cast<double>(rss_after - rss_before) / 1024.0;
  std::printf(
      "4. 50 MB body: %s in %.1f ms vs plain libcurl %.1f ms (ratio %.2f); peak memory grew %.1f "
      "MB, "
      "%.2fx the body (goal <= 3x)\n",
      big.ok ? "received" : big.error.c_str(), big_ms, plain_big_ms, big_ms / plain_big_ms,
      grown_mb, grown_mb / body_mb);
  kill(origin.pid, SIGTERM);
  waitpid(origin.pid, nullptr, 0);
  std::fflush(stdout);
  std::_Exit(0);
}
