#pragma once
// The signed self-update: the manifest at the build's endpoint names the latest version and,
// per platform, the package address and its minisign signature. A package is downloaded once
// into memory, verified there, and only those verified bytes are installed.
//
// Manifest (JSON):
//   {"version": "1.0.8", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<base64 .minisig>"}}}

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace kelu::update {

struct UpdateSettings {
  std::string endpoint;         // the manifest address
  std::string public_key;       // minisign public key (the build setting)
  std::string current_version;  // the installed version
  std::string platform;         // manifest key of this platform, e.g. "linux-x86_64"
  std::filesystem::path target;  // the executable to replace; empty: the running one
  long check_timeout_ms = 30000;
  std::uint64_t max_package_bytes = 512ull * 1024 * 1024;
};

struct Manifest {
  std::string version, notes, pub_date, url, signature;
  nlohmann::json raw;
};

// The manifest of `platform`, or why it cannot be used.
std::variant<Manifest, std::string> parse_manifest(std::string_view body, std::string_view platform);

// https everywhere; plain http only to this machine.
bool transport_allowed(const std::string& url);

struct CheckOutcome {
  std::optional<Manifest> update;  // set when the manifest names a newer version
  std::string error;               // set when the check failed
};
void check_for_update(const UpdateSettings& settings, std::function<void(CheckOutcome)> done);

// Everything before writing: the signature over `package`, the key id, the trusted comment and
// that the signed version is the manifest's. Empty when the package may be installed.
std::string verify_package(const UpdateSettings& settings, const Manifest& manifest, std::string_view package);

// Events on `on_event`: {"event":"Started","data":{"contentLength":N}} (N omitted when unknown),
// one {"event":"Progress","data":{"chunkLength":n}} per received chunk, {"event":"Finished"}.
// `done` gets an empty text after a complete install, else the error.
void download_and_install(const UpdateSettings& settings, const Manifest& manifest,
                          std::function<void(nlohmann::json)> on_event,
                          std::function<void(std::string)> done);

}  // namespace kelu::update
