#pragma once
// Semantic versions as releases are named: an optional "v", numeric dot parts, an optional
// pre-release after "-" (older than the release itself), build metadata after "+" ignored.

#include <optional>
#include <string_view>

namespace kelu::update {

// <0, 0 or >0; nullopt when either text is no version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

}  // namespace kelu::update
