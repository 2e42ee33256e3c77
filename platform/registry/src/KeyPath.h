// Internal helpers: splitting key paths and folding names for comparison.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace registry::detail {

// Splits a key path at "\" and drops empty parts, so leading, trailing and
// doubled separators do not matter; "" and "\" name the hive's root.
// Returns false when the path cannot name a key: it contains a NUL, is
// deeper than kMaxKeyDepth or has a name longer than kMaxKeyNameLength
// characters.
constexpr std::size_t kMaxKeyDepth = 512;
constexpr std::size_t kMaxKeyNameLength = 255;
bool SplitKeyPath(std::string_view path, std::vector<std::string_view>& parts);

// Characters (UTF-8 sequences) in a name.
std::size_t NameLength(std::string_view name);

// The form names are compared in: ASCII letters folded to lower case.
std::string FoldName(std::string_view name);

// True when a value name can be stored (no NUL).
bool ValidValueName(std::string_view name);

}  // namespace registry::detail
