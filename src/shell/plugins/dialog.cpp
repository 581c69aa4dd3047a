// File open and save dialogs and message boxes, on the main thread with the native chooser;
// the call is answered when the user closes the dialog. Files the user picks to open may be read
// for the rest of the run, as dropped files may, and the file named in a save dialog may be
// written: the user handed them to the app.

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/host.hpp"
#include "shell/plugin.hpp"

namespace kelu::shell {
namespace {

// Lives on the heap from the moment the dialog is shown until `on_response` deletes it, since the
// function that creates it returns long before the user answers.
struct DialogRequest {
  core::Responder respond;
  bool multiple = false;
  Host* grant_to = nullptr;  // set for opening files (not for picking folders)
  bool save = false;
  // The filters' extensions: a caller may add one to a chosen name that lacks it.
  std::vector<std::string> extensions;
};

// Turns each filter object into a GTK filter: extensions ["png", "jpg"] become the patterns
// "*.png" and "*.jpg". Anything but an array adds no filter.
void add_filters(GtkFileChooser* chooser, const nlohmann::json& filters) {
  if (!filters.is_array()) return;
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.value("name", "").c_str());
    for (const auto& ext : f.value("extensions", nlohmann::json::array())) {
      if (!ext.is_string()) continue;
      const std::string e = ext.get<std::string>();
      // A lone "*" stays as it is, since "*.*" would hide names without a dot. The temporary
      // string lives until the call is over, so its pointer stays valid that long.
      gtk_file_filter_add_pattern(filter, e == "*" ? "*" : ("*." + e).c_str());
    }
    // The new filter has a floating reference, which the chooser takes over, so it is not released
    // here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// Flattens the extensions of all filters into one list for `on_response`. "*" and empty entries
// name no suffix, and one with a slash is left out because appending it to the chosen name would
// point to another path.
std::vector<std::string> filter_extensions(const nlohmann::json& filters) {
  std::vector<std::string> out;
  if (!filters.is_array()) return out;
  for (const auto& f : filters)
    for (const auto& ext : f.value("extensions", nlohmann::json::array()))
      if (ext.is_string() && ext.get<std::string>() != "*" && !ext.get<std::string>().empty() &&
          ext.get<std::string>().find('/') == std::string::npos)
        out.push_back(ext.get<std::string>());
  return out;
}

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
// Frees the list nodes and the strings in them, both of which the chooser hands over to the
// caller.
struct FileNamesFree {
  void operator()(GSList* names) const { g_slist_free_full(names, g_free); }
};

// Owns the dialog (made in `open`) and the request from here on.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // A native chooser belongs to whoever created it, unlike a GTK window, so the reference from
  // `open` or `save` is released here. The running signal emission keeps the object alive until
  // the handler is done.
  const std::unique_ptr<GtkNativeDialog, ObjectUnref> owned(dialog);
  std::unique_ptr<DialogRequest> request(static_cast<DialogRequest*>(data));
  // Stays null when the user cancels, which the page receives as a success without a file.
  nlohmann::json result = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (request->multiple) {
      result = nlohmann::json::array();
      const std::unique_ptr<GSList, FileNamesFree> files(gtk_file_chooser_get_filenames(chooser));
      for (GSList* f = files.get(); f != nullptr; f = f->next) {
        // Granted before the reply goes out, so the page can read the file as soon as it has the
        // name.
        if (request->grant_to)
          request->grant_to->dropped_files().allow(static_cast<char*>(f->data));
        result.push_back(static_cast<char*>(f->data));
      }
    } else {
      g_autofree gchar* name = gtk_file_chooser_get_filename(chooser);
      // The name is null when the choice has no local path; the result then stays null as for a
      // cancel.
      if (name != nullptr && request->save) {
        const std::string chosen = name;
        request->grant_to->save_targets().allow(chosen);
        // The page may append an extension after the dialog, so those names are granted too. With
        // "txt" and "md", choosing "notes" also allows "notes.txt" and "notes.md"; choosing
        // "notes.txt" also allows "notes.txt.md", as each extension is tested by itself.
        for (const auto& e : request->extensions) {
          const std::string suffix = "." + e;
          // The length test comes first because the subtraction would wrap around for a name
          // shorter than the suffix, such as "a" against ".txt", and `compare` would throw.
          if (chosen.size() < suffix.size() ||
              chosen.compare(chosen.size() - suffix.size(), suffix.size(), suffix) != 0)
            request->grant_to->save_targets().allow(chosen + suffix);
        }
        // The name goes back as chosen, without any of the added suffixes.
        result = name;
      } else if (name != nullptr) {
        if (request->grant_to) request->grant_to->dropped_files().allow(name);
        result = name;
      }
    }
  }
  request->respond(core::Reply::success(std::move(result)));
}

class DialogPlugin : public Plugin {
 public:
  std::string_view name() const override { return "dialog"; }

  // Returns true as soon as the dialog is posted; the reply follows later from the response
  // handler on the main thread.
  bool handle(PluginCall& call) override {
    if (call.command == "message") {
      show_message(call);
      return true;
    }
    if (call.command != "open" && call.command != "save") return false;
    const bool save = call.command == "save";
    // The options may come nested under "options" or directly as the arguments.
    nlohmann::json options = call.args.object.value("options", call.args.object);
    Host* host = &call.host;
    // Captures copies of the options and the responder, because `call` is only a reference and may
    // be gone when this runs.
    Host::run_on_main([host, save, options, respond = call.respond] {
      const bool directory = options.value("directory", false);
      GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                    : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                : GTK_FILE_CHOOSER_ACTION_OPEN;
      const std::string title = options.value("title", save ? "Save" : "Open");
      GtkFileChooserNative* dialog =
          gtk_file_chooser_native_new(title.c_str(), host->window(), action, nullptr, nullptr);
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
      // Multiple selection is ignored for saving: the list branch of `on_response` grants reading,
      // not writing.
      auto* request = new DialogRequest{
          respond, !save && options.value("multiple", false), directory ? nullptr : host, save, {}};
      if (save)
        request->extensions = filter_extensions(options.value("filters", nlohmann::json::array()));
      gtk_file_chooser_set_select_multiple(chooser, request->multiple);
      if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      add_filters(chooser, options.value("filters", nlohmann::json::array()));
      // An existing folder is opened as it is. For saving, another path is split: "/home/u/a.txt"
      // opens "/home/u" and suggests "a.txt". For opening, a path that is not a folder is ignored.
      if (auto d = options.find("defaultPath"); d != options.end() && d->is_string()) {
        const std::string path = d->get<std::string>();
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
          gtk_file_chooser_set_current_folder(chooser, path.c_str());
        } else if (save) {
          g_autofree gchar* dir = g_path_get_dirname(path.c_str());
          g_autofree gchar* base = g_path_get_basename(path.c_str());
          // A missing parent folder leaves the chooser where it is, yet the file name is still
          // suggested.
          if (g_file_test(dir, G_FILE_TEST_IS_DIR))
            gtk_file_chooser_set_current_folder(chooser, dir);
          gtk_file_chooser_set_current_name(chooser, base);
        }
      }
      g_signal_connect(dialog, "response", G_CALLBACK(on_response), request);
      gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    });
    return true;
  }

 private:
  // Reads the arguments before posting, so that a bad one is met inside `handle` and not in a GTK
  // callback.
  static void show_message(PluginCall& call) {
    const std::string message = core::required_string(call.args, call.full_name, "message");
    const std::string title =
        core::optional_string(call.args, call.full_name, "title").value_or("");
    const std::string kind =
        core::optional_string(call.args, call.full_name, "kind").value_or("info");
    Host* host = &call.host;
    Host::run_on_main([host, message, title, kind, respond = call.respond] {
      // Any kind other than "error" and "warning" is shown as information.
      GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                            : kind == "warning" ? GTK_MESSAGE_WARNING
                                                : GTK_MESSAGE_INFO;
      // The message goes through "%s" so that a percent sign in it is shown and not taken for a
      // format.
      GtkWidget* dialog = gtk_message_dialog_new(host->window(), GTK_DIALOG_MODAL, type,
                                                 GTK_BUTTONS_OK, "%s", message.c_str());
      if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
      // A heap copy that outlives this function; the response handler takes ownership and frees
      // it.
      auto* r = new core::Responder(respond);
      // The plus sign turns the lambda into a plain function pointer, which the cast to a GLib
      // callback needs. The response value is ignored, so closing the box and pressing OK both
      // answer true.
      g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
                         std::unique_ptr<core::Responder> done(static_cast<core::Responder*>(data));
                         gtk_widget_destroy(GTK_WIDGET(d));
                         (*done)(core::Reply::success(true));
                       }),
                       r);
      gtk_widget_show(dialog);
    });
  }
};

}  // namespace

std::unique_ptr<Plugin> make_dialog_plugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace kelu::shell
