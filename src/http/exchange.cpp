/*
 * Turns one set of send arguments into a transfer, and its outcome into a payload or an error
 * text. perform_http_request checks the cancel flag and fills a TransferRequest; when there are
 * file parts, it reads them on the blocking pool first. Both paths end in launch, which starts the
 * timer and hands the request to the engine. The completion maps the engine's result kind to an
 * error text or calls shape_response, then passes the outcome to the caller's callback.
 */
#include "http/exchange.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/task_pool.hpp"
#include "http/status_text.hpp"
#include "http/text.hpp"

namespace kelu::http {
namespace {

std::string send_method(const std::string& method) {
  std::string up = upper_method(method);
  // HEAD and OPTIONS, which the interface offers, go out as themselves; any other unknown
  // text is sent as GET.
  for (const char* m : {"GET", "PUT", "POST", "PATCH", "DELETE", "HEAD", "OPTIONS"}) {
    if (up == m) return up;
  }
  return "GET";
}

// The whole file, or the system's description of the failure.
bool read_file(const std::string& path, std::string& out, std::string& error) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    int e = errno;
    error = std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")";
    return false;
  }
  char buf[65536];
  for (;;) {
    std::size_t n = std::fread(buf, 1, sizeof buf, f);
    out.append(buf, n);
    // A short read means end of file or an error, and ferror tells them apart. A file of exactly
    // 65536 bytes takes a second read that returns 0.
    if (n < sizeof buf) {
      if (std::ferror(f)) {
        // Saved before fclose, which may overwrite errno.
        int e = errno;
        error = std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")";
        std::fclose(f);
        return false;
      }
      break;
    }
  }
  std::fclose(f);
  return true;
}

struct Prepared {
  TransferRequest request;
  std::string error;  // set when building failed
};

void launch(ClientHandle client, TransferRequest request, ExchangeDone done) {
  // Set here rather than while building, so reading part files does not count towards the response
  // time.
  request.started = std::chrono::steady_clock::now();
  start_transfer(std::move(client), std::move(request),
                 [done = std::move(done)](TransferResult r) mutable {
                   constexpr std::size_t inline_shape_limit = std::size_t{64} * 1024;
                   std::size_t body_size = r.body.size();
                   // Shaping copies and converts the body: a large one is shaped off the engine
                   // thread.
                   auto shape = [r = std::move(r), done = std::move(done)]() mutable {
                     ExchangeResult out;
                     using Kind = TransferResult::Kind;
                     switch (r.kind) {
                       case Kind::response:
                         out.ok = true;
                         out.payload = shape_response(r.head, std::move(r.body), r.body_bytes);
                         break;
                       case Kind::cancelled: out.error = request_cancelled_text; break;
                       // after_attempt in run.cpp looks for this prefix when it decides on a
                       // direct retry, so the two must stay in step.
                       case Kind::send_error: out.error = network_error_prefix + r.error; break;
                       case Kind::part_error:
                         out.error = "Multipart file part error: " + r.error;
                         break;
                       case Kind::body_error:
                       case Kind::stopped: out.error = r.error; break;
                     }
                     done(std::move(out));
                   };
                   // A body of exactly 65536 bytes is still shaped here; one byte more goes to a
                   // task.
                   if (body_size <= inline_shape_limit) {
                     shape();
                   } else {
                     core::spawn(std::move(shape));
                   }
                 });
}

}  // namespace

HttpResponsePayload shape_response(const ResponseHead& head, std::string body, std::uint64_t size) {
  HttpResponsePayload p;
  p.status = head.status;
  p.statusText = std::string(status_reason(head.status));
  p.timeMs = head.time_ms;
  for (const auto& [name, value] : head.lines) {
    bool plain = true;
    // Printable ASCII and tab pass. One other byte, such as 0xE9, drops the whole header line from
    // the payload.
    for (unsigned char c : value) plain = plain && ((c >= 0x20 && c <= 0x7E) || c == '\t');
    if (!plain) continue;
    // Lower case makes the lookup below work and merges spellings: after "X-A: 1" and "x-a: 2"
    // there is one entry, x-a with 2.
    p.headers.set(lower_ascii(utf8_lossy(name)), value);
  }
  auto ct = p.headers.find("content-type");
  p.contentType = ct != p.headers.end() ? ct->second : "text/plain";
  // The engine's byte count, not the length of the text, which can change when invalid UTF-8 is
  // replaced.
  p.sizeBytes = size;
  p.body = utf8_lossy(std::move(body));
  return p;
}

void perform_http_request(ClientHandle client, const SendHttpRequestArgs& args,
                          std::shared_ptr<CancelFlag> flag, ExchangeDone done) {
  // Reports through a task, so done does not run inside this call. It moves done out and can
  // therefore be used once.
  auto fail = [&done](std::string text) {
    core::spawn([done = std::move(done), text = std::move(text)] {
      ExchangeResult r;
      r.error = text;
      done(std::move(r));
    });
  };
  // Also stops the direct retry when the flag was set during the first attempt.
  if (flag && flag->load()) return fail(request_cancelled_text);

  TransferRequest req;
  req.cancel = std::move(flag);
  req.total_timeout_ms = engine_settings().total_timeout_ms;
  req.method = send_method(args.method);
  req.url = args.url;
  std::map<std::string, std::string> headers = args.headers;
  headers["Kelu"] = "Desktop-Client";
  bool multipart = args.multipartParts.has_value();
  for (const auto& [name, value] : headers) {
    // A multipart content type has to name the boundary between the parts, which the caller's
    // header cannot know.
    if (multipart && iequals_ascii(name, "content-type")) continue;
    req.headers.emplace_back(name, value);
  }
  if (!multipart) {
    // An empty text is treated as no body: req.body stays unset.
    if (args.body && !args.body->empty()) req.body = *args.body;
    return launch(std::move(client), std::move(req), std::move(done));
  }
  bool has_files = false;
  for (const auto& p : *args.multipartParts) has_files = has_files || p.kind == "file";
  // Holds its own copy of the parts because it may run on another thread after args is gone.
  auto build_parts = [parts = *args.multipartParts](TransferRequest& r, std::string& error) {
    std::vector<MultipartPart> out;
    for (const auto& p : parts) {
      MultipartPart part;
      part.name = p.fieldName;
      if (p.kind == "file") {
        std::string path = p.filePath.value_or("");
        if (trim_unicode(path).empty()) {
          error = "Multipart file path is missing";
          return false;
        }
        std::string why;
        if (!read_file(path, part.data, why)) {
          error = std::string("Read file failed (").append(path).append("): ").append(why);
          return false;
        }
        std::string name = p.fileName.value_or("");
        part.file_name = trim_unicode(name).empty() ? "file" : name;
        part.content_type = "application/octet-stream";
      } else {
        part.data = p.value.value_or("");
      }
      out.push_back(std::move(part));
    }
    r.multipart = std::move(out);
    return true;
  };
  if (!has_files) {
    std::string error;
    // Without file parts neither failing branch can be reached, so the result is not checked.
    build_parts(req, error);
    return launch(std::move(client), std::move(req), std::move(done));
  }
  // Files are read on the blocking-I/O pool, one after another, before anything is sent.
  core::spawn_blocking([client = std::move(client), req = std::move(req), done = std::move(done),
                        build_parts = std::move(build_parts)]() mutable {
    std::string error;
    if (!build_parts(req, error)) {
      core::spawn([done = std::move(done), error = std::move(error)] {
        ExchangeResult r;
        r.error = error;
        done(std::move(r));
      });
      return;
    }
    launch(std::move(client), std::move(req), std::move(done));
  });
}

}  // namespace kelu::http
