/*
 * Builds up a text in one std::string by assignments and appends that return the object, so that
 * calls can be chained. A null C string counts as empty. Numbers go through std::to_chars, which
 * ignores the locale and writes a double in the shortest form that reads back as the same value.
 */
#include "corelet/DString.h"

#include <charconv>

namespace zel {

namespace {
template <typename T>
void appendNumber(std::string& out, T value) {
  // 64 bytes are ample: a 64-bit integer takes at most 20 characters and a shortest-form double
  // 24, so the error code needs no check.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}
}  // namespace

DString& DString::operator=(std::string_view text) {
  text_.assign(text);
  return *this;
}
DString& DString::operator=(const char* text) {
  text_.assign(text ? text : "");
  return *this;
}

DString& DString::operator<<(std::string_view text) {
  text_.append(text);
  return *this;
}
DString& DString::operator<<(const char* text) {
  if (text) text_.append(text);
  return *this;
}
DString& DString::operator<<(const std::string& text) {
  text_.append(text);
  return *this;
}
DString& DString::operator<<(const DString& text) {
  text_.append(text.text_);
  return *this;
}
DString& DString::operator<<(char c) {
  text_.push_back(c);
  return *this;
}
DString& DString::operator<<(int value) {
  appendNumber(text_, value);
  return *this;
}
DString& DString::operator<<(unsigned value) {
  appendNumber(text_, value);
  return *this;
}
DString& DString::operator<<(long value) {
  appendNumber(text_, value);
  return *this;
}
DString& DString::operator<<(unsigned long value) {
  appendNumber(text_, value);
  return *this;
}
DString& DString::operator<<(long long value) {
  appendNumber(text_, value);
  return *this;
}
DString& DString::operator<<(double value) {
  appendNumber(text_, value);
  return *this;
}

// A position past the end appends, where std::string::insert would throw.
void DString::insert(std::size_t pos, std::string_view text) {
  text_.insert(pos > text_.size() ? text_.size() : pos, text);
}

// Only ever shortens; a bare resize would pad a shorter text with null characters. The count is in
// bytes, so it can fall inside a UTF-8 sequence.
void DString::truncate(std::size_t count) {
  if (count < text_.size()) text_.resize(count);
}

std::ostream& operator<<(std::ostream& out, const DString& text) {
  return out.write(text.getstr().data(), static_cast<std::streamsize>(text.laenge()));
}

}  // namespace zel
