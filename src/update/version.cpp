/*
 * Ranks two version texts by parsing each into numeric core parts and pre-release identifiers,
 * then comparing the cores first and the identifiers only on a tie. Text that does not parse gives
 * no result instead of a lowest rank, so callers must handle nullopt.
 */
#include "update/version.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace kelu::update {
namespace {

// parse fills core with one to four numbers; an empty pre marks a full release.
struct Parsed {
  std::vector<std::uint64_t> core;
  std::vector<std::string> pre;
};

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Keeps empty pieces, so "1..2" gives "1", "" and "2" and parse can refuse the gap. The views
// point into s.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t at = s.find(sep, pos);
    out.push_back(s.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos));
    if (at == std::string_view::npos) return out;
    pos = at + 1;
  }
}

std::optional<Parsed> parse(std::string_view v) {
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  if (!v.empty() && (v.front() == 'v' || v.front() == 'V')) v.remove_prefix(1);
  // Cut before the dash is searched, since build metadata may contain one: "1.2.0+a-b" has no
  // pre-release.
  if (auto plus = v.find('+'); plus != std::string_view::npos) v = v.substr(0, plus);
  std::string_view core = v, pre;
  if (auto dash = v.find('-'); dash != std::string_view::npos) {
    core = v.substr(0, dash);
    pre = v.substr(dash + 1);
    if (pre.empty()) return std::nullopt;
  }
  Parsed p;
  for (auto part : split(core, '.')) {
    // At most 18 digits always fit in 64 bits, so stoull cannot throw.
    if (!all_digits(part) || part.size() > 18) return std::nullopt;
    p.core.push_back(std::stoull(std::string(part)));
  }
  if (p.core.empty() || p.core.size() > 4) return std::nullopt;
  if (!pre.empty()) {
    for (auto id : split(pre, '.')) {
      if (id.empty()) return std::nullopt;
      p.pre.emplace_back(id);
    }
  }
  return p;
}

// Numbers compare by value, so "9" ranks below "10"; as text it would rank above.
int compare_ids(const std::string& a, const std::string& b) {
  bool na = all_digits(a) && a.size() <= 18, nb = all_digits(b) && b.size() <= 18;
  if (na && nb) {
    auto x = std::stoull(a), y = std::stoull(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (na != nb) return na ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
  return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  auto x = parse(a), y = parse(b);
  if (!x || !y) return std::nullopt;
  std::size_t n = std::max(x->core.size(), y->core.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Missing parts count as zero, which makes "1.2" equal to "1.2.0".
    std::uint64_t l = i < x->core.size() ? x->core[i] : 0, r = i < y->core.size() ? y->core[i] : 0;
    if (l != r) return l < r ? -1 : 1;
  }
  if (x->pre.empty() != y->pre.empty()) return x->pre.empty() ? 1 : -1;
  for (std::size_t i = 0; i < std::min(x->pre.size(), y->pre.size()); ++i) {
    if (int c = compare_ids(x->pre[i], y->pre[i]); c != 0) return c;
  }
  // With a common start the longer list is newer: "1.0-rc" ranks below "1.0-rc.1".
  if (x->pre.size() != y->pre.size()) return x->pre.size() < y->pre.size() ? -1 : 1;
  return 0;
}

}  // namespace kelu::update
