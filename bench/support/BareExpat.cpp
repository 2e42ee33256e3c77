/*
 * Feeds a file to expat, reading straight into the parser's own buffer, and returns whether it
 * opened, read and parsed to its end.
 */
#include "BareExpat.h"

#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

namespace bench {
namespace {
void XMLCALL NoStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL NoEnd(void*, const XML_Char*) {}
void XMLCALL NoText(void*, const XML_Char*, int) {}
}  // namespace

bool BareExpatParse(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetElementHandler(parser, NoStart, NoEnd);
  XML_SetCharacterDataHandler(parser, NoText);
  bool ok = true;
  for (;;) {
    void* buffer = XML_GetBuffer(parser, 1 << 16);
    const ssize_t got = ::read(fd, buffer, 1 << 16);
    // A failed read is caught before its negative length reaches expat. A read of 0 marks the
    // final chunk, so a truncated or empty document gives false.
    if (got < 0 || XML_ParseBuffer(parser, static_cast<int>(got), got == 0) != XML_STATUS_OK) {
      ok = false;
      break;
    }
    if (got == 0) break;
  }
  XML_ParserFree(parser);
  ::close(fd);
  return ok;
}
}  // namespace bench
