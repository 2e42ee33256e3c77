// The export drivers: pictures embedded only from the allowed folders,
// the HTML file always, LibreOffice's .odt and .docx when it is installed,
// a test's own drivers while it replaces them.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <filesystem>
#include <vector>

#include "corelet/CFileUtility.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
#include "reports/DocumentEnd.h"
#include "reports/ExportHtml.h"
#include "reports/WordProcessorDriver.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"

namespace {

using namespace merulin::report;

// A PNG picture, small unless a size is given.
bool WritePng(const std::string& path, QSize size = {8, 8}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::red);
  return image.save(QString::fromStdString(path), "PNG");
}

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::CurrentTestDir();
    std::filesystem::create_directories(dir + "/template");
    std::filesystem::create_directories(dir + "/elsewhere");
    ASSERT_TRUE(WritePng(dir + "/template/chart.png"));
    ASSERT_TRUE(WritePng(dir + "/elsewhere/secret.png"));
    ASSERT_TRUE(WritePng(dir + "/template/diagram.png", {760, 460}));
  }
  // The report as the export writes it: heading, a picture of the
  // template folder and one from elsewhere.
  std::string Prepared(bool landscape) {
    ExportDocument doc;
    doc.title = "Bauteilbericht";
    doc.landscape = landscape;
    doc.body = "<BODY><H1>Bauteilbericht</H1><P>AW1 U = 0.560</P><IMG SRC=\"file://" + QString::fromStdString(dir) +
               "/template/chart.png\"><IMG src=\"" + QString::fromStdString(dir) + "/elsewhere/secret.png\"><P><IMG class=diagram WIDTH=\"900\" SRC=\"file://" + QString::fromStdString(dir) +
               "/template/diagram.png\"></P></BODY>";
    const std::string html = EmbedPictures(BuildExportHtml(doc, QString::fromStdString(dir + "/template/r.htm"))
                                               .toStdString(),
                                           {dir + "/template", dir + "/temp"}, ExportTextWidthCm(landscape));
    const std::string file = dir + (landscape ? "/landscape.htm" : "/report.htm");
    EXPECT_TRUE(testsupport::WriteFile(file, html));
    return file;
  }
  static std::string Unzip(const std::string& archive, const char* member) {
    QProcess unzip;
    unzip.start("unzip", {"-p", QString::fromStdString(archive), member});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput().toStdString();
  }
  static std::string List(const std::string& archive) {
    QProcess unzip;
    unzip.start("unzip", {"-l", QString::fromStdString(archive)});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput().toStdString();
  }
  std::string dir;
};

TEST_F(Export, OnlyPicturesOfTheAllowedFoldersAreEmbedded) {
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinReportsTest", "Merulin Reports Test");
  const std::string file = Prepared(false);
  HtmlFileDriver html;
  const std::string target = dir + "/Bauteilbericht.htm";
  ASSERT_TRUE(html.Convert(file, target));
  const std::string content = testsupport::ReadFile(target);
  EXPECT_NE(content.find("<IMG SRC=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
  // Each picture sized in cm: its pixels at 96 dpi, no wider than the
  // text, in its own proportions, whatever size the page gave it.
  EXPECT_NE(content.find("\" STYLE=\"width: 0.21cm; height: 0.21cm\">"), std::string::npos);
  EXPECT_NE(content.find("\" STYLE=\"width: 17.00cm; height: 10.29cm\" class=diagram>"), std::string::npos);
  EXPECT_EQ(content.find("WIDTH=\"900\""), std::string::npos);
  EXPECT_EQ(content.find("secret"), std::string::npos);
  EXPECT_EQ(content.find("<IMG src="), std::string::npos);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 4);
  EXPECT_EQ(lines[0].text, "CExportWord::ExportReport - can't get filename for " + dir + "/elsewhere/secret.png");
}

// A private profile is told that the installed version has run, so a
// headless start skips the first-start test of the graphics backend (about
// three seconds of every export); the conversion still writes its
// document, and a profile already there is left as it is.
TEST_F(Export, APrivateProfileSkipsTheFirstStartWork) {
  auto office = LibreOfficeDriver::Find();
  if (!office) GTEST_SKIP() << "LibreOffice (soffice) not installed: ODT/DOCX export not tested";
  const std::string profile = dir + "/profile";
  const std::string argument = office->Profile(profile);
  EXPECT_EQ(argument, "-env:UserInstallation=file://" + profile);
  const QRegularExpressionMatch version =
      QRegularExpression("(\\d+\\.\\d+)\\.").match(QString::fromStdString(office->Version()));
  ASSERT_TRUE(version.hasMatch()) << office->Version();
  const std::string settings = testsupport::ReadFile(profile + "/user/registrymodifications.xcu");
  EXPECT_NE(settings.find("<prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>" +
                          version.captured(1).toStdString() + "</value></prop>"),
            std::string::npos)
      << settings;
  const std::string page = Prepared(false);
  QProcess soffice;
  soffice.start("soffice", {"--headless", "--norestore", QString::fromStdString(argument), "--infilter=HTML (StarWriter)",
                            "--convert-to", "odt", "--outdir", QString::fromStdString(dir + "/out"),
                            QString::fromStdString(page)});
  ASSERT_TRUE(soffice.waitForFinished(600000));
  EXPECT_EQ(soffice.exitCode(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/out/report.odt"));
  EXPECT_FALSE(std::filesystem::exists(profile + "/user/GraphicsRenderTests.log"));
  // The program's own settings, written on its way out, stay.
  const std::string kept = testsupport::ReadFile(profile + "/user/registrymodifications.xcu");
  EXPECT_EQ(office->Profile(profile), argument);
  EXPECT_EQ(testsupport::ReadFile(profile + "/user/registrymodifications.xcu"), kept);
}

TEST_F(Export, LibreOfficeWritesOdtAndDocxWithHeadingAndPicture) {
  auto office = LibreOfficeDriver::Find();
  if (!office) GTEST_SKIP() << "LibreOffice (soffice) not installed: ODT/DOCX export not tested";
  const std::string portrait = Prepared(false), landscape = Prepared(true);
  ASSERT_TRUE(office->Convert(portrait, dir + "/out.odt"));
  EXPECT_NE(Unzip(dir + "/out.odt", "content.xml").find("Bauteilbericht"), std::string::npos);
  // The wide picture spans the 17 cm of text, the word processor's unit
  // being the inch.
  EXPECT_TRUE(QString::fromStdString(Unzip(dir + "/out.odt", "content.xml"))
                  .contains(QRegularExpression("svg:width=\"6\\.69\\d*in\" svg:height=\"4\\.05\\d*in\"")));
  EXPECT_NE(List(dir + "/out.odt").find("Pictures/"), std::string::npos);
  EXPECT_EQ(Unzip(dir + "/out.odt", "styles.xml").find("print-orientation=\"landscape\""), std::string::npos);
  ASSERT_TRUE(office->Convert(portrait, dir + "/out.docx"));
  EXPECT_NE(Unzip(dir + "/out.docx", "word/document.xml").find("Bauteilbericht"), std::string::npos);
  EXPECT_NE(List(dir + "/out.docx").find("word/media/"), std::string::npos);
  ASSERT_TRUE(office->Convert(landscape, dir + "/wide.odt"));
  EXPECT_NE(Unzip(dir + "/wide.odt", "styles.xml").find("print-orientation=\"landscape\""), std::string::npos);
  ASSERT_TRUE(office->Convert(landscape, dir + "/wide.docx"));
  EXPECT_NE(Unzip(dir + "/wide.docx", "word/document.xml").find("w:orient=\"landscape\""), std::string::npos);
  EXPECT_FALSE(office->Convert(portrait, dir + "/out.pdf"));
}

// A driver of a test, known by its name; it converts nothing.
class NamedDriver : public IWordProcessorDriver {
 public:
  explicit NamedDriver(std::string name) : name_(std::move(name)) {}
  std::string Name() const override { return name_; }
  std::string Version() const override { return "1"; }
  std::vector<std::string> Extensions() const override { return {".odt"}; }
  bool Convert(const std::string&, const std::string&) override { return false; }

 private:
  std::string name_;
};

std::vector<std::string> AvailableNames() {
  std::vector<std::string> names;
  for (const auto& driver : AvailableDrivers()) names.push_back(driver->Name());
  return names;
}

// While a ScopedDrivers lives the export gets its factory's drivers, made
// anew on each call as the real ones are; an inner scope's replace them
// and the outer's come back at its end; after the last scope the drivers
// at hand again: LibreOffice first when installed, the HTML file always.
TEST(Drivers, AScopeReplacesTheDriversAtHandUntilItEnds) {
  std::vector<std::string> atHand;
  if (LibreOfficeDriver::Find()) atHand.push_back("LibreOffice");
  atHand.push_back("HTML");
  ASSERT_EQ(AvailableNames(), atHand);
  int made = 0;
  {
    ScopedDrivers outer([&] {
      ++made;
      std::vector<std::unique_ptr<IWordProcessorDriver>> drivers;
      drivers.push_back(std::make_unique<NamedDriver>("Deferred"));
      drivers.push_back(std::make_unique<HtmlFileDriver>());
      return drivers;
    });
    EXPECT_EQ(AvailableNames(), (std::vector<std::string>{"Deferred", "HTML"}));
    EXPECT_EQ(AvailableNames(), (std::vector<std::string>{"Deferred", "HTML"}));
    EXPECT_EQ(made, 2);
    {
      ScopedDrivers inner([] {
        std::vector<std::unique_ptr<IWordProcessorDriver>> drivers;
        drivers.push_back(std::make_unique<NamedDriver>("Inner"));
        return drivers;
      });
      EXPECT_EQ(AvailableNames(), std::vector<std::string>{"Inner"});
      EXPECT_EQ(made, 2);
    }
    EXPECT_EQ(AvailableNames(), (std::vector<std::string>{"Deferred", "HTML"}));
    EXPECT_EQ(made, 3);
  }
  EXPECT_EQ(AvailableNames(), atHand);
  EXPECT_EQ(made, 3);
}

// What keeps an export from its file is told in German, naming the
// folder; a folder that takes files has no obstacle, and a save that
// failed there still gets a reason.
TEST_F(Export, WhatKeepsAFileFromBeingWrittenIsNamed) {
  ASSERT_TRUE(testsupport::WriteFile(dir + "/plain", "x"));
  std::filesystem::create_directories(dir + "/taken.odt");
  const struct {
    std::string target;
    std::string reason;
  } cases[] = {
      {dir + "/missing/Bericht.odt", "der Ordner " + dir + "/missing existiert nicht"},
      {dir + "/plain/Bericht.pdf", "der Ordner " + dir + "/plain existiert nicht"},
      {dir + "/taken.odt", "unter diesem Namen gibt es einen Ordner"},
      {"/sys/Bericht.htm", "im Ordner /sys darf nicht geschrieben werden"},
      {dir + "/Bericht.docx", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteObstacle(c.target), c.reason) << c.target;
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/taken.odt"));
  // A folder that takes the probe but whose disk fills up while the file is
  // written: the save's reason, in German like every other.
  {
    const zel::WriteFaults::Scope faults({.write = [](const std::string&) { return ENOSPC; }});
    EXPECT_FALSE(zel::CFileUtility::saveFile(dir + "/Bericht.docx", "Bericht"));
  }
  EXPECT_EQ(WriteFailure(dir + "/Bericht.docx"), "auf dem Datenträger ist kein Platz mehr");
  HtmlFileDriver html;
  const std::string file = Prepared(false);
  EXPECT_FALSE(html.Convert(file, "/sys/Bericht.htm"));
  EXPECT_EQ(html.LastError(), "im Ordner /sys darf nicht geschrieben werden");
  std::vector<std::string> leftOut;
  EmbedPictures("<IMG SRC=\"" + dir + "/elsewhere/secret.png\"><IMG SRC=\"" + dir + "/template/chart.png\">",
                {dir + "/template"}, 17, &leftOut);
  EXPECT_EQ(leftOut, std::vector<std::string>{dir + "/elsewhere/secret.png"});
}

// A report that ends with a table: the word processor's import adds an
// empty paragraph after it, which alone makes a last page holding nothing
// where the table ends at the foot of a page. Tables ending near a page's
// foot (a heading of a given size above them), as ODT and DOCX: as the
// word processor writes them by itself, some of each format end with a
// page holding nothing (the cases reach the fault); as the export writes
// them, every last page holds text and every row is there.
TEST_F(Export, ATableEndingAtThePageFootLeavesNoEmptyPage) {
  auto office = LibreOfficeDriver::Find();
  if (!office) GTEST_SKIP() << "LibreOffice (soffice) not installed: ODT/DOCX export not tested";
  const struct {
    int rows;
    const char* heading;  // pt
  } cases[] = {{44, "24"}, {44, "26.25"}, {45, "11"}, {45, "20.5"}};
  const QString profile = QString::fromStdString(office->Profile(dir + "/profile"));
  const auto soffice = [&](QStringList arguments) {
    QProcess p;
    p.start("soffice", QStringList{"--headless", "--norestore", profile} + arguments);
    EXPECT_TRUE(p.waitForFinished(600000));
    EXPECT_EQ(p.exitCode(), 0) << arguments.join(' ').toStdString();
  };
  std::vector<std::pair<std::string, std::string>> jobs;
  QStringList pages, written, exported;
  for (const auto& c : cases) {
    std::string rows;
    for (int i = 0; i < c.rows; ++i)
      rows += "<tr><td style='padding:2px'>Schicht " + std::to_string(i) + "</td><td>" + std::to_string(i * 10) +
              "</td><td>0.035</td></tr>";
    const std::string stem = "t" + std::to_string(c.rows) + "-" + c.heading;
    ASSERT_TRUE(testsupport::WriteFile(dir + "/" + stem + ".htm",
                                       std::string("<html><body><p style='font-size:") + c.heading +
                                           "pt'>Kopf</p><table width=600 border=1 cellspacing=0>" + rows +
                                           "</table></body></html>"));
    pages << QString::fromStdString(dir + "/" + stem + ".htm");
    for (const char* ext : {"odt", "docx"}) {
      jobs.push_back({dir + "/" + stem + ".htm", dir + "/" + stem + "-export-" + ext + "." + ext});
      exported << QString::fromStdString(jobs.back().second);
      written << QString::fromStdString(dir + "/written/" + stem + "." + ext);
    }
  }
  ASSERT_TRUE(office->ConvertAll(jobs)) << office->LastError();
  for (const char* filter : {"odt:writer8", "docx:MS Word 2007 XML"})
    soffice(QStringList{"--infilter=HTML (StarWriter)", "--convert-to", filter, "--outdir",
                        QString::fromStdString(dir + "/written")} +
            pages);
  // The word processor's own documents renamed apart from the export's.
  for (QString& w : written) {
    const QString renamed = QString(w).replace(QRegularExpression("\\.(odt|docx)$"), "-written-\\1.\\1");
    ASSERT_TRUE(QFile::rename(w, renamed)) << w.toStdString();
    w = renamed;
  }
  soffice(QStringList{"--convert-to", "pdf", "--outdir", QString::fromStdString(dir + "/laid")} + written + exported);
  const auto run = [](const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  // Whether the laid-out document's last page holds nothing; its rows.
  const auto lastPageEmpty = [&](const QString& document, int rows) {
    const QString pdf = QString::fromStdString(dir) + "/laid/" + QFileInfo(document).completeBaseName() + ".pdf";
    const QRegularExpressionMatch count = QRegularExpression("Pages:\\s+(\\d+)").match(run("pdfinfo", {pdf}));
    EXPECT_TRUE(count.hasMatch()) << pdf.toStdString();
    EXPECT_TRUE(run("pdftotext", {pdf, "-"}).contains(QString("Schicht %1").arg(rows - 1))) << pdf.toStdString();
    const QString last = count.captured(1);
    return run("pdftotext", {"-f", last, "-l", last, pdf, "-"}).trimmed().isEmpty();
  };
  for (const QString ext : {"odt", "docx"}) {
    int emptyWritten = 0;
    for (qsizetype i = 0; i < written.size(); ++i) {
      if (!written[i].endsWith(ext)) continue;
      const int rows = cases[i / 2].rows;
      if (lastPageEmpty(written[i], rows)) ++emptyWritten;
      EXPECT_FALSE(lastPageEmpty(exported[i], rows)) << exported[i].toStdString() << ": its last page holds nothing";
    }
    EXPECT_GT(emptyWritten, 0) << "no " << ext.toStdString() << " case ends at a page's foot";
  }
}

// The archive's member is replaced, every other kept as it was; an edit
// that changes nothing leaves the archive as it was; what is no archive,
// or has no such member, gives nothing.
TEST_F(Export, AZipMemberIsReplacedAndTheRestKept) {
  const std::string stored = dir + "/stored.txt", packed = dir + "/packed.xml";
  ASSERT_TRUE(testsupport::WriteFile(stored, "application/vnd.oasis.opendocument.text"));
  ASSERT_TRUE(testsupport::WriteFile(packed, std::string(2000, 'a') + "<end/>"));
  QProcess zip;
  zip.setWorkingDirectory(QString::fromStdString(dir));
  zip.start("python3", {"-c",
                        "import zipfile\n"
                        "with zipfile.ZipFile('in.zip', 'w') as z:\n"
                        "    z.write('stored.txt', 'mimetype', zipfile.ZIP_STORED)\n"
                        "    z.write('packed.xml', 'content.xml', zipfile.ZIP_DEFLATED)\n"
                        "    z.write('stored.txt', 'META-INF/manifest.xml', zipfile.ZIP_DEFLATED)\n"});
  ASSERT_TRUE(zip.waitForFinished(60000));
  const std::string archive = testsupport::ReadFile(dir + "/in.zip");
  ASSERT_FALSE(archive.empty());
  const std::string out = ReplaceZipMember(archive, "content.xml", [](const std::string& xml) {
    return xml.substr(1990);
  });
  ASSERT_FALSE(out.empty());
  ASSERT_TRUE(testsupport::WriteFile(dir + "/out.zip", out));
  QProcess test;
  test.start("unzip", {"-t", QString::fromStdString(dir + "/out.zip")});
  test.waitForFinished(30000);
  EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();
  EXPECT_EQ(Unzip(dir + "/out.zip", "content.xml"), "aaaaaaaaaa<end/>");
  EXPECT_EQ(Unzip(dir + "/out.zip", "mimetype"), "application/vnd.oasis.opendocument.text");
  EXPECT_EQ(Unzip(dir + "/out.zip", "META-INF/manifest.xml"), "application/vnd.oasis.opendocument.text");
  EXPECT_EQ(out.substr(0, 38), archive.substr(0, 38));  // the mimetype first, stored
  EXPECT_EQ(ReplaceZipMember(archive, "content.xml", [](const std::string& xml) { return xml; }), archive);
  EXPECT_EQ(ReplaceZipMember(archive, "word/document.xml", [](const std::string& xml) { return xml; }), "");
  EXPECT_EQ(ReplaceZipMember("no archive at all", "content.xml", [](const std::string& xml) { return xml; }), "");
  EXPECT_EQ(ReplaceZipMember(archive.substr(0, archive.size() - 10), "content.xml",
                             [](const std::string& xml) { return xml; }),
            "");
  // A document that cannot be read is handed out as it was.
  EXPECT_EQ(WithoutEmptyLastPage("no archive at all", "odt"), "no archive at all");
}

// Only an empty last paragraph right after a table is hidden: one with
// text, or after other text, or with more than its style stays.
TEST(DocumentEnd, OnlyAnEmptyParagraphAfterTheLastTableIsHidden) {
  const std::string styles = "<office:automatic-styles><style:style style:name=\"P1\"/></office:automatic-styles>";
  const std::string odtTail = "</office:text></office:body></office:document-content>";
  const std::string docxTail = "<w:sectPr><w:pgSz w:w=\"11906\"/></w:sectPr></w:body></w:document>";
  const struct {
    bool docx;
    std::string body;
    bool hidden;
    bool noStyles = false;  // an ODT without automatic styles
  } cases[] = {
      {false, "<table:table></table:table><text:p text:style-name=\"Text_20_body\"/>", true},
      {false, "<table:table></table:table><text:p text:style-name=\"P1\"></text:p>", true},
      {false, "<text:section><table:table></table:table><text:p text:style-name=\"P1\"/></text:section>", true},
      {false, "<table:table></table:table><text:p text:style-name=\"P1\"/>", true, true},
      {false, "<table:table></table:table><text:p text:style-name=\"P1\">Ende</text:p>", false},
      {false, "<text:p text:style-name=\"P1\">Text</text:p><text:p text:style-name=\"P1\"/>", false},
      {false, "<table:table></table:table><text:p text:style-name=\"P1\" text:id=\"x\"/>", false},
      {false, "<table:table></table:table><text:p text:style-name=\"P1\">Ende des Berichts</text:p><text:soft-page-break/>", false},
      {false, "<table:table></table:table><text:p text:style-name=\"P1\">Ende</text:p><text:h text:outline-level=\"1\"/>", false},
      {true, "<w:tbl></w:tbl><w:p><w:pPr><w:pStyle w:val=\"TextBody\"/></w:pPr><w:r><w:rPr></w:rPr></w:r></w:p>", true},
      {true, "<w:tbl></w:tbl><w:p w:rsidR=\"00A1\"></w:p>", true},
      {true, "<w:tbl></w:tbl><w:p><w:r><w:t>Ende</w:t></w:r></w:p>", false},
      {true, "<w:tbl></w:tbl><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>", false},
      {true, "<w:p><w:r><w:t>Text</w:t></w:r></w:p><w:p></w:p>", false},
      {true, "<w:tbl></w:tbl><w:p><w:r><w:drawing><w:txbxContent><w:tbl></w:tbl><w:p></w:p></w:txbxContent>"
             "</w:drawing></w:r></w:p>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string xml = c.docx ? "<w:document><w:body>" + c.body + docxTail
                                   : "<office:document-content>" + (c.noStyles ? "<office:automatic-styles/>" : styles) +
                                         "<office:body><office:text>" + c.body + odtTail;
    const std::string out = HideEmptyParagraphAfterLastTable(xml, c.docx);
    if (!c.hidden) {
      EXPECT_EQ(out, xml);
      continue;
    }
    // In its place one paragraph, hidden, with nothing of the old one;
    // everything around as it was; done once only.
    const std::string before = xml.substr(0, xml.find(c.docx ? "</w:tbl>" : "</table:table>"));
    const std::size_t at = out.find(c.docx ? "</w:tbl><w:p>" : "</table:table><text:p text:style-name=\"HmBerichtsende\"/>");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(HideEmptyParagraphAfterLastTable(out, c.docx), out);
    if (c.docx) {
      EXPECT_EQ(out.substr(0, at), before);
      const std::string paragraph = out.substr(at + 8, out.find("</w:p>", at) + 6 - at - 8);
      EXPECT_TRUE(out.ends_with(paragraph + docxTail)) << out;
      EXPECT_EQ(paragraph.find("TextBody"), std::string::npos);
      EXPECT_EQ(paragraph.find("rsid"), std::string::npos);
      EXPECT_NE(paragraph.find("<w:rPr><w:vanish/>"), std::string::npos) << paragraph;
      EXPECT_NE(paragraph.find("<w:vanish/><w:sz w:val=\"2\"/><w:szCs w:val=\"2\"/></w:rPr><w:t xml:space=\"preserve\"> </w:t>"),
                std::string::npos)
          << paragraph;
    } else {
      const std::string section = c.body.ends_with("</text:section>") ? "</text:section>" : "";
      EXPECT_TRUE(out.ends_with("HmBerichtsende\"/>" + section + odtTail)) << out;
      EXPECT_NE(out.find("<office:automatic-styles><style:style style:name=\"HmBerichtsende\" style:family=\"paragraph\">"
                         "<style:paragraph-properties fo:margin-top=\"0in\" fo:margin-bottom=\"0in\" "
                         "fo:line-height=\"0.01in\"/><style:text-properties text:display=\"none\""),
                std::string::npos)
          << out;
      EXPECT_NE(out.find(c.noStyles ? "</style:style></office:automatic-styles><office:body>"
                                    : "</style:style><style:style style:name=\"P1\"/></office:automatic-styles>"),
                std::string::npos)
          << out;
    }
  }
}

}  // namespace
