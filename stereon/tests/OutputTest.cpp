// The outputs of the view under Xvfb: the BMP file, the clipboard, the
// print page rendered again with its own textures, and printing through
// the print runner into a PDF file.
#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>

#include "CBmpReader.h"
#include "StereonTestSupport.h"
#include "hmqt/Runners.h"

namespace {

using namespace stereon::test;

class StereonOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::CurrentTestDir();
    red_ = dir_ + "/red.bmp";
    ASSERT_TRUE(WriteTexture(red_, 0xFF0000));
    ASSERT_EQ(m_.AddTexture(1, red_), 0);
    ASSERT_EQ(m_.AddComponent(0, 1.0), 0);
    ASSERT_EQ(m_.AddLayer(0, 0, 0.2, 1, 1), 0);
    ASSERT_EQ(m_.AddLayer(1, 0, 0.2, 1, 0), 0);
    m_.ctrl->LookAtFront();
    ASSERT_TRUE(m_.MakeWidget(400, 300));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_.parent));
  }
  LONG Save(const std::string& path) {
    LONG result = -1;
    EXPECT_EQ(m_.ctrl->SaveToBitmap(com::Bstr(path), &result), S_OK);
    return result;
  }

  std::string dir_, red_;
  Made m_;
};

std::string Bytes(const std::string& path) { return testsupport::ReadFile(path); }

TEST_F(StereonOutput, SaveToBitmapWritesTheGrab) {
  const std::string path = dir_ + "/view.bmp";
  // A longer file is replaced whole.
  ASSERT_TRUE(testsupport::WriteFile(path, std::string(2'000'000, 'x')));
  ASSERT_EQ(Save(path), 0);
  const std::string bytes = Bytes(path);
  ASSERT_EQ(bytes.size(), 54u + 400u * 300u * 4u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<unsigned char>(bytes[10]), 54);
  EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 32);
  const auto read = stereon::CBmpReader::ReadFile(path);
  ASSERT_TRUE(read.has_value());
  const QImage grab = m_.ctrl->GetScreenshotBitmap().convertToFormat(QImage::Format_RGB888);
  ASSERT_EQ(read->width, grab.width());
  ASSERT_EQ(read->height, grab.height());
  // The file is bottom-up: its first row is the grab's last.
  int differing = 0;
  for (int y = 0; y < grab.height(); ++y) {
    const uchar* row = grab.constScanLine(grab.height() - 1 - y);
    differing += std::memcmp(row, read->rgb.data() + y * grab.width() * 3, grab.width() * 3) != 0;
  }
  EXPECT_EQ(differing, 0);

  EXPECT_EQ(Save(dir_ + "/no/such/folder/view.bmp"), 1);
  // A write that fails midway gives 1 and leaves the file as it was.
  LONG failed = -1;
  ASSERT_TRUE(testsupport::WithFileSizeLimit(100'000, [&] { failed = Save(path); }));
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(Bytes(path), bytes);
}

TEST_F(StereonOutput, CopyToClipboardPutsTheGrab) {
  QGuiApplication::clipboard()->clear();
  ASSERT_EQ(m_.ctrl->CopyToClipboard(), S_OK);
  const QImage grab = m_.ctrl->GetScreenshotBitmap().convertToFormat(QImage::Format_RGB32);
  const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied, grab);
}

TEST_F(StereonOutput, PrintPageReadsTexturesAgain) {
  LogCapture log;
  // 400 x 300 on a page of 800 x 1000: 800 x 600, no halving.
  QImage page = m_.ctrl->RenderPrintPage(800, 1000, 96, 96);
  ASSERT_EQ(page.size(), QSize(800, 600));
  EXPECT_EQ(page.format(), QImage::Format_RGB888);
  const QColor textured = page.pixelColor(372, 300);  // the main layer's front face
  EXPECT_GT(textured.red(), 200);
  EXPECT_LT(textured.green(), 60);

  // The window read its texture before; the page reads it again.
  ASSERT_FALSE(m_.ctrl->GetScreenshotBitmap().isNull());
  std::filesystem::remove(red_);
  log.Lines();
  page = m_.ctrl->RenderPrintPage(800, 1000, 96, 96);
  const QColor bare = page.pixelColor(372, 300);
  EXPECT_GT(bare.green(), 200) << "untextured boxes are white";
  EXPECT_EQ(Count(log.Lines(), 3, m_.Prefix() + "LoadBMP(): no read access to file '" + red_ + "'"), 2);
  // The window keeps its texture.
  const QColor window = m_.ctrl->GetScreenshotBitmap().pixelColor(186, 150);
  EXPECT_GT(window.red(), 200);
  EXPECT_LT(window.green(), 60);
}

TEST_F(StereonOutput, PrintThroughTheRunnerGivesOnePage) {
  const std::string pdf = dir_ + "/view.pdf";
  bool asked = false;
  hmqt::Runners runners;
  runners.print = [&](QWidget*, QPrinter& printer) {
    asked = true;
    EXPECT_EQ(printer.fromPage(), 1);
    EXPECT_EQ(printer.toPage(), 1);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setResolution(300);
    return true;
  };
  hmqt::ScopedRunners scope(runners);
  m_.ctrl->put_Caption(com::Bstr("Wand"));
  ASSERT_EQ(m_.ctrl->Print(), S_OK);
  EXPECT_TRUE(asked);
  const std::string bytes = Bytes(pdf);
  ASSERT_FALSE(bytes.empty());
  int pages = 0;
  for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos;
       at = bytes.find("/Type /Page", at + 1))
    pages += bytes.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_EQ(pages, 1);
  EXPECT_NE(bytes.find("/Subtype /Image"), std::string::npos);
  // The document is named after the caption (a PDF text string: UTF-16,
  // big-endian).
  std::string title;
  for (char c : std::string("3D View: Wand")) title += std::string(1, '\0') + c;
  EXPECT_NE(bytes.find(title), std::string::npos);

  // Cancelled: nothing printed.
  std::filesystem::remove(pdf);
  runners.print = [](QWidget*, QPrinter&) { return false; };
  hmqt::ScopedRunners cancel(runners);
  m_.ctrl->Print();
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
