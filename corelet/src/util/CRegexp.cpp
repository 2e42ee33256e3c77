#include "corelet/CRegexp.h"

#include <regex>

namespace zel {

struct CRegexp::Impl {
  std::regex re;
  bool valid = false;
  std::vector<std::string> groups;  // of the last match; empty without one
};

CRegexp::CRegexp(std::string_view pattern, int flags) : impl_(std::make_unique<Impl>()) {
  auto options = std::regex::ECMAScript;
  if (flags & IgnoreCase) options |= std::regex::icase;
  try {
    impl_->re.assign(pattern.begin(), pattern.end(), options);
    impl_->valid = true;
  } catch (const std::regex_error&) {
    impl_->valid = false;
  }
}

CRegexp::~CRegexp() = default;

bool CRegexp::IsValid() const { return impl_->valid; }

bool CRegexp::Match(std::string_view text) {
  impl_->groups.clear();
  if (!impl_->valid) return false;
  std::match_results<std::string_view::const_iterator> m;
  try {
    if (!std::regex_search(text.begin(), text.end(), m, impl_->re)) return false;
  } catch (const std::regex_error&) {
    // Too complex for the matcher: treated as no match.
    return false;
  }
  for (std::size_t i = 0; i < m.size(); ++i) {
    impl_->groups.push_back(m[i].matched ? m[i].str() : std::string());
  }
  return true;
}

std::string CRegexp::operator[](int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= impl_->groups.size()) return {};
  return impl_->groups[static_cast<std::size_t>(n)];
}

int CRegexp::GroupCount() const {
  return impl_->valid ? static_cast<int>(impl_->re.mark_count()) : 0;
}

}  // namespace zel
