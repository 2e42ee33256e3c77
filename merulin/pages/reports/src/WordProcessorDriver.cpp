/*
 * Turns a prepared HTML report into a document file. EmbedPictures first puts the pictures into
 * the HTML itself; then a driver converts it, either LibreOffice run as a separate program or a
 * plain copy for HTML targets. AvailableDrivers lists the drivers with LibreOffice first if it is
 * installed, unless a living ScopedDrivers supplies others. The drivers return false on failure
 * and leave a German reason in lastError_, which for failed saves comes from WriteFailure. One
 * LibreOffice profile is shared by the conversions of the process.
 */
#include "reports/WordProcessorDriver.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "corelet/CFileUtility.h"
#include "hmqt/FileErrors.h"
#include "layers/DialogSupport.h"
#include "reports/DocumentEnd.h"
#include "reports/ExportHtml.h"

namespace merulin::report {

namespace {

// False only if the file can't be opened, and content is then left as it was.
bool ReadFile(const std::string& path, QByteArray& content) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  content = file.readAll();
  return true;
}

// Waits for the program to end, at most timeoutMs. With an application
// its window keeps being drawn meanwhile (the user's input waits).
bool Await(QProcess& process, int timeoutMs) {
  // Without an application object there is no event loop to run, so this simply blocks.
  if (!QCoreApplication::instance()) return process.waitForFinished(timeoutMs);
  // Not started: the caller finds no result.
  if (process.state() == QProcess::NotRunning) return true;
  // The loop ends on whichever comes first: the program's end, an error or the timeout.
  // errorOccurred is needed because a program that fails to start never sends finished.
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // What ended the loop is not recorded, so the state decides. After a timeout the program still
  // runs, after a crash the exit status isn't normal; both give false.
  return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit;
}

}  // namespace

// Each IMG tag is replaced by one that carries its picture as a data URL. A tag without a source,
// or with a file that is outside the allowed folders or unreadable, disappears from the HTML.
// leftOut may be null; otherwise it collects the pictures that were refused or unreadable, but not
// tags that had no source.
std::string EmbedPictures(const std::string& html, const std::vector<std::string>& allowedFolders,
                          double maxWidthCm, std::vector<std::string>* leftOut) {
  static const QRegularExpression img(R"re(<IMG\b[^>]*>)re", QRegularExpression::CaseInsensitiveOption);
  // One attribute of the tag: name, and a quoted or bare value if any.
  static const QRegularExpression attribute(R"re(\s*([^\s=>/]+)(?:\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))?)re");
  const auto embed = [&](const QRegularExpressionMatch& m) -> QString {
    const QString tag = m.captured(0);
    // The attributes but the size ones, which the picture's own size
    // replaces; the source kept apart.
    QString source, kept;
    bool haveSource = false;
    // The attributes start after the four characters of "<IMG" and end before ">" or "/>".
    const qsizetype inner = 4, innerEnd = tag.size() - (tag.endsWith("/>") ? 2 : 1);
    for (qsizetype at = inner; at < innerEnd;) {
      // Anchored at the offset, so each attribute must begin where the last one ended. Without
      // that the search would jump over text that doesn't fit and could pick up something from
      // further on.
      const QRegularExpressionMatch a =
          attribute.match(tag, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
      // Text that is no attribute ends the scan; what was found up to there still counts.
      if (!a.hasMatch() || a.capturedLength() == 0) break;
      at = a.capturedEnd();
      const QString name = a.captured(1).toUpper();
      QString value = a.captured(2);
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.mid(1, value.size() - 2);
      // The first SRC counts. A second one fails this test and the next one too, so it is dropped
      // rather than written beside the new source.
      if (name == "SRC" && !haveSource) {
        source = value;
        haveSource = true;
      } else if (name != "SRC" && name != "WIDTH" && name != "HEIGHT" && name != "STYLE") {
        // The attribute is kept as written, with its quotes and the white space before it, which
        // is why the parts can simply be strung together.
        kept += a.captured(0);
      }
    }
    if (!haveSource) return {};
    const std::string path = FilePathAttribute(source).toStdString();
    bool allowed = false;
    // The folder check comes before the file is read, so a report can't pull a file from elsewhere
    // on the disk into the document.
    for (const std::string& folder : allowedFolders) allowed = allowed || IsFileInside(path, folder);
    QByteArray bytes;
    if (!allowed || !ReadFile(path, bytes)) {
      merulin::Log(4, "CExportWord::ExportReport - can't get filename for " + source.toStdString());
      // If no path could be made from the source, the source text itself is reported.
      if (leftOut) leftOut->push_back(path.empty() ? source.toStdString() : path);
      return {};
    }
    const QString mime = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).name();
    QString size;
    // Reads the size without decoding the picture. For a format Qt can't read the size is invalid,
    // and the picture is embedded without a STYLE.
    const QSize pixels = QImageReader(QString::fromStdString(path)).size();
    if (pixels.width() > 0 && pixels.height() > 0) {
      // Its size at the screen's 96 dpi, no wider than the text; all of
      // its pixels stay in the file.
      const double width = std::min(pixels.width() * 2.54 / 96.0, maxWidthCm);
      // The height follows the width that was actually used, so the proportions hold. With 1920 x
      // 960 pixels and maxWidthCm 16 the width would be 50.8 cm, is cut to 16, and the height
      // becomes 8 cm.
      const double height = width * pixels.height() / pixels.width();
      size = QString(" STYLE=\"width: %1cm; height: %2cm\"").arg(width, 0, 'f', 2).arg(height, 0, 'f', 2);
    }
    return "<IMG SRC=\"data:" + mime + ";base64," + QString::fromLatin1(bytes.toBase64()) + "\"" + size + kept + ">";
  };
  return ReplaceMatches(QString::fromStdString(html), img, embed).toStdString();
}

// Copies the prepared HTML byte for byte; the target's extension is not looked at.
bool HtmlFileDriver::Convert(const std::string& htmlFile, const std::string& target) {
  lastError_.clear();
  QByteArray content;
  if (!ReadFile(htmlFile, content)) {
    lastError_ = "die vorbereitete Datei " + htmlFile + " ist nicht lesbar";
    return false;
  }
  if (!zel::CFileUtility::saveFile(target, std::string_view(content.constData(), content.size()))) {
    lastError_ = WriteFailure(target);
    return false;
  }
  return true;
}

// Searches the PATH and prefers soffice when both names exist. Null means that LibreOffice isn't
// installed there.
std::unique_ptr<LibreOfficeDriver> LibreOfficeDriver::Find() {
  for (const char* name : {"soffice", "libreoffice"}) {
    const QString program = QStandardPaths::findExecutable(name);
    if (!program.isEmpty()) return std::make_unique<LibreOfficeDriver>(program.toStdString());
  }
  return nullptr;
}

// Empty if the program can't be started or takes longer than 30 seconds.
std::string LibreOfficeDriver::Version() const {
  QProcess process;
  process.start(QString::fromStdString(program_), {"--version"});
  if (!process.waitForFinished(30000)) {
    process.kill();
    // The killed program is waited for so that the QProcess isn't destroyed while it still runs.
    process.waitForFinished();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();
}

// Prepares the profile folder and returns the argument that points LibreOffice to it. The settings
// file is written only if it is missing, so what LibreOffice has stored there since stays.
std::string LibreOfficeDriver::Profile(const std::string& folder) const {
  const std::string settings = folder + "/user/registrymodifications.xcu";
  if (!QFileInfo::exists(QString::fromStdString(settings))) {
    // Asking for the version starts the program, so the answer is kept for later calls. An empty
    // answer is asked for again next time.
    if (version_.empty()) version_ = Version();
    // The version as the program keeps it: major and minor ("7.4").
    const QRegularExpressionMatch release =
        QRegularExpression("\\b(\\d+)\\.(\\d+)\\.").match(QString::fromStdString(version_));
    // If the version can't be read, no settings are written, but the profile argument is still
    // returned.
    if (release.hasMatch() && QDir().mkpath(QString::fromStdString(folder + "/user")))
      zel::CFileUtility::saveFile(
          settings, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                    "oor:op=\"fuse\"><value>" +
                        (release.captured(1) + "." + release.captured(2)).toStdString() +
                        "</value></prop></item>\n</oor:items>\n");
  }
  // LibreOffice expects a file URL here, not a plain path.
  return "-env:UserInstallation=" + QUrl::fromLocalFile(QString::fromStdString(folder)).toString().toStdString();
}

bool LibreOfficeDriver::Convert(const std::string& htmlFile, const std::string& target) {
  return ConvertAll({{htmlFile, target}});
}

// Jobs with the same target format share one LibreOffice run, which saves a program start per
// file. The result is true only if every target was written; after a failure some targets may
// already be there.
bool LibreOfficeDriver::ConvertAll(const std::vector<std::pair<std::string, std::string>>& jobs) {
  lastError_.clear();
  // One run per target format; its --convert-to takes one filter.
  std::map<QString, std::vector<std::pair<std::string, std::string>>> byFormat;
  for (const auto& job : jobs) {
    const QString extension = QFileInfo(QString::fromStdString(job.second)).suffix().toLower();
    // Checked for each job before the first run, so an unsupported format means that nothing is
    // converted at all.
    if (extension != "odt" && extension != "docx") return false;
    byFormat[extension].push_back(job);
  }
  bool all = true;
  for (const auto& [extension, group] : byFormat) {
    const QString filter = extension == "odt" ? QString("odt:writer8") : QString("docx:MS Word 2007 XML");
    // One profile for every conversion of this process: a new profile
    // costs LibreOffice seconds to set up on its first start.
    static QTemporaryDir profile;
    // Each run gets an empty folder of its own, so a file found there can only come from this run.
    // It is deleted at the end of the loop pass, after the results have been copied to their
    // targets.
    QTemporaryDir output;
    if (!profile.isValid() || !output.isValid()) {
      lastError_ = "kein temporärer Ordner für LibreOffice (" +
                   (profile.isValid() ? output : profile).errorString().toStdString() + ")";
      return false;
    }
    QStringList arguments{"--headless", "--norestore", QString::fromStdString(Profile(profile.path().toStdString())),
                          "--infilter=HTML (StarWriter)", "--convert-to", filter, "--outdir", output.path()};
    // The HTML is read as a Writer document, not as a web page, so that
    // every text format can be written.
    for (const auto& job : group) arguments << QString::fromStdString(job.first);
    QProcess process;
    // Error output is merged in because it may hold the only explanation, which then goes into
    // lastError_.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(program_), arguments);
    // A timeout gives up the whole call, including formats not started yet, since a hanging
    // LibreOffice would likely hang again.
    if (!Await(process, timeoutMs_)) {
      process.kill();
      process.waitForFinished();
      merulin::Log(3, "LibreOfficeDriver::Convert - conversion stopped after " + std::to_string(timeoutMs_ / 1000) +
                          " s: " + group.front().first);
      lastError_ = "LibreOffice war nach " + std::to_string(timeoutMs_ / 1000) + " s nicht fertig und wurde beendet";
      return false;
    }
    const QString messages = QString::fromUtf8(process.readAll()).trimmed();
    // A failed job doesn't stop the others of its group. lastError_ ends up with the reason of the
    // last one that failed.
    for (const auto& [htmlFile, target] : group) {
      // LibreOffice names its result after the source: "report.v2.html" becomes "report.v2.docx",
      // hence completeBaseName. All jobs of a group write to one folder, so their HTML files need
      // different base names.
      const QString made =
          output.path() + "/" + QFileInfo(QString::fromStdString(htmlFile)).completeBaseName() + "." + extension;
      QByteArray content;
      // The exit code belongs to the whole run, so a nonzero one fails each job of the group. The
      // file is checked as well because a run can end with 0 without having written it.
      if (process.exitCode() != 0 || !QFileInfo::exists(made) || !ReadFile(made.toStdString(), content)) {
        merulin::Log(3, "LibreOfficeDriver::Convert - conversion failed: " + htmlFile + " " +
                            messages.toStdString());
        lastError_ = "LibreOffice hat das Dokument nicht erstellt" +
                     (messages.isEmpty() ? std::string() : " (" + messages.toStdString() + ")");
        all = false;
      } else if (const std::string document = WithoutEmptyLastPage(content.toStdString(), extension.toStdString());
                 !zel::CFileUtility::saveFile(target, document)) {
        merulin::Log(3, "LibreOfficeDriver::Convert - can't write " + target);
        lastError_ = WriteFailure(target);
        all = false;
      }
    }
  }
  return all;
}

// Finds out why target can't be written, as a German clause without a period, or returns an empty
// text if nothing stands in the way. The target itself isn't touched.
std::string WriteObstacle(const std::string& target) {
  namespace fs = std::filesystem;
  // With an error code the filesystem calls don't throw; a path that can't be examined counts as
  // not there.
  std::error_code ec;
  const fs::path file(target);
  // A bare file name has no parent path and means the current folder.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) return "der Ordner " + folder.string() + " existiert nicht";
  if (fs::is_directory(file, ec)) return "unter diesem Namen gibt es einen Ordner";
  if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) return "die vorhandene Datei ist schreibgeschützt";
  // A probe file in the folder shows whether and why it takes none.
  std::string probe = (folder / ".hm-probe-XXXXXX").string();
  // mkstemp writes the name it chose over the X characters, so it needs the string's own buffer,
  // and unlink then finds the right file.
  const int fd = ::mkstemp(probe.data());
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
  }
  // errno still holds the reason from mkstemp; a call placed in between could overwrite it.
  switch (errno) {
    case EACCES:
    case EPERM:
      return "im Ordner " + folder.string() + " darf nicht geschrieben werden";
    case EROFS:
      return "der Ordner " + folder.string() + " liegt auf einem schreibgeschützten Datenträger";
    default:
      // The reason in German, as for every failed save.
      return "der Ordner " + folder.string() + " nimmt keine Datei an (" + hmqt::FileErrorReason(errno) + ")";
  }
}

// Meant for right after a failed save. An obstacle that can be named, such as a missing folder,
// tells the user more than the reason of the save and so goes first.
std::string WriteFailure(const std::string& target) {
  const std::string obstacle = WriteObstacle(target);
  if (!obstacle.empty()) return obstacle;
  // The save helper's own text is for the log; the user gets its reason
  // in German.
  if (zel::CFileUtility::lastSaveError().empty()) return "die Datei ließ sich nicht schreiben";
  return hmqt::LastSaveFailureReason();
}

// Expects the extension with its point and in lower case. An unknown one comes back without the
// point, ".rtf" as "rtf"; a text without a point comes back as it is.
std::string ExportFormatName(const std::string& extension) {
  static const std::pair<const char*, const char*> names[] = {
      {".docx", "Word-Dokument"}, {".odt", "OpenDocument-Text"}, {".pdf", "PDF-Dokument"}, {".htm", "HTML-Seite"}};
  for (const auto& [ext, name] : names)
    if (extension == ext) return name;
  return extension.empty() || extension[0] != '.' ? extension : extension.substr(1);
}

namespace {

// The factory of the innermost ScopedDrivers; empty when none lives.
ScopedDrivers::Factory& ReplacedDrivers() {
  // Created on first use, so it is ready even if another static object asks for it during startup.
  static ScopedDrivers::Factory factory;
  return factory;
}

}  // namespace

// Puts the new factory in place and keeps the previous one, so these objects can be nested. They
// must end in reverse order, as local variables do; otherwise an outer factory would be restored
// too early.
ScopedDrivers::ScopedDrivers(Factory factory) : saved_(std::exchange(ReplacedDrivers(), std::move(factory))) {}

ScopedDrivers::~ScopedDrivers() { ReplacedDrivers() = std::move(saved_); }

// The order is a preference: LibreOffice if found, then the HTML driver, which needs no other
// program and so keeps the list from being empty.
std::vector<std::unique_ptr<IWordProcessorDriver>> AvailableDrivers() {
  // A replaced factory supplies the complete list, and LibreOffice isn't even searched for.
  if (ReplacedDrivers()) return ReplacedDrivers()();
  std::vector<std::unique_ptr<IWordProcessorDriver>> drivers;
  if (auto office = LibreOfficeDriver::Find())
    drivers.push_back(std::move(office));
  else
    merulin::Log(6, "CExportWord::ExportReport - Word.Application not found.");
  drivers.push_back(std::make_unique<HtmlFileDriver>());
  return drivers;
}

}  // namespace merulin::report
