/*
 * Reads minisign public keys and signatures and checks a message against them with libsodium. Both
 * parsers take the file text, plain or wrapped in base64, and return either a filled structure or
 * an error text. Their results go to verify, which returns an empty string on success. The trusted
 * comment is proven only once verify has succeeded, so its values should be read with
 * trusted_comment_value after that.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace kelu::update {
namespace {

bool sodium_ready() {
  // sodium_init returns 0 the first time, 1 when already initialised and -1 on failure. The static
  // runs it once and remembers the result.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return std::string(s);
}

bool base64_decode(std::string_view text, std::vector<unsigned char>& out) {
  std::string t = trim(text);
  // Base64 text is longer than the bytes it encodes, so its length is a sufficient buffer size;
  // the vector is cut to the real length afterwards.
  out.assign(t.size(), 0);
  std::size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first foreign character and still reports
  // success, so the end is compared with the end of the text. White space inside the text is
  // refused for the same reason.
  if (sodium_base642bin(out.data(), out.size(), t.data(), t.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != t.data() + t.size()) {
    return false;
  }
  out.resize(len);
  return true;
}

// Accepts both line endings: "a\r\nb\n" gives "a" and "b". Empty lines at the end are dropped, but
// those in between stay, because the parsers find fields by line number.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.emplace_back(line);
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

constexpr std::string_view untrusted_prefix = "untrusted comment:";
// This prefix includes the space after the colon, so the comment proper begins right behind it.
constexpr std::string_view trusted_prefix = "trusted comment: ";

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The file text itself, or the text inside a base64 wrapping.
std::string unwrap(std::string_view text) {
  std::string t = trim(text);
  if (starts_with(t, untrusted_prefix)) return t;
  std::vector<unsigned char> raw;
  // A bare key line is valid base64 too, but its bytes do not begin with the comment prefix, so it
  // falls through and is returned as it stands.
  if (base64_decode(t, raw)) {
    std::string decoded(raw.begin(), raw.end());
    if (starts_with(decoded, untrusted_prefix)) return decoded;
  }
  return t;
}

}  // namespace

std::variant<PublicKey, std::string> parse_public_key(std::string_view text) {
  if (!sodium_ready()) return std::string("the signature library cannot start");
  std::string file = unwrap(text);
  auto lines = lines_of(file);
  std::string key_line;
  // Two forms are accepted: the key file with its comment line, or the key line alone.
  if (lines.size() == 2 && starts_with(lines[0], untrusted_prefix)) {
    key_line = lines[1];
  } else if (lines.size() == 1) {
    key_line = lines[0];
  } else {
    return std::string("the public key is not a minisign key");
  }
  std::vector<unsigned char> raw;
  // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key.
  if (!base64_decode(key_line, raw) || raw.size() != 42) return std::string("the public key is not a minisign key");
  if (raw[0] != 'E' || raw[1] != 'd') return std::string("the public key uses an unknown algorithm");
  PublicKey k;
  std::memcpy(k.key_id.data(), raw.data() + 2, 8);
  std::memcpy(k.key.data(), raw.data() + 10, 32);
  return k;
}

std::variant<Signature, std::string> parse_signature(std::string_view text) {
  if (!sodium_ready()) return std::string("the signature library cannot start");
  auto lines = lines_of(unwrap(text));
  if (lines.size() != 4 || !starts_with(lines[0], untrusted_prefix) || !starts_with(lines[2], trusted_prefix)) {
    return std::string("the signature is not a minisign signature");
  }
  std::vector<unsigned char> raw;
  // The 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature.
  if (!base64_decode(lines[1], raw) || raw.size() != 74) return std::string("the signature is not a minisign signature");
  Signature s;
  // "Ed" signs the message itself, "ED" its BLAKE2b hash; verify must follow the same choice.
  if (raw[0] == 'E' && raw[1] == 'd') {
    s.prehashed = false;
  } else if (raw[0] == 'E' && raw[1] == 'D') {
    s.prehashed = true;
  } else {
    return std::string("the signature uses an unknown algorithm");
  }
  std::memcpy(s.key_id.data(), raw.data() + 2, 8);
  std::memcpy(s.signature.data(), raw.data() + 10, 64);
  // The comment is kept byte for byte, since the second signature covers it.
  s.trusted_comment = lines[2].substr(trusted_prefix.size());
  // This decoding overwrites the buffer, so the first signature has to be copied out before it.
  if (!base64_decode(lines[3], raw) || raw.size() != 64) return std::string("the signature's trusted comment is not signed");
  std::memcpy(s.global_signature.data(), raw.data(), 64);
  return s;
}

std::string verify(const PublicKey& key, const Signature& sig, std::string_view message) {
  if (!sodium_ready()) return "the signature library cannot start";
  // The key id is just a label; comparing it first gives a clearer error than a failed signature
  // check.
  if (sig.key_id != key.key_id) return "the package was signed with another key";
  const auto* msg = reinterpret_cast<const unsigned char*>(message.data());
  int rc = 0;
  if (sig.prehashed) {
    // The hash must have its full 64 bytes, because that is the length that was signed.
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, msg, message.size(), nullptr, 0);
    rc = crypto_sign_verify_detached(sig.signature.data(), digest, sizeof digest, key.key.data());
  } else {
    rc = crypto_sign_verify_detached(sig.signature.data(), msg, message.size(), key.key.data());
  }
  if (rc != 0) return "the package does not match its signature";
  // The trusted comment is covered by a second signature over the first one and the comment.
  std::vector<unsigned char> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(), key.key.data()) != 0) {
    return "the signature's trusted comment was changed";
  }
  return {};
}

// With "timestamp:12 file:a.tar" the name "file" gives "a.tar". The first match wins, and a
// missing name and an empty value both give an empty string. Values end at a space or tab.
std::string trusted_comment_value(std::string_view comment, std::string_view name) {
  std::size_t pos = 0;
  while (pos < comment.size()) {
    while (pos < comment.size() && (comment[pos] == ' ' || comment[pos] == '\t')) ++pos;
    std::size_t end = pos;
    while (end < comment.size() && comment[end] != ' ' && comment[end] != '\t') ++end;
    std::string_view token = comment.substr(pos, end - pos);
    // The length test keeps the index in range, and the colon test stops "file" from matching
    // "filename:x".
    if (token.size() > name.size() && token.substr(0, name.size()) == name && token[name.size()] == ':') {
      return std::string(token.substr(name.size() + 1));
    }
    pos = end;
  }
  return {};
}

}  // namespace kelu::update
