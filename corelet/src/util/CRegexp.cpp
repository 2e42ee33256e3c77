#include "corelet/CRegexp.h"

#include <pthread.h>

#include <regex>

namespace zel {

namespace {

// The standard library's matcher recurses once or more per character of
// the text, so a text of some ten thousand characters would overflow an
// ordinary thread stack and end the process. Longer texts are therefore
// matched on a helper thread with a stack sized for the longest text taken;
// longer still never match.
constexpr std::size_t kInlineLength = 1024;
constexpr std::size_t kMaxLength = CRegexp::MaxTextLength;
constexpr std::size_t kHelperStack = std::size_t{512} << 20;  // address space, touched as needed

using Results = std::match_results<std::string_view::const_iterator>;

struct Search {
  const std::regex* re;
  std::string_view text;
  Results* results;
  bool found = false;

  void run() noexcept {
    try {
      found = std::regex_search(text.begin(), text.end(), *results, *re);
    } catch (...) {
      // Too complex for the matcher (or out of memory): no match.
      found = false;
    }
  }
  static void* entry(void* self) {
    static_cast<Search*>(self)->run();
    return nullptr;
  }
};

// Runs the search on a thread with a large stack; false when no such thread
// can be made.
bool searchOnLargeStack(Search& search) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attr, kHelperStack) == 0 &&
                       pthread_create(&thread, &attr, &Search::entry, &search) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace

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
  if (!impl_->valid || text.size() > kMaxLength) return false;
  Results m;
  Search search{&impl_->re, text, &m};
  if (text.size() <= kInlineLength)
    search.run();
  else if (!searchOnLargeStack(search))
    return false;
  if (!search.found) return false;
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
