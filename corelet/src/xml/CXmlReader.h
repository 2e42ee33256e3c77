// The expat parser set up the one way every reader of the library uses it:
// the document's declared encoding decides (UTF-8 when none; ISO-8859-1
// built in; Windows-1252 through a table), external entities and parameter
// entities are never loaded, expat's limits against entity amplification
// stay at their defaults. Events go to a Sink; an exception thrown by the
// sink stops the parse, which then fails.
#pragma once

#include <string>
#include <string_view>

namespace zel {

class CXmlReader {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    // Each answers false to stop the parse (which then fails).
    virtual bool start(const char* name, const char* const* attributes) = 0;
    virtual bool text(const char* text, int length) = 0;
    virtual bool end() = 0;
  };

  // Where and why a parse failed: the line and column (from 1) the parser
  // had reached and its message (or why the file could not be read; line 0
  // then).
  struct Failure {
    unsigned long line = 0;
    unsigned long column = 0;
    std::string message;
  };

  // True when the whole document was well-formed and every sink call
  // answered true; otherwise failure (when given) says where and why.
  // A file is read in chunks that grow while no event arrives (a long
  // token stays open), so a token of any length is read in linear time.
  static bool parseFile(const std::string& path, Sink& sink, Failure* failure = nullptr);
  static bool parseString(std::string_view text, Sink& sink, Failure* failure = nullptr);
};

}  // namespace zel
