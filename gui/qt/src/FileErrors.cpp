/*
 * Turns failures of saving, locking and reading files into German reasons for the user. The save
 * functions read what the last save left behind in zel (step, errno, cause, detail), so they have
 * to be asked before another save replaces it. The XML functions share one check of the text's
 * start: XmlFileProblem feeds it up to 64 KiB of a file, XmlTextProblem a whole text. Reasons
 * carry no closing full stop, because SaveFailureText and OpenFailureText append it. From the lock
 * and XML functions an empty string means that they have nothing to report.
 */
#include "hmqt/FileErrors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "corelet/CFileSaveLock.h"
#include "corelet/CFileUtility.h"
#include "corelet/FileFailures.h"

namespace hmqt {

std::string FileErrorReason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "keine Berechtigung für diesen Ordner oder diese Datei";
    case ENOENT:
      return "der Ordner oder die Datei ist nicht (mehr) vorhanden";
    case ENOTDIR:
      return "im Pfad steht eine Datei, wo ein Ordner sein müsste";
    case ENOSPC:
    case EDQUOT:
      return "auf dem Datenträger ist kein Platz mehr";
    case EROFS:
      return "der Datenträger ist schreibgeschützt";
    case EISDIR:
      return "an dieser Stelle steht ein Ordner, keine Datei";
    case ENAMETOOLONG:
      return "der Dateiname ist zu lang";
    case ELOOP:
      return "die Verknüpfung führt zu keiner Datei";
    case EIO:
      return "Ein-/Ausgabefehler des Datenträgers";
    case EBUSY:
    case ETXTBSY:
      return "die Datei wird gerade verwendet";
    case EXDEV:
      return "die Datei liegt auf einem anderen Datenträger";
    case ENOMEM:
      return "nicht genug Arbeitsspeicher";
    // An errno without a wording of its own keeps its number and the system's text, so the user
    // can still pass on something exact.
    default:
      return std::string("Systemfehler ") + std::to_string(error) + " (" + std::strerror(error) + ")";
  }
}

std::string LastSaveFailureReason() {
  const std::string& detail = zel::CFileUtility::lastSaveError();
  const int error = zel::lastSaveErrno();
  // The step is looked at before errno: for a read-only file or content that could not be
  // produced, an errno text would name the wrong cause. Only Replace combines both, as "konnte
  // nicht ersetzt werden (keine Berechtigung ...)" for EACCES.
  switch (zel::lastSaveStep()) {
    case zel::SaveStep::ReadOnly:
      return ReadOnlyFileReason();
    case zel::SaveStep::Replace:
      return "die bisherige Datei konnte nicht ersetzt werden (" + FileErrorReason(error) + ")";
    case zel::SaveStep::Content:
      // No device or disk failed: the program could not make what it was
      // to write. The file is as it was.
      return zel::lastSaveCause().empty()
                 ? std::string("der Inhalt der Datei konnte nicht erzeugt werden; die Datei blieb unverändert")
                 : "der Inhalt der Datei konnte nicht erzeugt werden (" + zel::lastSaveCause() +
                       "); die Datei blieb unverändert";
    default:
      break;
  }
  // An errno of 0 means that no system error was recorded; then the detail text is the only hint
  // left, and without it the error stays unknown.
  if (error != 0) return FileErrorReason(error);
  return detail.empty() ? std::string("unbekannter Fehler") : "Fehler beim Schreiben (" + detail + ")";
}

std::string SaveFailureText(const std::string& what, const std::string& path) {
  return SaveFailureText(what, path, LastSaveFailureReason());
}

std::string SaveFailureText(const std::string& what, const std::string& path, const std::string& reason) {
  return what + " konnte nicht gespeichert werden:\n\"" + path + "\"\n\n" + reason + ".";
}

std::string ReadOnlyFileReason() { return "die Datei ist schreibgeschützt"; }

namespace {

std::string WaitedSeconds() {
  // Adding 999 ms before the cast, which cuts off fractions, rounds up to whole seconds: 2500 ms
  // becomes 3499 and gives 3, while 2000 ms becomes 2999 and stays 2. A short timeout is thus not
  // shown as 0 seconds.
  const long long seconds =
      std::chrono::duration_cast<std::chrono::seconds>(zel::CFileSaveLock::Timeout() + std::chrono::milliseconds(999))
          .count();
  return std::to_string(seconds) + (seconds == 1 ? " Sekunde" : " Sekunden");
}

}  // namespace

// Says what stands at the lock file's path if it is something other than a plain, writable file
// with a single name. Empty means no such obstacle, which includes a path that cannot be examined.
std::string SaveLockObstacle(const std::string& lockFile) {
  struct stat st {};
  // lstat does not follow a symbolic link, so the link itself is seen, even one whose target is
  // gone; with stat the link test below could not succeed.
  if (::lstat(lockFile.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode)) return "ein Verweis";
  if (S_ISDIR(st.st_mode)) return "ein Ordner";
  if (!S_ISREG(st.st_mode)) return "eine FIFO oder Gerätedatei";
  // A second name of a file (perhaps of the data file itself): no lock
  // file, and never changed or removed by a save.
  if (st.st_nlink > 1) return "ein harter Verweis: ein weiterer Name einer vorhandenen Datei (etwa der Datei selbst)";
  if (::access(lockFile.c_str(), W_OK) != 0) return "eine Datei, die dieses Programm nicht öffnen darf";
  return {};
}

std::string SaveLockBusyReason(const std::string& lockFile) {
  // The path is examined when the text is built, not while the lock was waited for. An obstacle
  // will not go away by waiting, so its text asks the user to remove it; otherwise another program
  // is assumed to be saving and the advice is to try again.
  const std::string standing = SaveLockObstacle(lockFile);
  if (!standing.empty())
    return "an der Stelle der Sperrdatei \"" + lockFile + "\" steht " + standing +
           "; das gilt als Sperre eines anderen Programms, und nach " + WaitedSeconds() +
           " Warten wurde nicht gespeichert (entfernen Sie sie, wenn kein anderes Programm die Datei speichert)";
  return "ein anderes Programm (etwa ein zweites Merulin) speichert die Datei gerade und hat sie nach " +
         WaitedSeconds() + " noch nicht freigegeben (Sperrdatei \"" + lockFile +
         "\"); versuchen Sie es gleich noch einmal";
}

// Only Refused has a system error to explain. States not listed give an empty string, so callers
// can tell that there is no lock problem to show.
std::string SaveLockReason(const zel::SaveLockOutcome& outcome) {
  switch (outcome.state) {
    case zel::CFileSaveLock::State::Busy:
      return SaveLockBusyReason(outcome.lockFile);
    case zel::CFileSaveLock::State::Cancelled:
      return "Sie haben das Warten auf das Speichern eines anderen Programms (Sperrdatei \"" + outcome.lockFile +
             "\") abgebrochen; es wurde nichts geschrieben";
    case zel::CFileSaveLock::State::Refused:
      return "die Sperrdatei \"" + outcome.lockFile + "\" kann nicht gesperrt werden (" +
             FileErrorReason(outcome.error) +
             "); ohne Sperre wird nicht gespeichert, damit das Speichern eines anderen Programms nicht verloren geht";
    default:
      return {};
  }
}

namespace {

std::string Position(unsigned long line, unsigned long column) {
  return "Zeile " + std::to_string(line) + ", Spalte " + std::to_string(column);
}

// The line and column (from 1) of offset in text.
void LineColumn(const std::string& text, std::size_t offset, unsigned long& line, unsigned long& column) {
  line = 1;
  column = 1;
  // An offset beyond the text stops at its end. Columns count characters, not bytes: UTF-8
  // continuation bytes (10xxxxxx) are passed over, so in "ä<" the "<" at offset 2 is in column 2,
  // not 3.
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
}

// Bytes from 0x80 up count as name characters, which keeps UTF-8 names whole without decoding
// them.
bool NameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':' || (static_cast<unsigned char>(c) & 0x80) != 0;
}

}  // namespace

namespace {

// What the start of an XML file's text shows wrong (see XmlFileProblem);
// complete: head is the whole file, so what is missing is cut off.
std::string HeadProblem(const std::string& head, const std::string& rootTag, bool complete) {
  if (head.empty()) return "die Datei ist leer";
  // Skip a byte-order mark, blanks, the declaration, processing
  // instructions, comments and a document type to the root element.
  std::size_t at = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // Each round skips blanks and then one construct; the loop is left with at on the first text
  // that is neither. strchr also finds the terminating NUL of its set, so NUL bytes are skipped
  // like blanks and a file of nothing but NULs is reported as holding no data.
  for (;;) {
    while (at < head.size() && std::strchr(" \t\r\n", head[at]) != nullptr) ++at;
    if (at >= head.size()) {
      if (complete) return "die Datei enthält keine Daten (sie ist leer oder abgeschnitten)";
      return {};  // a header this long is left to the reader
    }
    // Moves at just behind the end mark, or to npos if there is none: in "<?xml?><a>" the "?>" is
    // found at 5, so at becomes 7, the "<" of the root element.
    const auto skipTo = [&](const char* end) {
      const std::size_t found = head.find(end, at);
      at = found == std::string::npos ? std::string::npos : found + std::strlen(end);
    };
    // "<!--" has to be tested before "<!", which it also matches: a comment may contain ">", and
    // would otherwise end at the first one.
    if (head.compare(at, 2, "<?") == 0)
      skipTo("?>");
    else if (head.compare(at, 4, "<!--") == 0)
      skipTo("-->");
    else if (head.compare(at, 2, "<!") == 0)
      skipTo(">");
    else
      break;
    // Without an end mark the text is damaged only if all of it is here; in a partly read file the
    // mark may still follow, so nothing is reported.
    if (at == std::string::npos) return complete ? "die Datei ist abgeschnitten oder beschädigt" : "";
  }
  unsigned long line = 0, column = 0;
  LineColumn(head, at, line, column);
  if (head[at] != '<' || at + 1 >= head.size() || !NameChar(head[at + 1]))
    return "das ist keine XML-Datei (" + Position(line, column) + ")";
  std::size_t end = at + 1;
  while (end < head.size() && NameChar(head[end])) ++end;
  // At least a ">" has to follow the name, so a complete text that ends within or right after it
  // is cut off.
  if (end >= head.size() && complete) return "die Datei ist abgeschnitten (" + Position(line, column) + ")";
  const std::string root = head.substr(at + 1, end - at - 1);
  // An empty rootTag accepts any root element. A namespace prefix belongs to the compared name, as
  // ":" is a name character: <x:a> does not match "a".
  if (!rootTag.empty() && root != rootTag)
    return "die Datei gehört zu einem anderen Programm: sie beginnt mit <" + root + "> statt <" + rootTag + "> (" +
           Position(line, column) + ")";
  return {};
}

}  // namespace

std::string XmlFileProblem(const std::string& path, const std::string& rootTag) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the file type is
  // checked right afterwards.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return "die Datei ist nicht vorhanden";
    if (error == EACCES || error == EPERM) return "keine Berechtigung, die Datei zu lesen";
    return FileErrorReason(error);
  }
  // Zeroed so that st_mode can be tested below even if fstat fails; the answer is then "keine
  // gewöhnliche Datei".
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? "an dieser Stelle steht ein Ordner, keine Datei" : "das ist keine gewöhnliche Datei";
  }
  std::string head(64 * 1024, '\0');
  ssize_t n = 0;
  std::size_t got = 0;
  // read may deliver less than asked for, so it is repeated until the buffer is full or 0 marks
  // the end of the file. An interrupted call (EINTR) is simply tried again.
  while (got < head.size() && (n = ::read(fd, head.data() + got, head.size() - got)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may change errno.
      const int error = errno;
      ::close(fd);
      return "die Datei kann nicht gelesen werden (" + FileErrorReason(error) + ")";
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  head.resize(got);
  // A buffer that was not filled means the end of the file was reached. A file of exactly 65536
  // bytes counts as not complete, so the findings about cut-off text are withheld for it.
  return HeadProblem(head, rootTag, got < 64 * 1024);
}

std::string XmlTextProblem(const std::string& text, const std::string& rootTag) {
  if (text.empty()) return "die Datei ist leer";
  return HeadProblem(text, rootTag, true);
}

std::string LastXmlReadFailureReason(const std::string& path) {
  const zel::FileReadFailure& failure = zel::lastFileReadFailure();
  // The record belongs to the last failed read, so it is used only if its path is spelled exactly
  // like the one asked about and it holds a line or a message.
  if (failure.path != path || (failure.line == 0 && failure.message.empty())) return {};
  // expat's findings in German; others with the parser's own words.
  static const struct {
    const char* english;
    const char* german;
  } kFindings[] = {
      {"no element found", "die Datei endet, bevor der Inhalt vollständig ist (abgeschnitten)"},
      {"unclosed token", "die Datei endet mitten in einem Eintrag (abgeschnitten)"},
      {"the document ends too early", "die Datei endet, bevor der Inhalt vollständig ist (abgeschnitten)"},
      {"syntax error", "die Datei ist keine gültige XML-Datei"},
      {"not well-formed (invalid token)", "ungültiges Zeichen, die Datei ist beschädigt"},
      {"mismatched tag", "ein Element wird falsch geschlossen, die Datei ist beschädigt"},
      {"junk after document element", "nach dem Ende des Inhalts folgen weitere Daten"},
      {"unclosed CDATA section", "die Datei endet in einem CDATA-Abschnitt (abgeschnitten)"},
      {"undefined entity", "unbekannter Verweis auf ein Zeichen (&...;), die Datei ist beschädigt"},
      {"the content was refused by its reader", "der Inhalt passt nicht zu diesem Dateityp"},
  };
  std::string finding;
  // Messages are compared as a whole; one that differs in any way from the table falls through to
  // the general text, which quotes it.
  for (const auto& f : kFindings)
    if (failure.message == f.english) finding = f.german;
  if (finding.empty()) finding = "die Datei ist beschädigt (" + failure.message + ")";
  if (failure.line == 0) return finding;
  return finding + " (" + Position(failure.line, failure.column) + ")";
}

std::string OpenFailureText(const std::string& what, const std::string& path, const std::string& reason) {
  return what + " \"" + path + "\" konnte nicht geöffnet werden:\n\n" + reason + ".";
}

}  // namespace hmqt
