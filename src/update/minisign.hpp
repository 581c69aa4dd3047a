#pragma once
// Minisign public keys and signatures (Ed25519; legacy over the file, prehashed over its
// BLAKE2b-512 digest), checked with libsodium. Nothing here touches the disk or the network.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kelu::update {

struct PublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> key{};
};

struct Signature {
  bool prehashed = false;  // algorithm "ED"; "Ed" is the legacy form
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<unsigned char, 64> global_signature{};
};

// Accepts the key file's text, that text base64-encoded (the form of the build setting), or the
// key line alone. The error text says what is wrong.
std::variant<PublicKey, std::string> parse_public_key(std::string_view text);

// Accepts the signature file's text or that text base64-encoded.
std::variant<Signature, std::string> parse_signature(std::string_view text);

// Empty when `message` carries a valid signature by `key` and the trusted comment is the signed
// one; else why not. Unknown algorithms and other key ids are refused before any check.
std::string verify(const PublicKey& key, const Signature& sig, std::string_view message);

// Whitespace-separated `name:value` tokens of a trusted comment; the value of `name`, or empty.
std::string trusted_comment_value(std::string_view comment, std::string_view name);

}  // namespace kelu::update
