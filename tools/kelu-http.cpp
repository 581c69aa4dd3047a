// Sends one request the way the dispatcher does and prints the answer as one JSON line:
//   kelu-http '{"requestId":"1","method":"GET","url":"http://127.0.0.1:8080/","headers":{},
//               "useSystemProxy":false,"logRequest":false}'
// With no argument the arguments are read from standard input.

#include <future>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "core/args.hpp"
#include "http/commands.hpp"

int main(int argc, char** argv) {
  std::string text;
  if (argc > 1) {
    text = argv[1];
  } else {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  nlohmann::json args = nlohmann::json::parse(text, nullptr, false);
  if (args.is_discarded()) {
    std::cerr << "kelu-http: the arguments are not JSON\n";
    return 2;
  }
  std::promise<kelu::core::Reply> answer;
  kelu::http::send_http_request(kelu::core::Args::from_json(args),
                                [&answer](kelu::core::Reply r) { answer.set_value(std::move(r)); });
  kelu::core::Reply r = answer.get_future().get();
  if (r.ok) {
    // The answer's own text, so the record keeps its member order.
    std::cout << "{\"ok\":true,\"value\":" << r.json_text() << "}\n";
  } else {
    std::cout << nlohmann::json{{"ok", false}, {"error", r.error}}.dump() << "\n";
  }
  return r.ok ? 0 : 1;
}
