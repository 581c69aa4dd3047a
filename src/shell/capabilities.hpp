#pragma once
// The capability list: which plug-in commands the pages of our origin in window "main" may call,
// and the path and URL scopes of the file and opener commands.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelu::shell {

// Resolves the scope variables ($HOME, $DOWNLOAD, ...) to folders.
using ScopeVariableResolver =
    std::function<std::optional<std::filesystem::path>(std::string_view variable)>;

class CapabilityList {
 public:
  // Parses config/capabilities.json as embedded. Throws on a malformed list.
  static CapabilityList parse(const nlohmann::json& list);

  // The full command name ("plugin:fs|read_text_file") from `window`, with `trusted_origin`
  // telling whether the page shows our own origin.
  bool allows(std::string_view command, std::string_view window, bool trusted_origin) const;
  static std::string refusal_text(std::string_view command);

  bool has_path_scope(std::string_view command) const;
  // Canonical path (symlinks and ".." resolved) inside one of the command's allowed folders.
  bool path_allowed(std::string_view command, const std::filesystem::path& path,
                    const ScopeVariableResolver& resolve) const;
  // The opener's URL patterns ("mailto:*", "https://*", ...).
  bool url_allowed(std::string_view url) const;

  std::size_t command_count() const { return allowed_.size(); }
  const std::set<std::string>& windows() const { return windows_; }

 private:
  std::set<std::string, std::less<>> allowed_;
  std::map<std::string, std::vector<std::string>, std::less<>> path_scopes_;
  std::vector<std::string> url_allow_;
  std::vector<std::string> url_deny_;
  std::set<std::string> windows_;
  bool remote_ = false;
};

// "*" matches any run of characters, everything else literally.
bool glob_match(std::string_view pattern, std::string_view text);
// Canonical form of a path that may not exist yet: symlinks of the existing part resolved.
std::filesystem::path canonical_for_scope(const std::filesystem::path& path);

}  // namespace kelu::shell
