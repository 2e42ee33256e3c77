// The export drivers: pictures embedded only from the allowed folders,
// the HTML file always, LibreOffice's .odt and .docx when it is installed,
// a test's own drivers while it replaces them.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <filesystem>

#include "corelet/CFileUtility.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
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

}  // namespace
