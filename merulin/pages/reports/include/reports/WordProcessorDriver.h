// The word processors the report export can hand its HTML file to: the
// HTML file itself (always there: the prepared report with its pictures
// inside) and LibreOffice when "soffice" or "libreoffice" is on PATH
// (".odt" and ".docx" through its headless conversion).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace merulin::report {

class IWordProcessorDriver {
 public:
  virtual ~IWordProcessorDriver() = default;
  virtual std::string Name() const = 0;
  virtual std::string Version() const = 0;
  // The file extensions it writes, with their dot, the preferred first.
  virtual std::vector<std::string> Extensions() const = 0;
  // Writes target (its extension one of Extensions) from the prepared
  // HTML file; false, with nothing at target, on failure.
  virtual bool Convert(const std::string& htmlFile, const std::string& target) = 0;
  // Why the last conversion failed, in German for the user.
  const std::string& LastError() const { return lastError_; }

 protected:
  std::string lastError_;
};

class HtmlFileDriver : public IWordProcessorDriver {
 public:
  std::string Name() const override { return "HTML"; }
  std::string Version() const override { return "4.01"; }
  std::vector<std::string> Extensions() const override { return {".htm"}; }
  bool Convert(const std::string& htmlFile, const std::string& target) override;
};

class LibreOfficeDriver : public IWordProcessorDriver {
 public:
  // The program on PATH, or null when there is none.
  static std::unique_ptr<LibreOfficeDriver> Find();
  explicit LibreOfficeDriver(std::string program) : program_(std::move(program)) {}
  std::string Name() const override { return "LibreOffice"; }
  std::string Version() const override;
  std::vector<std::string> Extensions() const override { return {".odt", ".docx"}; }
  // soffice --headless --norestore with a private profile in a temporary
  // folder (one for the process, removed at its end), --convert-to odt|docx into a temporary output folder; stopped
  // after timeoutMs (level 3) and then nothing is written.
  bool Convert(const std::string& htmlFile, const std::string& target) override;
  // Several (HTML file, target) pairs with one start of the program per
  // target format (a start costs seconds); true when every target was
  // written. HTML files of one format must differ in their base names.
  bool ConvertAll(const std::vector<std::pair<std::string, std::string>>& jobs);
  void SetTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
  // A private profile in folder for this installation, and the argument
  // that gives it to the program ("-env:UserInstallation=file://...").
  // A new profile is told that this version has run before: otherwise
  // every headless start counts as the first after an upgrade and tests
  // the graphics backend first, which costs about three seconds (no
  // window ever records that first start as done). A profile already
  // there, or a version that cannot be read, is left as it is.
  std::string Profile(const std::string& folder) const;

 private:
  std::string program_;
  int timeoutMs_ = 120000;
  mutable std::string version_;  // Version(), asked once
};

// What keeps a file from being written at target, in German for the user
// (the folder missing, not writable or full, the name a folder's, the
// file read-only), found by a probe file in the folder; "" when nothing
// does.
std::string WriteObstacle(const std::string& target);
// Why a file could not be written at target: its obstacle, else the
// save's own reason.
std::string WriteFailure(const std::string& target);

// What a user calls the export format of an extension ("Word-Dokument"
// for ".docx", "OpenDocument-Text", "PDF-Dokument", "HTML-Seite"); the
// extension without its dot for any other.
std::string ExportFormatName(const std::string& extension);

// The drivers at hand, LibreOffice first when present. Without it one
// level-6 line says so.
std::vector<std::unique_ptr<IWordProcessorDriver>> AvailableDrivers();

// Replaces the drivers at hand for a scope (tests): while one lives,
// AvailableDrivers returns what its factory makes, anew on each call as
// with the real ones; the drivers in force before come back at the end of
// the scope.
class ScopedDrivers {
 public:
  using Factory = std::function<std::vector<std::unique_ptr<IWordProcessorDriver>>()>;
  explicit ScopedDrivers(Factory factory);
  ~ScopedDrivers();
  ScopedDrivers(const ScopedDrivers&) = delete;
  ScopedDrivers& operator=(const ScopedDrivers&) = delete;

 private:
  Factory saved_;
};

// The report's pictures for the export file: each IMG whose source is a
// file inside one of the allowed folders gets the picture as a data URI
// and a size in cm (its pixels at 96 dpi, at most maxWidthCm wide, the
// aspect ratio kept) in place of any WIDTH, HEIGHT or STYLE it had; any
// other IMG is left out with a level-4 line naming its source, and its
// source added to leftOut when given.
std::string EmbedPictures(const std::string& html, const std::vector<std::string>& allowedFolders,
                          double maxWidthCm, std::vector<std::string>* leftOut = nullptr);

}  // namespace merulin::report
