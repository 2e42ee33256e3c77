#include "CXmlReader.h"
#include "corelet/CStringUtility.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zel {
namespace {

// Windows-1252 at 0x80..0x9F; the five bytes the code page leaves
// undefined stand for the control character of the same number, as the
// platform's own conversion does. The other bytes are ISO-8859-1.
constexpr int kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Called by expat for an encoding it does not know itself.
int XMLCALL unknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  if (!name) return XML_STATUS_ERROR;
  if (!CStringUtility::equalsNoCase(name, "windows-1252") && !CStringUtility::equalsNoCase(name, "cp1252") &&
      !CStringUtility::equalsNoCase(name, "x-cp1252"))
    return XML_STATUS_ERROR;
  for (int b = 0; b < 256; ++b) info->map[b] = b;
  for (int b = 0; b < 32; ++b) info->map[0x80 + b] = kWindows1252High[b];
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

// One parse: the parser, the sink and whether the sink stopped it.
class Parse {
 public:
  explicit Parse(CXmlReader::Sink& sink) : sink_(sink), parser_(XML_ParserCreate(nullptr)) {
    if (!parser_) return;
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Parse::onStart, &Parse::onEnd);
    XML_SetCharacterDataHandler(parser_, &Parse::onText);
    XML_SetUnknownEncodingHandler(parser_, &unknownEncoding, nullptr);
    // No external entity handler is set, so external entities are never
    // loaded; parameter entities are not parsed either.
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
  }
  ~Parse() {
    if (parser_) XML_ParserFree(parser_);
  }
  Parse(const Parse&) = delete;
  Parse& operator=(const Parse&) = delete;

  XML_Parser parser() const { return parser_; }
  bool ok() const { return parser_ && !stopped_; }

  bool feed(const char* data, int length, bool final) {
    if (!ok()) return false;
    return XML_Parse(parser_, data, length, final ? XML_TRUE : XML_FALSE) == XML_STATUS_OK && ok();
  }
  bool feedBuffer(int length, bool final) {
    if (!ok()) return false;
    return XML_ParseBuffer(parser_, length, final ? XML_TRUE : XML_FALSE) == XML_STATUS_OK && ok();
  }

 private:
  void stop() {
    stopped_ = true;
    XML_StopParser(parser_, XML_FALSE);
  }
  template <class F>
  static void deliver(void* user, F&& call) {
    auto* self = static_cast<Parse*>(user);
    if (self->stopped_) return;  // expat may still report events after a stop
    bool go = false;
    try {
      go = call(self->sink_);
    } catch (...) {
      go = false;
    }
    if (!go) self->stop();
  }
  static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** atts) {
    deliver(user, [&](CXmlReader::Sink& s) { return s.start(name, atts); });
  }
  static void XMLCALL onEnd(void* user, const XML_Char*) {
    deliver(user, [&](CXmlReader::Sink& s) { return s.end(); });
  }
  static void XMLCALL onText(void* user, const XML_Char* text, int length) {
    deliver(user, [&](CXmlReader::Sink& s) { return s.text(text, length); });
  }

  CXmlReader::Sink& sink_;
  XML_Parser parser_;
  bool stopped_ = false;
};

// A regular file opened for reading. Anything else (a folder, a pipe, a
// device) is refused without blocking: a named pipe would otherwise hold
// the reader until some writer appears.
class FileDescriptor {
 public:
  explicit FileDescriptor(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool CXmlReader::parseFile(const std::string& path, Sink& sink) {
  FileDescriptor file(path);
  if (file.get() < 0) return false;
  Parse parse(sink);
  constexpr int kChunk = 1 << 16;
  for (;;) {
    if (!parse.ok()) return false;
    void* buffer = XML_GetBuffer(parse.parser(), kChunk);
    if (!buffer) return false;
    ssize_t got;
    do {
      got = ::read(file.get(), buffer, kChunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    const bool final = got == 0;
    if (!parse.feedBuffer(static_cast<int>(got), final)) return false;
    if (final) return true;
  }
}

bool CXmlReader::parseString(std::string_view text, Sink& sink) {
  Parse parse(sink);
  constexpr std::size_t kChunk = std::size_t{1} << 24;
  do {
    const std::size_t n = std::min(text.size(), kChunk);
    const bool final = n == text.size();
    if (!parse.feed(text.data(), static_cast<int>(n), final)) return false;
    text.remove_prefix(n);
    if (final) return true;
  } while (true);
}

}  // namespace zel
