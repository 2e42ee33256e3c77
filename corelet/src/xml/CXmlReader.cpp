#include "CXmlReader.h"
#include "corelet/CStringUtility.h"
#include "corelet/CXmlReadProgress.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <utility>

namespace zel {
namespace {

// Called by expat for an encoding it does not know itself.
int XMLCALL unknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  if (!name) return XML_STATUS_ERROR;
  if (!CStringUtility::equalsNoCase(name, "windows-1252") && !CStringUtility::equalsNoCase(name, "cp1252") &&
      !CStringUtility::equalsNoCase(name, "x-cp1252"))
    return XML_STATUS_ERROR;
  for (int b = 0; b < 256; ++b)
    info->map[b] = static_cast<int>(CStringUtility::windows1252Char(static_cast<unsigned char>(b)));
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
  // Events delivered so far.
  unsigned long long events() const { return events_; }

  // Where the parse stands and why it stopped.
  void describe(CXmlReader::Failure* failure) const {
    if (!failure) return;
    if (!parser_) {
      failure->message = "out of memory";
      return;
    }
    failure->line = XML_GetCurrentLineNumber(parser_);
    failure->column = XML_GetCurrentColumnNumber(parser_) + 1;
    if (stopped_) {
      // Where the event the sink refused begins.
      failure->line = stopLine_;
      failure->column = stopColumn_;
      failure->message = "the content was refused by its reader";
    } else {
      const XML_Error code = XML_GetErrorCode(parser_);
      const XML_LChar* text = code == XML_ERROR_NONE ? nullptr : XML_ErrorString(code);
      failure->message = text ? text : "the document ends too early";
    }
  }

 private:
  void stop() {
    stopped_ = true;
    stopLine_ = XML_GetCurrentLineNumber(parser_);
    stopColumn_ = XML_GetCurrentColumnNumber(parser_) + 1;
    XML_StopParser(parser_, XML_FALSE);
  }
  template <class F>
  static void deliver(void* user, F&& call) {
    auto* self = static_cast<Parse*>(user);
    ++self->events_;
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
  unsigned long stopLine_ = 0;
  unsigned long stopColumn_ = 0;
  unsigned long long events_ = 0;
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

namespace {
// The progress the files parsed on this thread report to (static TLS: no
// block the loader allocates per thread).
__attribute__((tls_model("initial-exec"))) thread_local CXmlReadProgress* t_progress = nullptr;
}  // namespace

double CXmlReadProgress::fraction() const {
  const int state = state_.load();
  if (state == 0) return 0;
  if (state == 2) return 1;
  const std::uint64_t size = size_.load(), read = read_.load();
  return size == 0 ? 0 : static_cast<double>(std::min(read, size)) / static_cast<double>(size);
}

CXmlReadProgress::Watch::Watch(CXmlReadProgress& progress) : before_(std::exchange(t_progress, &progress)) {}
CXmlReadProgress::Watch::~Watch() { t_progress = before_; }

void CXmlReadProgress::Began(std::uint64_t size) {
  CXmlReadProgress* p = t_progress;
  if (p == nullptr || p->depth_++ != 0 || p->state_.load() != 0) return;
  p->size_ = size;
  p->state_ = 1;
}

void CXmlReadProgress::Read(std::uint64_t bytes) {
  CXmlReadProgress* p = t_progress;
  if (p == nullptr || p->depth_ != 1 || p->state_.load() != 1) return;
  p->read_ += bytes;
  if (p->step_) p->step_(p->fraction());
}

void CXmlReadProgress::Ended() {
  CXmlReadProgress* p = t_progress;
  if (p == nullptr || p->depth_ == 0) return;
  if (--p->depth_ == 0 && p->state_.load() == 1) p->state_ = 2;
}

bool CXmlReader::parseFile(const std::string& path, Sink& sink, Failure* failure) {
  FileDescriptor file(path);
  if (file.get() < 0) {
    if (failure) *failure = Failure{0, 0, "missing, unreadable or not a regular file"};
    return false;
  }
  struct stat st {};
  CXmlReadProgress::Began(::fstat(file.get(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0);
  struct Ending {
    ~Ending() { CXmlReadProgress::Ended(); }
  } ending;
  Parse parse(sink);
  // Expat scans an unfinished token again from its start with every new
  // chunk: a chunk that brought no event doubles the next one, so a long
  // token costs a few passes over it, not one per chunk.
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
  std::size_t chunk = kChunk;
  for (;;) {
    if (!parse.ok()) {
      parse.describe(failure);
      return false;
    }
    void* buffer = XML_GetBuffer(parse.parser(), static_cast<int>(chunk));
    if (!buffer) {
      parse.describe(failure);
      return false;
    }
    std::size_t got = 0;
    while (got < chunk) {
      const ssize_t n = ::read(file.get(), static_cast<char*>(buffer) + got, chunk - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        if (failure) *failure = Failure{0, 0, "read error (" + std::string(std::strerror(errno)) + ")"};
        return false;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    CXmlReadProgress::Read(got);
    const bool final = got < chunk;
    const unsigned long long before = parse.events();
    if (!parse.feedBuffer(static_cast<int>(got), final)) {
      parse.describe(failure);
      return false;
    }
    if (final) return true;
    chunk = parse.events() == before ? std::min(chunk * 2, kMaxChunk) : kChunk;
  }
}

bool CXmlReader::parseString(std::string_view text, Sink& sink, Failure* failure) {
  Parse parse(sink);
  constexpr std::size_t kChunk = std::size_t{1} << 24;
  do {
    const std::size_t n = std::min(text.size(), kChunk);
    const bool final = n == text.size();
    if (!parse.feed(text.data(), static_cast<int>(n), final)) {
      parse.describe(failure);
      return false;
    }
    text.remove_prefix(n);
    if (final) return true;
  } while (true);
}

}  // namespace zel
