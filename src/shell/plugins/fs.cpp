// Text-file reading and writing, each inside its path scope.

#include <fstream>
#include <sstream>

#include "shell/host.hpp"
#include "shell/plugin.hpp"

namespace kelu::shell {
namespace {

class FsPlugin : public Plugin {
 public:
  std::string_view name() const override { return "fs"; }

  bool handle(PluginCall& call) override {
    // After the next line, false can only mean a write.
    const bool read = call.command == "read_text_file";
    if (!read && call.command != "write_text_file") return false;
    const std::string path = core::required_string(call.args, call.full_name, "path");
    std::string contents;
    if (!read) contents = core::required_string(call.args, call.full_name, "contents");
    // Files the user handed over (dropped, picked to open, named to save) need no scope.
    const bool granted =
        read ? call.host.dropped_files().allowed(path) : call.host.save_targets().allowed(path);
    // The two grants are separate: a file picked to open may be read without a scope, but writing
    // it still needs one. The check precedes any opening, since opening for writing would already
    // empty the file.
    if (!granted &&
        !call.host.capabilities().path_allowed(call.full_name, path, call.host.scope_resolver())) {
      call.respond(core::Reply::failure("forbidden path: " + path));
      return true;
    }
    if (read) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        call.respond(core::Reply::failure("failed to open file at path: " + path));
        return true;
      }
      std::ostringstream s;
      // Copies the whole file into memory, byte for byte. An empty file gives an empty string and
      // still counts as a success.
      s << in.rdbuf();
      call.respond(core::Reply::success(s.str()));
      return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    // Closed before the test because buffered data may fail only when flushed. A failed open also
    // leaves the stream in error, so one test covers opening, writing and closing.
    out.close();
    if (!out) {
      call.respond(core::Reply::failure("failed to write file at path: " + path));
      return true;
    }
    call.respond(core::Reply::success());
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_fs_plugin() { return std::make_unique<FsPlugin>(); }

}  // namespace kelu::shell
