// The text forms of the typed XML values and the escaping of XML text.
//
// Numbers never depend on the process locale: doubles are written in the
// shortest form that reads back to the same value ("0.1", "1e-300",
// "inf", "nan"), integers in decimal, booleans as "1" or "0", dates as their
// automation DATE number. Reading trims blanks, takes booleans as "1", "0",
// "true" or "false" (any case), and leaves the value unchanged when the
// text is empty or not a valid value of its type. Texts are taken as they
// are.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "corelet/CDateTime.h"

namespace zel {

class CXmlText {
 public:
  // Appends the text form of a value (escaped for strings).
  static void append(std::string& out, const std::string& value);
  static void append(std::string& out, int value);
  static void append(std::string& out, double value);
  static void append(std::string& out, bool value);
  static void append(std::string& out, const CDateTime& value);

  // Reads a value from its text form; false (value unchanged) when the text
  // is empty or invalid. A string always takes the text.
  static bool parse(std::string_view text, std::string& value);
  static bool parse(std::string_view text, int& value);
  static bool parse(std::string_view text, double& value);
  static bool parse(std::string_view text, bool& value);
  static bool parse(std::string_view text, CDateTime& value);

  // Appends text escaped for element content (attribute false) or for a
  // double-quoted attribute value: & < > " become entities; carriage
  // return, and in attributes also tab and line feed, become character
  // references so that reading gives them back. Control characters XML
  // cannot carry and bytes that are not UTF-8 cannot stand in a file
  // declared UTF-8: a stray byte is taken as the Windows-1252 character it
  // most likely is, a control character becomes U+FFFD.
  static void appendEscaped(std::string& out, std::string_view text, bool attribute = false);
  static std::string escape(std::string_view text, bool attribute = false);

  // Writes depth tabs, "<tag>", the value's text form, "</tag>" and a line
  // feed with one write; true when the stream took it.
  template <class T>
  static bool writeElement(std::ostream& out, const std::string& tag, int depth, const T& value) {
    std::string& line = beginElement(tag, depth);
    append(line, value);
    return endElement(out, tag);
  }

 private:
  static std::string& beginElement(const std::string& tag, int depth);
  static bool endElement(std::ostream& out, const std::string& tag);
};

}  // namespace zel
