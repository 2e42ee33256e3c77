// The finish of a report's PDF: every page numbered "Seite i von n" in its
// foot margin, the document titled and its creator named, the original
// pages' text kept; what is no PDF of the supported kind is refused with a
// German reason.
#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

#include "reports/PdfFinish.h"
#include "testsupport/Environment.h"
#include "testsupport/Locale.h"

namespace {

using namespace merulin::report;

QString Tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A PDF of the given pages, each with its own text, written by Qt.
QByteArray Pages(int count, bool landscape) {
  const QString path = QString::fromStdString(testsupport::CurrentTestDir()) + "/source.pdf";
  {
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    QPainter painter(&writer);
    for (int i = 0; i < count; ++i) {
      if (i > 0) writer.newPage();
      painter.drawText(QPointF(100, 300), QString::fromUtf8("Inhalt der Seite %1 äöü").arg(i + 1));
    }
  }
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// Every page of a portrait and a landscape PDF finished under the running
// locale: numbered at the centre of its foot, the document titled.
void ExpectEveryPageNumberedAndTheDocumentTitled() {
  for (const bool landscape : {false, true}) {
    SCOPED_TRACE(landscape ? "landscape" : "portrait");
    PdfFinish finish;
    finish.title = QString::fromUtf8("Bauteilbericht AW2 – Größe");
    finish.creator = "Merulin 3.0";
    QString error;
    const QByteArray finished = FinishPdf(Pages(3, landscape), finish, error);
    ASSERT_FALSE(finished.isEmpty()) << error.toStdString();
    const QString path = QString::fromStdString(testsupport::CurrentTestDir()) + "/finished.pdf";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(finished);
    out.close();
    const QString info = Tool("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QString::fromUtf8("Title:\\s+Bauteilbericht AW2 – Größe\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Merulin 3\\.0\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(landscape ? QRegularExpression("Page size:\\s+84[12][.\\d]* x 59[56]") :
                                          QRegularExpression("Page size:\\s+59[56][.\\d]* x 84[12]")));
    for (int page = 1; page <= 3; ++page) {
      const QString text = Tool("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), path, "-"});
      EXPECT_TRUE(text.contains(QString::fromUtf8("Inhalt der Seite %1 äöü").arg(page))) << text.toStdString();
      // Centred at the page's foot, the last line of the page.
      const QStringList lines = text.trimmed().split('\n');
      EXPECT_EQ(lines.last().trimmed(), QString("Seite %1 von 3").arg(page)) << text.toStdString();
    }
    // The footer stands in the foot margin, 12 mm or more above the edge.
    const QString box = Tool("pdftotext", {"-bbox", "-f", "2", "-l", "2", path, "-"});
    const QRegularExpressionMatch seite =
        QRegularExpression("<page width=\"[0-9.]+\" height=\"([0-9.]+)\">(?:.|\\n)*yMax=\"([0-9.]+)\">Seite</word>")
            .match(box);
    ASSERT_TRUE(seite.hasMatch()) << box.toStdString();
    const double height = seite.captured(1).toDouble(), bottom = seite.captured(2).toDouble();
    EXPECT_GT(height - bottom, 12 / 25.4 * 72);
    EXPECT_LT(height - bottom, 20 / 25.4 * 72);
    // Centred across the page's own width, landscape as portrait.
    const QRegularExpressionMatch across =
        QRegularExpression("<page width=\"([0-9.]+)\"(?:.|\\n)*xMin=\"([0-9.]+)\"[^>]*>Seite</word>"
                           "(?:.|\\n)*xMax=\"([0-9.]+)\"[^>]*>3</word>")
            .match(box);
    ASSERT_TRUE(across.hasMatch()) << box.toStdString();
    const double width = across.captured(1).toDouble();
    EXPECT_NEAR((across.captured(2).toDouble() + across.captured(3).toDouble()) / 2, width / 2, 3) << box.toStdString();
  }
}

TEST(PdfFinish, EveryPageIsNumberedAndTheDocumentTitled) { ExpectEveryPageNumberedAndTheDocumentTitled(); }

// The program runs under the user's locale; a German one writes a decimal
// comma, which must not reach the PDF's drawing nor its reading of the page size.
class PdfFinishGerman : public testsupport::GermanLocaleTest {};

TEST_F(PdfFinishGerman, EveryPageIsNumberedUnderAGermanLocale) { ExpectEveryPageNumberedAndTheDocumentTitled(); }

// With the report, its element and its date before the number, every
// page's foot line names them, its letters beyond ASCII too, centred; a
// text too long for the page is cut short with an ellipsis, never past
// the margins.
TEST(PdfFinish, EveryPageNamesTheReportBeforeItsNumber) {
  const struct {
    QString lead, shown;
  } cases[] = {{QString::fromUtf8("Bauteilbericht AW-Süd (Größe) · 16.12.2026"),
                QString::fromUtf8("Bauteilbericht AW-Süd (Größe) · 16.12.2026 · Seite 2 von 2")},
               {QString::fromUtf8("Bauteilbericht ") + QString(200, 'W'), QString::fromUtf8("… · Seite 2 von 2")}};
  for (const auto& c : cases) {
    PdfFinish finish;
    finish.lead = c.lead;
    QString error;
    const QByteArray finished = FinishPdf(Pages(2, false), finish, error);
    ASSERT_FALSE(finished.isEmpty()) << error.toStdString();
    const QString path = QString::fromStdString(testsupport::CurrentTestDir()) + "/lead.pdf";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(finished);
    out.close();
    const QString text = Tool("pdftotext", {"-layout", "-f", "2", "-l", "2", path, "-"});
    const QString last = text.trimmed().split('\n').last().trimmed();
    EXPECT_TRUE(last.endsWith(c.shown)) << last.toStdString();
    const QString box = Tool("pdftotext", {"-bbox", "-f", "2", "-l", "2", path, "-"});
    double left = 1e9, right = 0;
    for (auto it = QRegularExpression("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\"")
                       .globalMatch(box);
         it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      if (m.captured(3).toDouble() < 800) continue;  // the foot line only
      left = std::min(left, m.captured(1).toDouble());
      right = std::max(right, m.captured(2).toDouble());
    }
    EXPECT_GE(left, 20 / 25.4 * 72 - 1) << box.toStdString();
    EXPECT_LE(right, 595.28 - 20 / 25.4 * 72 + 1);
    EXPECT_NEAR((left + right) / 2, 595.28 / 2, 3);
  }
}

TEST(PdfFinish, WhatIsNoSupportedPdfIsRefusedWithAReason) {
  const QByteArray good = Pages(1, false);
  QByteArray stream = good;
  stream.replace("xref\n", "XREF\n");
  // The head and a valid tail, the middle cut: the offsets point past the data.
  const QByteArray middleCut = good.left(40) + good.mid(good.lastIndexOf("trailer"));
  const struct {
    const char* what;
    QByteArray pdf;
  } cases[] = {
      {"empty", QByteArray()},
      {"not a PDF", QByteArray("<html>kein PDF</html>")},
      {"cut before its end", good.left(good.size() / 2)},
      {"cross-reference in another form", stream},
      {"the middle cut", middleCut},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_TRUE(FinishPdf(c.pdf, {}, error).isEmpty()) << c.what;
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("das PDF ließ sich nicht vervollständigen ("))) << c.what;
  }
}

}  // namespace
