// Path resolution: the user's folders and pure path functions.

#include <filesystem>

#include "platform/folders.hpp"
#include "shell/host.hpp"
#include "shell/plugin.hpp"

namespace kelu::shell {
namespace {

namespace fs = std::filesystem;

// The directory numbers of the page's path API (7 is the user's Downloads folder).
std::optional<fs::path> directory(std::uint64_t number, const std::string& identifier) {
  using platform::Folder;
  using platform::known_folder;
  // Appends the app's identifier to a base folder and passes on a missing base as no value. The
  // folder is only named here, not created.
  auto app_sub = [&](Folder f) -> std::optional<fs::path> {
    auto base = known_folder(f);
    if (!base) return std::nullopt;
    return *base / identifier;
  };
  switch (number) {
    case 1: return known_folder(Folder::home);
    case 2: return known_folder(Folder::desktop);
    case 3: return known_folder(Folder::documents);
    case 4: return known_folder(Folder::temp);
    case 5:
    case 10: return known_folder(Folder::roaming_app_data);  // data, config
    case 6:
    case 11: return known_folder(Folder::local_app_data);  // local data, cache
    case 7: return known_folder(Folder::downloads);
    case 8:
    case 12: return app_sub(Folder::roaming_app_data);  // the app's data and config
    case 9:
    case 13:
    case 14: return app_sub(Folder::local_app_data);  // the app's local data, cache and log
    // An unknown number and a folder the platform cannot name both end as no value, so
    // `resolve_directory` gives the same failure for both.
    default: return std::nullopt;
  }
}

class PathPlugin : public Plugin {
 public:
  std::string_view name() const override { return "path"; }

  bool handle(PluginCall& call) override {
    const std::string& c = call.command;
    const std::string& n = call.full_name;
    auto ok = [&](nlohmann::json v) { call.respond(core::Reply::success(std::move(v))); };
    if (c == "resolve_directory") {
      const std::uint64_t dir = core::required_u64(call.args, n, "directory");
      auto base = directory(dir, call.host.context().identifier);
      if (!base) {
        call.respond(core::Reply::failure("unknown directory: " + std::to_string(dir)));
        return true;
      }
      fs::path p = *base;
      // Appending follows the standard path rules: "a/b" goes below the base, while an absolute
      // path replaces it.
      if (auto sub = core::optional_string(call.args, n, "path")) p /= *sub;
      // Works on the text alone: "x/./b/../c" becomes "x/c", with no disk access and no symbolic
      // links followed.
      ok(p.lexically_normal().string());
      return true;
    }
    if (c == "join") {
      fs::path p;
      // ["a", "b", "../c"] gives "a/c", and an absolute item discards those before it. An empty
      // list gives an empty string.
      for (const auto& s : core::required_string_list(call.args, n, "paths")) p /= s;
      ok(p.lexically_normal().string());
      return true;
    }
    if (c == "resolve") {
      // Starts from the process's current folder, so relative items yield an absolute path; an
      // absolute item replaces that start.
      fs::path p = fs::current_path();
      for (const auto& s : core::required_string_list(call.args, n, "paths")) p /= s;
      ok(p.lexically_normal().string());
      return true;
    }
    if (c == "normalize") {
      const std::string path = core::required_string(call.args, n, "path");
      // The empty path is handled apart because normalizing it leaves it empty, whereas "a/.."
      // does become ".".
      ok(path.empty() ? std::string(".") : fs::path(path).lexically_normal().string());
      return true;
    }
    if (c == "dirname" || c == "basename" || c == "extname" || c == "is_absolute") {
      const fs::path p = core::required_string(call.args, n, "path");
      if (c == "is_absolute") {
        ok(p.is_absolute());
      } else if (c == "dirname") {
        // "/a/b" gives "/a", "/a/b/" gives "/a/b", and a bare "b" gives an empty string.
        ok(p.parent_path().string());
      } else if (c == "extname") {
        // Takes the last extension with its dot, which the reply drops: "x.tar.gz" answers "gz". A
        // name like ".profile" counts as having none and fails.
        const std::string ext = p.extension().string();
        if (ext.empty()) {
          call.respond(core::Reply::failure("path has no extension"));
        } else {
          ok(ext.substr(1));
        }
      } else {
        std::string base = p.filename().string();
        // The ending is compared literally, dot included: "notes.txt" with ".txt" gives "notes",
        // with "txt" it gives "notes.". The base must be longer than the ending, so a file named
        // just ".txt" keeps its name.
        if (auto ext = core::optional_string(call.args, n, "ext");
            ext && base.size() > ext->size() && base.ends_with(*ext)) {
          base.resize(base.size() - ext->size());
        }
        ok(base);
      }
      return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_path_plugin() { return std::make_unique<PathPlugin>(); }

}  // namespace kelu::shell
