#include "reports/WordProcessorDriver.h"

#include <QByteArray>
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

#include <algorithm>
#include <filesystem>
#include <map>

#include "corelet/CFileUtility.h"
#include "layers/DialogSupport.h"
#include "reports/ExportHtml.h"

namespace merulin::report {

namespace {

bool ReadFile(const std::string& path, QByteArray& content) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  content = file.readAll();
  return true;
}

}  // namespace

std::string EmbedPictures(const std::string& html, const std::vector<std::string>& allowedFolders,
                          double maxWidthCm) {
  static const QRegularExpression img(R"re(<IMG\b[^>]*>)re", QRegularExpression::CaseInsensitiveOption);
  // One attribute of the tag: name, and a quoted or bare value if any.
  static const QRegularExpression attribute(R"re(\s*([^\s=>/]+)(?:\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))?)re");
  const QString text = QString::fromStdString(html);
  QString out;
  qsizetype pos = 0;
  for (auto it = img.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += text.mid(pos, m.capturedStart() - pos);
    pos = m.capturedEnd();
    const QString tag = m.captured(0);
    // The attributes but the size ones, which the picture's own size
    // replaces; the source kept apart.
    QString source, kept;
    bool haveSource = false;
    const qsizetype inner = 4, innerEnd = tag.size() - (tag.endsWith("/>") ? 2 : 1);
    for (qsizetype at = inner; at < innerEnd;) {
      const QRegularExpressionMatch a =
          attribute.match(tag, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
      if (!a.hasMatch() || a.capturedLength() == 0) break;
      at = a.capturedEnd();
      const QString name = a.captured(1).toUpper();
      QString value = a.captured(2);
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.mid(1, value.size() - 2);
      if (name == "SRC" && !haveSource) {
        source = value;
        haveSource = true;
      } else if (name != "SRC" && name != "WIDTH" && name != "HEIGHT" && name != "STYLE") {
        kept += a.captured(0);
      }
    }
    if (!haveSource) continue;
    const std::string path = FilePathAttribute(source).toStdString();
    bool allowed = false;
    for (const std::string& folder : allowedFolders) allowed = allowed || IsFileInside(path, folder);
    QByteArray bytes;
    if (!allowed || !ReadFile(path, bytes)) {
      merulin::Log(4, "CExportWord::ExportReport - can't get filename for " + source.toStdString());
      continue;
    }
    const QString mime = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).name();
    QString size;
    const QSize pixels = QImageReader(QString::fromStdString(path)).size();
    if (pixels.width() > 0 && pixels.height() > 0) {
      // Its size at the screen's 96 dpi, no wider than the text; all of
      // its pixels stay in the file.
      const double width = std::min(pixels.width() * 2.54 / 96.0, maxWidthCm);
      const double height = width * pixels.height() / pixels.width();
      size = QString(" STYLE=\"width: %1cm; height: %2cm\"").arg(width, 0, 'f', 2).arg(height, 0, 'f', 2);
    }
    out += "<IMG SRC=\"data:" + mime + ";base64," + QString::fromLatin1(bytes.toBase64()) + "\"" + size + kept + ">";
  }
  out += text.mid(pos);
  return out.toStdString();
}

bool HtmlFileDriver::Convert(const std::string& htmlFile, const std::string& target) {
  QByteArray content;
  return ReadFile(htmlFile, content) &&
         zel::CFileUtility::saveFile(target, std::string_view(content.constData(), content.size()));
}

std::unique_ptr<LibreOfficeDriver> LibreOfficeDriver::Find() {
  for (const char* name : {"soffice", "libreoffice"}) {
    const QString program = QStandardPaths::findExecutable(name);
    if (!program.isEmpty()) return std::make_unique<LibreOfficeDriver>(program.toStdString());
  }
  return nullptr;
}

std::string LibreOfficeDriver::Version() const {
  QProcess process;
  process.start(QString::fromStdString(program_), {"--version"});
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();
}

bool LibreOfficeDriver::Convert(const std::string& htmlFile, const std::string& target) {
  return ConvertAll({{htmlFile, target}});
}

bool LibreOfficeDriver::ConvertAll(const std::vector<std::pair<std::string, std::string>>& jobs) {
  // One run per target format; its --convert-to takes one filter.
  std::map<QString, std::vector<std::pair<std::string, std::string>>> byFormat;
  for (const auto& job : jobs) {
    const QString extension = QFileInfo(QString::fromStdString(job.second)).suffix().toLower();
    if (extension != "odt" && extension != "docx") return false;
    byFormat[extension].push_back(job);
  }
  bool all = true;
  for (const auto& [extension, group] : byFormat) {
    const QString filter = extension == "odt" ? QString("odt:writer8") : QString("docx:MS Word 2007 XML");
    QTemporaryDir profile, output;
    if (!profile.isValid() || !output.isValid()) return false;
    QStringList arguments{"--headless", "--norestore",
                          "-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                          "--infilter=HTML (StarWriter)", "--convert-to", filter, "--outdir", output.path()};
    // The HTML is read as a Writer document, not as a web page, so that
    // every text format can be written.
    for (const auto& job : group) arguments << QString::fromStdString(job.first);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(program_), arguments);
    if (!process.waitForFinished(timeoutMs_)) {
      process.kill();
      process.waitForFinished();
      merulin::Log(3, "LibreOfficeDriver::Convert - conversion stopped after " + std::to_string(timeoutMs_ / 1000) +
                          " s: " + group.front().first);
      return false;
    }
    const QString messages = QString::fromUtf8(process.readAll()).trimmed();
    for (const auto& [htmlFile, target] : group) {
      const QString made =
          output.path() + "/" + QFileInfo(QString::fromStdString(htmlFile)).completeBaseName() + "." + extension;
      QByteArray content;
      if (process.exitCode() != 0 || !QFileInfo::exists(made) || !ReadFile(made.toStdString(), content) ||
          !zel::CFileUtility::saveFile(target, std::string_view(content.constData(), content.size()))) {
        merulin::Log(3, "LibreOfficeDriver::Convert - conversion failed: " + htmlFile + " " +
                            messages.toStdString());
        all = false;
      }
    }
  }
  return all;
}

std::string ExportFormatName(const std::string& extension) {
  static const std::pair<const char*, const char*> names[] = {
      {".docx", "Word-Dokument"}, {".odt", "OpenDocument-Text"}, {".pdf", "PDF-Dokument"}, {".htm", "HTML-Seite"}};
  for (const auto& [ext, name] : names)
    if (extension == ext) return name;
  return extension.empty() || extension[0] != '.' ? extension : extension.substr(1);
}

std::vector<std::unique_ptr<IWordProcessorDriver>> AvailableDrivers() {
  std::vector<std::unique_ptr<IWordProcessorDriver>> drivers;
  if (auto office = LibreOfficeDriver::Find())
    drivers.push_back(std::move(office));
  else
    merulin::Log(6, "CExportWord::ExportReport - Word.Application not found.");
  drivers.push_back(std::make_unique<HtmlFileDriver>());
  return drivers;
}

}  // namespace merulin::report
