#pragma once
// The result of decoding a parsed JSON value into a record: the record, or why it failed.

#include <optional>
#include <string>
#include <utility>

namespace kelu::response_display {

template <class T>
class DecodeResult {
 public:
  DecodeResult(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  static DecodeResult failure(const std::string& message) {
    DecodeResult r;
    r.error_ = message;
    return r;
  }
  explicit operator bool() const { return value_.has_value(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  const std::string& error() const { return error_; }

 private:
  DecodeResult() = default;
  std::optional<T> value_;
  std::string error_;
};

}  // namespace kelu::response_display
