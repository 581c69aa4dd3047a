// libFuzzer target for the readers of the two store files and of the set command's entry: none
// may crash, hang or overflow the stack, and whatever they accept must survive a write and a
// second read unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/json_text.hpp"
#include "request_log/log_format.hpp"
#include "response_display/records.hpp"

namespace {

// Aborts instead of using assert, which a build with NDEBUG would drop; libFuzzer reports the
// abort as a crash and keeps the input.
void check(bool condition) {
  if (!condition) std::abort();
}

// Refusing the input is a valid result. Once a store is accepted, its written form must be UTF-8
// and parse back to an equal store.
void display_store(std::string_view text) {
  using namespace kelu::response_display;
  const std::optional<DisplayStore> store = parse_display_store(text);
  if (!store) return;
  const std::string written = display_store_to_json(*store);
  check(kelu::core::is_valid_utf8(written));
  const std::optional<DisplayStore> again = parse_display_store(written);
  check(again.has_value() && *again == *store);
}

// Each accepted entry makes the round trip alone, as a single line, so one entry cannot hide a
// fault in another.
void request_log(std::string_view text) {
  using namespace kelu::request_log;
  for (const RequestLogEntry& e : parse_request_log(text)) {
    std::string line;
    write_request_log_entry_json(e, line);
    const std::optional<RequestLogEntry> again = parse_request_log_line(line);
    check(again.has_value() && *again == e);
  }
  check(newest_request_log_entries(text, 3).size() <= 3);
}

void entry_value(std::string_view text) {
  using namespace kelu::response_display;
  // Lone surrogate escapes are replaced before parsing, and parse errors give a discarded value
  // instead of an exception.
  const nlohmann::json value =
      nlohmann::json::parse(kelu::core::replace_lone_surrogate_escapes(text), nullptr, false);
  if (value.is_discarded()) return;
  DecodeResult<ResponseDisplayEntry> entry = response_display_entry_from_json(value);
  if (!entry) return;
  // The entry is wrapped in a small store under one key, listed in both order and entries, to
  // reuse the store's writer and reader.
  DisplayStore store;
  store.day = "2026-12-14";
  store.order.push_back("k");
  store.entries["k"] = entry.value();
  const std::optional<DisplayStore> again = parse_display_store(display_store_to_json(store));
  check(again.has_value() && again->entries.at("k") == entry.value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  display_store(text);
  request_log(text);
  entry_value(text);
  // Holds for every input, including bytes that all three readers refuse.
  check(kelu::core::is_valid_utf8(kelu::core::to_valid_utf8(text)));
  return 0;
}
