/*
 * Reads XML by passing parser events down a tree of handlers, and writes it by letting the root
 * handler stream itself after a header line. Each read gets a fresh handler stack; the parser
 * drives it, and every outcome ends in the builder's error fields. Reads tied to a path also
 * record their outcome per thread, where lastFileReadFailure finds it after the builder is gone.
 * Exceptions from parsing or from handlers do not leave the read and write calls but turn into a
 * false result.
 */
#include "corelet/CXmlTreeBuilder.h"

#include <locale>
#include <string>
#include <sstream>
#include <utility>
#include <vector>

#include "CXmlReader.h"
#include "corelet/CFileUtility.h"
#include "corelet/FileFailures.h"
#include "corelet/CXmlNullHandler.h"

namespace zel {
namespace {

// Drives the handlers: one frame per open element whose handler takes
// events, plus a count of open elements being skipped.
class HandlerStack : public CXmlReader::Sink {
 public:
  explicit HandlerStack(CXmlHandler* root) : root_(root) {}

  // Asks the innermost open handler for a handler for the child. The child is then pushed, skipped
  // with all its content, or, when it is a refusal, ends the read with its reason.
  bool start(const char* name, const char* const* attributes) override {
    // The element starts at level depth_ + skipped_ + 1.
    if (depth_ + skipped_ >= CXmlTreeBuilder::kMaxDepth) {
      refusal_ = "elements nested deeper than " + std::to_string(CXmlTreeBuilder::kMaxDepth) + " levels";
      return false;
    }
    if (skipped_ > 0) {
      // Elements inside a skipped one are only counted, so that end() knows which end tag closes
      // the skipped one.
      ++skipped_;
      return true;
    }
    if (depth_ == 0) {
      // The root element is the builder's: its children go to the root
      // handler.
      push(root_);
      return true;
    }
    event_.name.assign(name);
    event_.attributes = attributes;
    CXmlHandler* child = frames_[depth_ - 1].handler->startElement(event_);
    // event_ is reused for later elements, so it does not keep the parser's pointer beyond this
    // call.
    event_.attributes = nullptr;
    if (!child || child == gSwallowTagSet || child == &gNullHandler) {
      skipped_ = 1;
      return true;
    }
    if (const CXmlRefusal* refusal = child->asRefusal()) {
      refusal_ = refusal->reason();
      return false;
    }
    push(child);
    return true;
  }

  bool text(const char* text, int length) override {
    // Pieces are joined until the element ends, also around children: "a<x/>b" gives the handler
    // "ab". Text inside skipped elements is dropped.
    if (skipped_ == 0 && depth_ > 0) frames_[depth_ - 1].text.append(text, static_cast<std::size_t>(length));
    return true;
  }

  bool end() override {
    if (skipped_ > 0) {
      --skipped_;
      return true;
    }
    if (depth_ == 0) return false;
    Frame& frame = frames_[depth_ - 1];
    // The handler gets its text just before endElement, even when it is empty, so endElement can
    // rely on it.
    frame.handler->data(DataEvent{frame.text});
    const bool ok = frame.handler->endElement();
    --depth_;
    return ok;
  }

  // Why the stack stopped the read itself; empty when it did not.
  const std::string& refusal() const { return refusal_; }

 private:
  struct Frame {
    CXmlHandler* handler = nullptr;
    std::string text;
  };

  // Frames above the depth are kept, so their text buffers are reused.
  void push(CXmlHandler* handler) {
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.handler = handler;
    frame.text.clear();
  }

  CXmlHandler* root_;
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;
  std::size_t skipped_ = 0;
  StartElementEvent event_;
  std::string refusal_;
};

// The version goes into the header line between double quotes.
bool versionFits(const std::string& version) {
  if (version.size() >= 1000) return false;
  for (const char c : version) {
    const auto u = static_cast<unsigned char>(c);
    // A quote would end the value and "?>" the whole instruction. Bytes from 0x80 up pass.
    if (u < 0x20 || u == 0x7F || c == '"' || c == '<' || c == '>' || c == '?' || c == '&') return false;
  }
  return true;
}

}  // namespace

// The root is kept as a plain pointer and must live as long as reads and writes are made. It may
// be null; those then fail.
CXmlTreeBuilder::CXmlTreeBuilder(CXmlHandler* root, std::string version)
    : root_(root), version_(std::move(version)) {}

template <class Parse>
bool CXmlTreeBuilder::read(Parse&& parse) {
  errorLine_ = errorColumn_ = 0;
  errorMessage_.clear();
  if (!root_) {
    errorMessage_ = "no reader given";
    return false;
  }
  CXmlReader::Failure failure;
  bool ok = false;
  try {
    HandlerStack stack(root_);
    ok = parse(stack, failure);
    // The stack's own reason replaces the parser's message, while line and column stay as the
    // parser set them.
    if (!ok && !stack.refusal().empty()) failure.message = stack.refusal();
  } catch (...) {
    ok = false;
    if (failure.message.empty()) failure.message = "out of memory";
  }
  if (!ok) {
    errorLine_ = failure.line;
    errorColumn_ = failure.column;
    errorMessage_ = std::move(failure.message);
  }
  return ok;
}

std::string CXmlTreeBuilder::ReadErrorText(std::string_view source) const {
  std::string text = "cannot read ";
  text.append(source);
  if (errorLine_ > 0) text += ": line " + std::to_string(errorLine_) + ", column " + std::to_string(errorColumn_);
  text += ": " + errorMessage_;
  return text;
}

namespace {
thread_local FileReadFailure t_lastFileFailure;
}  // namespace

// The reference is to the calling thread's record, which that thread's next file read overwrites;
// a successful one empties it.
const FileReadFailure& lastFileReadFailure() { return t_lastFileFailure; }

bool CXmlTreeBuilder::noteFileRead(const std::string& path, bool ok) {
  if (ok)
    t_lastFileFailure = FileReadFailure{};
  else
    t_lastFileFailure = FileReadFailure{path, errorLine_, errorColumn_, errorMessage_};
  return ok;
}

bool CXmlTreeBuilder::ReadDataFile(const std::string& path, bool) {
  return noteFileRead(path, read([&](CXmlReader::Sink& sink, CXmlReader::Failure& failure) {
                        return CXmlReader::parseFile(path, sink, &failure);
                      }));
}

// The path only labels the failure record; the content comes from text.
bool CXmlTreeBuilder::ReadDataFileText(const std::string& path, std::string_view text, bool flag) {
  return noteFileRead(path, ReadDataString(text, flag));
}

bool CXmlTreeBuilder::ReadDataString(std::string_view text, bool) {
  return read([&](CXmlReader::Sink& sink, CXmlReader::Failure& failure) {
    return CXmlReader::parseString(text, sink, &failure);
  });
}

bool CXmlTreeBuilder::writeDocument(std::ostream& out, const std::string& rootTag) {
  // Checked before the first byte goes out, so a refused version leaves the stream untouched.
  if (!root_ || !versionFits(version_)) return false;
  // Handlers also write numbers with operator<<: never in the process
  // locale's form ("1.234,5" under a German locale).
  out.imbue(std::locale::classic());
  out << "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"" << version_ << "\"?>\n";
  if (!out) return false;
  try {
    return root_->streamElement(out, rootTag, 0) && !out.fail();
  } catch (...) {
    return false;
  }
}

bool CXmlTreeBuilder::WriteDataFile(const std::string& path, const std::string& rootTag, bool, bool) {
  try {
    return CFileUtility::saveFile(path, [&](std::ostream& out) { return writeDocument(out, rootTag); });
  } catch (...) {
    return false;
  }
}

bool CXmlTreeBuilder::WriteDataString(std::string& text, const std::string& rootTag, bool, bool) {
  try {
    std::ostringstream out;
    const bool ok = writeDocument(out, rootTag);
    // The text is replaced even when writing failed, and may then be cut short; it counts only
    // when the result is true.
    text = std::move(out).str();
    return ok;
  } catch (...) {
    return false;
  }
}

}  // namespace zel
