// Path resolution: the user's folders and pure path functions.

#include <filesystem>

#include "platform/folders.hpp"
#include "shell/host.hpp"
#include "shell/plugin.hpp"

namespace kelu::shell {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> directory(std::string_view name, const std::string& identifier) {
  using platform::Folder;
  using platform::known_folder;
  auto app_sub = [&](Folder f) -> std::optional<fs::path> {
    auto base = known_folder(f);
    if (!base) return std::nullopt;
    return *base / identifier;
  };
  if (name == "Home") return known_folder(Folder::home);
  if (name == "Download") return known_folder(Folder::downloads);
  if (name == "Document") return known_folder(Folder::documents);
  if (name == "Desktop") return known_folder(Folder::desktop);
  if (name == "Temp") return known_folder(Folder::temp);
  if (name == "Data" || name == "Config") return known_folder(Folder::roaming_app_data);
  if (name == "LocalData" || name == "Cache") return known_folder(Folder::local_app_data);
  if (name == "AppData" || name == "AppConfig") return app_sub(Folder::roaming_app_data);
  if (name == "AppLocalData" || name == "AppCache" || name == "AppLog") {
    return app_sub(Folder::local_app_data);
  }
  return std::nullopt;
}

std::vector<std::string> string_list(const core::Args& args, std::string_view cmd,
                                     std::string_view key) {
  const nlohmann::json* v = core::find_arg(args, cmd, key);
  if (v == nullptr || !v->is_array()) {
    throw core::ArgError(core::invalid_args_text(
        cmd, key,
        v == nullptr ? "command " + std::string(cmd) + " missing required key " + std::string(key)
                     : core::type_mismatch(*v, "a sequence of strings")));
  }
  std::vector<std::string> out;
  for (const auto& s : *v) {
    if (!s.is_string())
      throw core::ArgError(core::invalid_args_text(cmd, key, core::type_mismatch(s, "a string")));
    out.push_back(s.get<std::string>());
  }
  return out;
}

class PathPlugin : public Plugin {
 public:
  std::string_view name() const override { return "path"; }

  bool handle(PluginCall& call) override {
    const std::string& c = call.command;
    const std::string& n = call.full_name;
    auto ok = [&](nlohmann::json v) { call.respond(core::Reply::success(std::move(v))); };
    if (c == "resolve_directory") {
      const std::string dir = core::required_string(call.args, n, "directory");
      auto base = directory(dir, call.host.context().identifier);
      if (!base) {
        call.respond(core::Reply::failure("unknown path: " + dir));
        return true;
      }
      fs::path p = *base;
      if (auto sub = core::optional_string(call.args, n, "path")) p /= *sub;
      ok(p.lexically_normal().string());
      return true;
    }
    if (c == "join") {
      fs::path p;
      for (const auto& s : string_list(call.args, n, "paths")) p /= s;
      ok(p.lexically_normal().string());
      return true;
    }
    if (c == "resolve") {
      fs::path p = fs::current_path();
      for (const auto& s : string_list(call.args, n, "paths")) p /= s;
      ok(p.lexically_normal().string());
      return true;
    }
    if (c == "normalize") {
      const std::string path = core::required_string(call.args, n, "path");
      ok(path.empty() ? std::string(".") : fs::path(path).lexically_normal().string());
      return true;
    }
    if (c == "dirname" || c == "basename" || c == "extname" || c == "is_absolute") {
      const fs::path p = core::required_string(call.args, n, "path");
      if (c == "is_absolute") {
        ok(p.is_absolute());
      } else if (c == "dirname") {
        ok(p.parent_path().string());
      } else if (c == "extname") {
        const std::string ext = p.extension().string();
        if (ext.empty()) {
          call.respond(core::Reply::failure("path has no extension"));
        } else {
          ok(ext.substr(1));
        }
      } else {
        std::string base = p.filename().string();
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
