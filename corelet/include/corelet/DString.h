// A growing text buffer (UTF-8). Numbers appended with operator<< are
// written in the C locale whatever the process locale is: integers in
// decimal, doubles in the shortest form that reads back to the same value
// ("0.35", "1e+20"), with a decimal point.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace zel {

class DString {
 public:
  DString() = default;
  DString(std::string_view text) : text_(text) {}
  DString(const char* text) : text_(text ? text : "") {}
  virtual ~DString() = default;
  DString(const DString&) = default;
  DString& operator=(const DString&) = default;

  DString& operator=(std::string_view text);
  DString& operator=(const char* text);

  DString& operator<<(std::string_view text);
  DString& operator<<(const char* text);
  DString& operator<<(const std::string& text);
  DString& operator<<(const DString& text);
  DString& operator<<(char c);
  DString& operator<<(int value);
  DString& operator<<(unsigned value);
  DString& operator<<(long value);
  DString& operator<<(unsigned long value);
  DString& operator<<(long long value);
  DString& operator<<(double value);

  // The text.
  const std::string& getstr() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  // Its length in bytes.
  std::size_t laenge() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  // Inserts text before byte position pos (clamped to the end).
  void insert(std::size_t pos, std::string_view text);
  // Keeps the first count bytes.
  void truncate(std::size_t count);
  void clear() { text_.clear(); }

  bool operator==(const DString& other) const { return text_ == other.text_; }

 protected:
  std::string text_;
};

// Writes the text as it is.
std::ostream& operator<<(std::ostream& out, const DString& text);

}  // namespace zel
