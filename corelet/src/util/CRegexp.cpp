#include "corelet/CRegexp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

#include "corelet/CMonitor.h"

namespace zel {

namespace {

// Work a match may take before it gives up: enough for any sensible
// pattern on a text of some megabytes, and growing with the text, so a
// long text never fails for its length alone while a pattern that
// backtracks without end stops in time proportional to the text.
constexpr std::uint32_t kMatchLimitBase = 10'000'000;
constexpr std::uint32_t kMatchLimitPerByte = 100;
// Memory the interpreter may take for its backtracking frames, in KiB.
constexpr std::uint32_t kHeapLimitKiB = 512 * 1024;
// The JIT's stack: reserved once per thread, touched as needed.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = std::size_t{256} << 20;

// The JIT stack of the calling thread, made on first use.
pcre2_jit_stack* threadJitStack() {
  struct Holder {
    pcre2_jit_stack* stack = nullptr;
    ~Holder() {
      if (stack) pcre2_jit_stack_free(stack);
    }
  };
  thread_local Holder holder;
  if (!holder.stack) holder.stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
  return holder.stack;
}

}  // namespace

struct CRegexp::Impl {
  std::string pattern;
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  pcre2_match_context* context = nullptr;
  bool jit = false;
  std::vector<std::string> groups;  // of the last match; empty without one

  ~Impl() {
    if (context) pcre2_match_context_free(context);
    if (data) pcre2_match_data_free(data);
    if (code) pcre2_code_free(code);
  }
};

CRegexp::CRegexp(std::string_view pattern, int flags) : impl_(std::make_unique<Impl>()) {
  impl_->pattern.assign(pattern);
  // The ECMAScript reading: "$" only at the very end (not before a final
  // line break), "." matches neither CR nor LF; bytes, not characters.
  pcre2_compile_context* compile = pcre2_compile_context_create(nullptr);
  if (!compile) return;
  pcre2_set_newline(compile, PCRE2_NEWLINE_ANYCRLF);
  std::uint32_t options = PCRE2_DOLLAR_ENDONLY;
  if (flags & IgnoreCase) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                              &error, &offset, compile);
  pcre2_compile_context_free(compile);
  if (!impl_->code) return;
  impl_->jit = pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE) == 0;
  impl_->data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
  impl_->context = pcre2_match_context_create(nullptr);
  if (!impl_->data || !impl_->context) {
    pcre2_code_free(impl_->code);
    impl_->code = nullptr;
    return;
  }
  pcre2_set_heap_limit(impl_->context, kHeapLimitKiB);
}

CRegexp::~CRegexp() = default;

bool CRegexp::IsValid() const { return impl_->code != nullptr; }

bool CRegexp::Match(std::string_view text) {
  impl_->groups.clear();
  if (!impl_->code) return false;
  const auto limit = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(UINT32_MAX, kMatchLimitBase + std::uint64_t{kMatchLimitPerByte} * text.size()));
  pcre2_set_match_limit(impl_->context, limit);
  pcre2_set_depth_limit(impl_->context, limit);
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  int rc = PCRE2_ERROR_JIT_STACKLIMIT;
  if (impl_->jit) {
    if (pcre2_jit_stack* stack = threadJitStack()) {
      pcre2_jit_stack_assign(impl_->context, nullptr, stack);
      rc = pcre2_match(impl_->code, subject, text.size(), 0, 0, impl_->data, impl_->context);
    }
  }
  // Without the JIT, or when its stack does not suffice: the interpreter,
  // which keeps its backtracking on the heap.
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
    rc = pcre2_match(impl_->code, subject, text.size(), 0, PCRE2_NO_JIT, impl_->data, impl_->context);
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
      rc == PCRE2_ERROR_NOMEMORY) {
    CMonitor::getMonitor()->send(LEVEL_WARNING,
                                 "CRegexp::Match - the match limit was exceeded, no match: " + impl_->pattern);
    return false;
  }
  if (rc < 0) return false;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(impl_->data);
  const int groups = GroupCount() + 1;
  impl_->groups.reserve(static_cast<std::size_t>(groups));
  for (int i = 0; i < groups; ++i) {
    const PCRE2_SIZE start = i < rc ? ovector[2 * i] : PCRE2_UNSET;
    const PCRE2_SIZE end = i < rc ? ovector[2 * i + 1] : PCRE2_UNSET;
    if (start == PCRE2_UNSET || end < start)
      impl_->groups.emplace_back();
    else
      impl_->groups.emplace_back(text.substr(start, end - start));
  }
  return true;
}

std::string CRegexp::operator[](int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= impl_->groups.size()) return {};
  return impl_->groups[static_cast<std::size_t>(n)];
}

int CRegexp::GroupCount() const {
  if (!impl_->code) return 0;
  std::uint32_t count = 0;
  pcre2_pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &count);
  return static_cast<int>(count);
}

}  // namespace zel
