/*
 * Decides which plug-in commands a page may call and which paths and URLs they may touch. parse()
 * fills the sets once, and the const queries then read them. The queries lean towards refusal: an
 * unknown command, an unresolvable path or an unmatched URL yields false. Paths are compared in
 * canonical form, component by component, and URLs by a wildcard match on their text.
 */
#include "shell/capabilities.hpp"

#include <functional>
#include <stdexcept>

namespace kelu::shell {

CapabilityList CapabilityList::parse(const nlohmann::json& list) {
  CapabilityList c;
  for (const auto& w : list.at("windows")) c.windows_.insert(w.get<std::string>());
  c.remote_ = list.value("remote", false);
  for (const auto& p : list.at("permissions")) {
    // A plain string allows the command without a path scope; the object form also gives it
    // folders.
    if (p.is_string()) {
      c.allowed_.insert(p.get<std::string>());
      continue;
    }
    const std::string id = p.at("identifier").get<std::string>();
    c.allowed_.insert(id);
    // The entry is created even if "allow" is missing, so such a command counts as scoped and
    // path_allowed() refuses it everywhere.
    auto& scope = c.path_scopes_[id];
    for (const auto& a : p.value("allow", nlohmann::json::array())) {
      scope.push_back(a.get<std::string>());
    }
  }
  if (auto s = list.find("scopes"); s != list.end()) {
    if (auto o = s->find("opener"); o != s->end()) {
      for (const auto& a : o->value("allow", nlohmann::json::array())) {
        c.url_allow_.push_back(a.get<std::string>());
      }
      for (const auto& d : o->value("deny", nlohmann::json::array())) {
        c.url_deny_.push_back(d.get<std::string>());
      }
    }
  }
  return c;
}

bool CapabilityList::allows(std::string_view command, std::string_view window,
                            bool trusted_origin) const {
  if (!trusted_origin && !remote_) return false;
  // The window has to be listed even for a trusted origin.
  if (windows_.find(std::string(window)) == windows_.end()) return false;
  return allowed_.find(command) != allowed_.end();
}

std::string CapabilityList::refusal_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

bool CapabilityList::has_path_scope(std::string_view command) const {
  return path_scopes_.find(command) != path_scopes_.end();
}

// An empty result means that no reliable form exists, and within() treats it as no match.
std::filesystem::path canonical_for_scope(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(path, ec);
  if (ec) return {};
  std::filesystem::path canon = std::filesystem::weakly_canonical(abs, ec);
  if (ec) return {};
  // weakly_canonical leaves a dangling link unresolved, yet a write would follow it and create
  // its target wherever it points: no canonical form for such a path.
  std::filesystem::path prefix;
  // Walks down from the root to the first part that does not exist. For "/home/u/new/a.txt" with
  // no "new", the walk stops there and the path is accepted; if "new" is a link to a missing
  // target, the path is given up.
  for (const auto& part : canon) {
    prefix /= part;
    if (std::filesystem::exists(prefix, ec)) continue;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(prefix, ec))) return {};
    break;
  }
  return canon.lexically_normal();
}

namespace {

// Comparing whole components keeps "/home/u/Down" from covering "/home/u/Downloads", which a text
// prefix test would allow. The base itself counts as within.
bool within(const std::filesystem::path& base, const std::filesystem::path& path) {
  if (base.empty() || path.empty()) return false;
  auto b = base.begin();
  auto p = path.begin();
  for (; b != base.end(); ++b, ++p) {
    // A path such as "/a/b/" iterates with an empty last component, which has no partner in
    // "/a/b/c".
    if (b->empty() && std::next(b) == base.end()) break;  // trailing separator
    if (p == path.end() || *b != *p) return false;
  }
  return true;
}

}  // namespace

bool CapabilityList::path_allowed(std::string_view command, const std::filesystem::path& path,
                                  const ScopeVariableResolver& resolve) const {
  auto it = path_scopes_.find(command);
  if (it == path_scopes_.end()) return false;
  // Relative paths are refused here, because canonical_for_scope() would otherwise resolve them
  // against the working directory.
  if (path.empty() || !path.is_absolute()) return false;
  const std::filesystem::path target = canonical_for_scope(path);
  if (target.empty()) return false;
  for (const std::string& pattern : it->second) {
    // Every pattern is a folder variable followed by "/**".
    const auto slash = pattern.find('/');
    if (pattern.empty() || pattern[0] != '$' || slash == std::string::npos ||
        pattern.substr(slash) != "/**") {
      continue;
    }
    auto folder = resolve(std::string_view(pattern).substr(1, slash - 1));
    if (!folder) continue;
    // The folder is canonicalised too: if it is itself reached through a link, its raw form would
    // not match the resolved target.
    const std::filesystem::path base = canonical_for_scope(*folder);
    if (within(base, target)) return true;
  }
  return false;
}

// Greedy matching that remembers the latest star and the text position it has consumed up to. With
// "a*c" and "abcc", the star first takes nothing, then "b", then "bc", and the last "c" matches
// the end.
bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Let the latest star take one more character and retry. Earlier stars need no retry, as the
      // latest one can absorb whatever they would have.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool CapabilityList::url_allowed(std::string_view url) const {
  // Denials are tested first, so a URL matching both lists is refused.
  for (const auto& d : url_deny_) {
    if (glob_match(d, url)) return false;
  }
  for (const auto& a : url_allow_) {
    if (glob_match(a, url)) return true;
  }
  return false;
}

}  // namespace kelu::shell
