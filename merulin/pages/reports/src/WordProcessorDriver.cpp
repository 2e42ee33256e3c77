#include "reports/WordProcessorDriver.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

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

std::string EmbedPictures(const std::string& html, const std::vector<std::string>& allowedFolders) {
  static const QRegularExpression img(R"re(<IMG\b[^>]*?\bSRC\s*=\s*"([^"]*)"[^>]*>)re",
                                      QRegularExpression::CaseInsensitiveOption);
  const QString text = QString::fromStdString(html);
  QString out;
  qsizetype pos = 0;
  for (auto it = img.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += text.mid(pos, m.capturedStart() - pos);
    pos = m.capturedEnd();
    const QString source = m.captured(1);
    const std::string path = FilePathAttribute(source).toStdString();
    bool allowed = false;
    for (const std::string& folder : allowedFolders) allowed = allowed || IsFileInside(path, folder);
    QByteArray bytes;
    if (!allowed || !ReadFile(path, bytes)) {
      merulin::Log(4, "CExportWord::ExportReport - can't get filename for " + source.toStdString());
      continue;
    }
    const QString mime = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).name();
    QString tag = m.captured(0);
    tag.replace(m.capturedStart(1) - m.capturedStart(), m.capturedLength(1),
                "data:" + mime + ";base64," + QString::fromLatin1(bytes.toBase64()));
    out += tag;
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
