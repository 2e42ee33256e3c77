// The shipped "Bauteilbericht" and "Variantenvergleich" over the program's
// own document view, once per country: two walls (one dry, one with
// condensate that dries out) and a roof are shown on the main page, then
// reported; the report's PDF text and its word-processor export (.odt,
// content.xml and Pictures/) are read back and must hold the values the
// main page shows. Both reports are exported in every format the user
// can choose (ODT, DOCX, PDF, HTML) and printed to a PDF file: every
// picture and table of the word-processor files fits the text width of
// their pages; the PDF files have the pages the report needs, each with
// text or pictures inside the paper's margins, and no heading at the foot
// of a page without what it heads. Every page of every PDF and of the
// word-processor documents (read back through the word processor's own
// PDF) carries its number; the word processor's layout keeps each word and
// figure of the page whole and apart from its neighbours; a footnote mark
// is a raised run of its own; the HTML file declares its encoding and
// defines every class it uses; the PDF files are titled and get the mode
// the other exports get. While an export runs its commands are off, the
// status bar says so and the cursor waits; a file that cannot be written
// is told. One program start per case; here one LibreOffice start per
// word-processor export and two more (the reports of the other elements, and
// the PDFs of the documents).
//
// Over the shipped catalogue of the country: the structures whose layer
// tables are the hardest to lay out, made elements as a user makes them,
// keep every word, figure and μ pair of their element reports whole in the
// word processor's layout of the ODT and DOCX exports; the comparison of
// the two whose tables run longest heads every page with its table's
// heading row and ends none with a heading, in every format; and
// "Druckvorschau" shows the pages "Drucken" prints. The element reports'
// ODT and DOCX exports run through the export as the user's do, all but
// the word processor's conversion, which writes them together afterwards:
// one LibreOffice start per format and one for the PDFs of the documents;
// the comparison's two exports one start each and one for their PDFs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "app/CStartupDlg.h"
#include "app/CVokApp.h"
#include "StagedProgramFolder.h"
#include "app/CVokDoc.h"
#include "app/CZelSplash.h"
#include "com/Bstr.h"
#include "com/coapi.h"
#include "hmqt/ControlHost.h"
#include "hmqt/Runners.h"
#include "lamello.h"
#include "pages/ApplicationView.h"
#include "pages/CTabKatalogDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokReportPage.h"
#include "pages/ElementReport.h"
#include "pages/ElementView.h"
#include "pages/LayerPages.h"
#include "ElementViewPlaces.h"
#include "pages/CVokView.h"
#include "quadrel.h"
#include "reports/CScriptCaller.h"
#include "reports/CVokFormReportDlg.h"
#include "reports/DispatchCall.h"
#include "reports/ReportValues.h"
#include "reports/WordProcessorDriver.h"
#include "shell/CMainFrame.h"
#include "testsupport/Environment.h"
#include "testsupport/PrintPreview.h"
#include "guikit/AppProfile.h"
#include "guikit/CBlinkStatic.h"
#include "guikit/CXTabCtrl.h"
#include "layers/CWallstructureLayerDlg.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"
#include "testsupport/Wait.h"

using guikit::AppProfile;
using guikit::CBlinkStatic;
using guikit::CZelComboBox;

// The sanitizer's options for the web engine are set in RoadTest.cpp (one
// definition per test program).

namespace {

using merulin::CVokFormMainDlg;
namespace disp = merulin::disp;

struct Layer {
  const char* material;
  double mm, lambda, mue, sd;
  const char* shownMm;  // the thickness as the report's table writes it
  double airR = 0;      // an unventilated air layer: its R by EN ISO 6946
  double mue2 = 0;      // the upper μ where it differs from the lower
};
struct Element {
  const char* code;
  const char* kind;
  std::vector<Layer> layers;
  const char* usage = "";  // the usage the element stores
};

// Inside to outside. AW1 stays dry (its sand-lime brick has a lower and
// an upper μ: the tables write "20 / 30"); AW2 (timber frame with an
// installation gap of still air and a vapour retarder) collects water that
// dries out in summer; DA1 is a rafter roof insulated between the rafters. The air
// layer's R is the standard's for a horizontal heat flow, 1 / (1.25 + hr).
// The foils carry a λ as the shipped ones do: a layer of λ 0 leaves its
// element without a U-value.
const Element kElements[] = {
    {"AW1", "wall",
     {{"Kalkgipsputz", 15, 0.70, 10, 0, "15"},
      {"Kalksandstein 1800", 175, 0.99, 20, 0, "175", 0, 30},
      {"EPS 035", 120, 0.035, 60, 0, "120"},
      {"Kalkzementputz", 10, 1.0, 35, 0, "10"}}},
    {"AW2", "wall",
     {{"Gipskartonplatte", 12.5, 0.25, 10, 0, "12.5"},
      {"Luftschicht", 40, 0.025, 1, 0, "40", 1.0 / (1.25 + 4.172727272727272)},
      {"PE-Folie", 0.2, 0.33, 0, 20, "0.2"},
      {"Mineralwolle", 160, 0.048, 1, 0, "160"},
      {"OSB", 15, 0.13, 200, 0, "15"}}},
    {"DA1", "roof",
     {{"Gipskartonplatte", 12.5, 0.25, 10, 0, "12.5"},
      {"Dampfbremse", 0.5, 0.2, 0, 2, "0.5"},
      {"Mineralwolle 035", 200, 0.035, 1, 0, "200"},
      {"Holzfaserplatte", 60, 0.045, 5, 0, "60"}}},
};

// What the main page shows of an element.
struct Seen {
  QString u;            // "0.xyz" of "0.xyz W/m²K"
  QColor uColour;
  QString condensate;   // "x.xyz" of "x.xyz kg/m²"
  QString evaporation;  // the diagram's Evaporated, "%.3f"
  std::string verdict;  // the moisture verdict of the information dialog
  std::string corner;   // the diagram's text in the temperature view
};

QString Program(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(120000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Every run of white space as one blank.
// The text with its blanks folded; a no-break space (which ties a figure
// to its unit or label) reads as the blank it is.
QString Flat(QString text) {
  return text.replace(QChar(0xa0), ' ').replace(QRegularExpression("\\s+"), " ").trimmed();
}

// content.xml's text with a blank for every tag.
QString XmlText(const QString& xml) {
  QString text = xml;
  text.replace(QRegularExpression("<[^>]*>"), " ");
  text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
  return Flat(text);
}

// A length of the ODF files ("6.6929in", "17cm", "170mm", "482pt") in
// cm; -1 for none.
double Cm(const QString& length) {
  static const QRegularExpression re("^(-?[0-9.]+)(in|cm|mm|pt)$");
  const QRegularExpressionMatch m = re.match(length);
  if (!m.hasMatch()) return -1;
  const double v = m.captured(1).toDouble();
  const QString unit = m.captured(2);
  return unit == "in" ? v * 2.54 : unit == "cm" ? v : unit == "mm" ? v / 10 : v * 2.54 / 72;
}
QString Attribute(const QString& tag, const QString& name) {
  const QRegularExpressionMatch m =
      QRegularExpression("\\s" + QRegularExpression::escape(name) + "=\"([^\"]*)\"").match(tag);
  return m.hasMatch() ? m.captured(1) : QString();
}

// What of a text document (its content.xml and styles.xml) is wider than
// the text of its pages, the narrowest of the page styles it uses: each
// picture frame and each table, as "table 30.1 cm" lines. textWidth is
// that width.
QStringList TooWide(const QString& odt, double& textWidth) {
  const QString content = Program("unzip", {"-p", odt, "content.xml"});
  const QString styles = Program("unzip", {"-p", odt, "styles.xml"});
  std::map<QString, double> layouts;  // page layout: its text width
  for (auto it = QRegularExpression("<style:page-layout [^>]*>\\s*<style:page-layout-properties [^>]*>")
                     .globalMatch(styles);
       it.hasNext();) {
    const QString tag = it.next().captured(0);
    layouts[Attribute(tag, "style:name")] = Cm(Attribute(tag, "fo:page-width")) -
                                            std::max(0.0, Cm(Attribute(tag, "fo:margin-left"))) -
                                            std::max(0.0, Cm(Attribute(tag, "fo:margin-right")));
  }
  std::map<QString, QString> masters;  // master page: its page layout
  for (auto it = QRegularExpression("<style:master-page [^>]*>").globalMatch(styles); it.hasNext();) {
    const QString tag = it.next().captured(0);
    masters[Attribute(tag, "style:name")] = Attribute(tag, "style:page-layout-name");
  }
  std::set<QString> used;
  for (auto it = QRegularExpression("style:master-page-name=\"([^\"]+)\"").globalMatch(content + styles);
       it.hasNext();)
    used.insert(it.next().captured(1));
  if (used.empty()) used.insert("Standard");
  textWidth = 1e9;
  for (const QString& master : used)
    if (masters.count(master) && layouts.count(masters[master]))
      textWidth = std::min(textWidth, layouts[masters[master]]);
  EXPECT_LT(textWidth, 30.0) << odt.toStdString() << ": no page style";
  QStringList wide;
  for (auto it = QRegularExpression("<draw:frame [^>]*>").globalMatch(content); it.hasNext();) {
    const double width = Cm(Attribute(it.next().captured(0), "svg:width"));
    if (width > textWidth + 0.01) wide << QString::asprintf("frame %.2f cm", width);
  }
  for (auto it = QRegularExpression("<style:table-properties [^>]*>").globalMatch(content); it.hasNext();) {
    const QString tag = it.next().captured(0);
    const double width = Cm(Attribute(tag, "style:width")) + std::max(0.0, Cm(Attribute(tag, "fo:margin-left")));
    if (width > textWidth + 0.01) wide << QString::asprintf("table %.2f cm", width);
  }
  return wide;
}

// How many tables of a text document stand inside a cell of another: a
// writer gives such a table the width it declares, whatever the cell's, so
// two of them side by side run over the page (and over each other).
int TablesInTables(const QString& odt) {
  const QString content = Program("unzip", {"-p", odt, "content.xml"});
  int depth = 0, nested = 0;
  for (auto it = QRegularExpression("<(/?)table:table[ >]").globalMatch(content); it.hasNext();) {
    if (it.next().captured(1).isEmpty()) {
      if (depth++ > 0) ++nested;
    } else {
      --depth;
    }
  }
  return nested;
}

// What of a Word file (its word/document.xml) is wider than the text of
// its pages, the narrowest of its sections: each picture and each table
// (its grid and its declared width), as "table 30.1 cm" lines; textWidth
// is that width. nested counts the tables standing in a cell of another.
QStringList DocxTooWide(const QString& docx, double& textWidth, int& nested) {
  const QString xml = Program("unzip", {"-p", docx, "word/document.xml"});
  constexpr double kTwipsPerCm = 1440 / 2.54, kEmuPerCm = 360000;
  const auto value = [](const QString& tag, const char* name) {
    const QRegularExpressionMatch m = QRegularExpression(QString(" %1=\"(-?\\d+)\"").arg(name)).match(tag);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
  };
  textWidth = 1e9;
  for (auto it = QRegularExpression("<w:sectPr[ >](?:(?!</w:sectPr>).)*</w:sectPr>").globalMatch(xml); it.hasNext();) {
    const QString section = it.next().captured(0);
    const QString size = QRegularExpression("<w:pgSz [^>]*>").match(section).captured(0);
    const QString margins = QRegularExpression("<w:pgMar [^>]*>").match(section).captured(0);
    textWidth = std::min(textWidth, (value(size, "w:w") - value(margins, "w:left") - value(margins, "w:right")) / kTwipsPerCm);
  }
  EXPECT_LT(textWidth, 30.0) << docx.toStdString() << ": no section";
  QStringList wide;
  for (auto it = QRegularExpression("<wp:extent [^>]*>").globalMatch(xml); it.hasNext();) {
    const double width = value(it.next().captured(0), "cx") / kEmuPerCm;
    if (width > textWidth + 0.01) wide << QString::asprintf("picture %.2f cm", width);
  }
  for (auto it = QRegularExpression("<w:tblPr>((?:(?!</w:tblPr>).)*)</w:tblPr><w:tblGrid>((?:(?!</w:tblGrid>).)*)</w:tblGrid>")
                     .globalMatch(xml);
       it.hasNext();) {
    const QRegularExpressionMatch table = it.next();
    double grid = 0;
    for (auto col = QRegularExpression("<w:gridCol [^>]*>").globalMatch(table.captured(2)); col.hasNext();)
      grid += value(col.next().captured(0), "w:w");
    const QString declared = QRegularExpression("<w:tblW [^>]*w:type=\"dxa\"[^>]*>").match(table.captured(1)).captured(0);
    const double indent = value(QRegularExpression("<w:tblInd [^>]*>").match(table.captured(1)).captured(0), "w:w");
    const double width = (std::max(grid, value(declared, "w:w")) + std::max(0.0, indent)) / kTwipsPerCm;
    if (width > textWidth + 0.01) wide << QString::asprintf("table %.2f cm", width);
  }
  int depth = 0;
  nested = 0;
  for (auto it = QRegularExpression("<(/?)w:tbl>").globalMatch(xml); it.hasNext();) {
    if (it.next().captured(1).isEmpty()) {
      if (depth++ > 0) ++nested;
    } else {
      --depth;
    }
  }
  return wide;
}

// The text of each page of a PDF file.
QStringList PdfPages(const QString& pdf) {
  const QString info = Program("pdfinfo", {pdf});
  const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(info);
  QStringList texts;
  if (!pages.hasMatch()) return texts;
  // One run for every page: pdftotext ends each page's text with a form
  // feed.
  const QStringList each = Program("pdftotext", {pdf, "-"}).split('\f');
  for (int page = 0; page < pages.captured(1).toInt(); ++page) texts << Flat(page < each.size() ? each[page] : QString());
  return texts;
}

// A PDF page as laid out: its size and its lines of text, top to bottom,
// each with the box round its words, in points from the top left corner.
struct PdfLine {
  QString text;
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
};
struct PdfPage {
  double width = 0, height = 0;
  int words = 0;
  std::vector<PdfLine> lines;
  std::vector<PdfLine> boxes;  // each word with its own box
};
std::vector<PdfPage> PdfLayout(const QString& pdf) {
  const QString xml = Program("pdftotext", {"-bbox", pdf, "-"});
  std::vector<PdfPage> pages;
  static const QRegularExpression tag(
      "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|"
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (auto it = tag.globalMatch(xml); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (!m.captured(1).isEmpty()) {
      pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), 0, {}, {}});
      continue;
    }
    if (pages.empty()) continue;
    const double left = m.captured(3).toDouble(), top = m.captured(4).toDouble();
    const double right = m.captured(5).toDouble(), bottom = m.captured(6).toDouble();
    const QString word = m.captured(7).replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace(
        "&amp;", "&");
    PdfPage& page = pages.back();
    ++page.words;
    page.boxes.push_back({word, left, top, right, bottom});
    // A word belongs to the line whose middle it shares.
    const double middle = (top + bottom) / 2;
    auto line = std::find_if(page.lines.begin(), page.lines.end(),
                             [&](const PdfLine& l) { return middle > l.top && middle < l.bottom; });
    if (line == page.lines.end()) line = page.lines.insert(page.lines.end(), PdfLine{});
    line->text += (line->text.isEmpty() ? "" : " ") + word;
    line->left = std::min(line->left, left);
    line->top = std::min(line->top, top);
    line->right = std::max(line->right, right);
    line->bottom = std::max(line->bottom, bottom);
  }
  for (PdfPage& page : pages)
    std::sort(page.lines.begin(), page.lines.end(), [](const PdfLine& a, const PdfLine& b) { return a.top < b.top; });
  return pages;
}

// How far down the page of a PDF file anything is drawn above a height
// (in points from the top), in points.
double LowestInk(const QString& pdf, int page, double above = 1e9) {
  QTemporaryDir dir;
  const QString stem = dir.path() + "/page";
  // A grey map (PGM): read back at once, where a PNG would first be packed.
  Program("pdftoppm", {"-r", "72", "-gray", "-singlefile", "-f", QString::number(page), "-l",
                       QString::number(page), pdf, stem});
  const QImage image(stem + ".pgm");
  for (int y = std::min(image.height(), int(above)) - 1; y >= 0; --y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 160) return y;
  return 0;
}

// A line of a layer table's section: "Gefach, Flächenanteil 85.0 %".
bool IsSectionRow(const QString& line) {
  static const QRegularExpression section("^\\S.*, Flächenanteil [0-9.]+ %$");
  return section.match(line).hasMatch();
}

// A line that begins a table's heading row (the texts of the heading
// rows' first cells): "Nr. Gruppe Material …", "Größe Wert".
bool IsHeadingRow(const QString& line, const QStringList& heads) {
  return std::any_of(heads.begin(), heads.end(),
                     [&](const QString& head) { return line == head || line.startsWith(head + " "); });
}

// The pages of a PDF with their lines of text but the line of the page
// number (with the report, element and date before it).
std::vector<PdfPage> PdfLayoutWithoutNumbers(const QString& pdf) {
  std::vector<PdfPage> pages = PdfLayout(pdf);
  static const QRegularExpression number(QString::fromUtf8("^(?:.* · )?Seite \\d+ von \\d+$"));
  for (PdfPage& page : pages)
    page.lines.erase(std::remove_if(page.lines.begin(), page.lines.end(),
                                    [](const PdfLine& line) { return number.match(line.text).hasMatch(); }),
                     page.lines.end());
  return pages;
}

// No page but the last ends with a heading whose content follows on the
// next (a heading as a page's last line of text has a picture below it),
// with a table's heading row or with a section's row of a layer table.
void ExpectNoHeadingAtAFoot(const QString& pdf, const QStringList& headings, const QStringList& heads) {
  SCOPED_TRACE(pdf.toStdString());
  const std::vector<PdfPage> pages = PdfLayout(pdf), text = PdfLayoutWithoutNumbers(pdf);
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i].lines.empty()) continue;
    const PdfLine& last = text[i].lines.back();
    // Below the heading, above the page number: a picture or nothing.
    const double footer = pages[i].lines.size() > text[i].lines.size() ? pages[i].lines.back().top : 1e9;
    if (headings.contains(last.text)) {
      EXPECT_GT(LowestInk(pdf, int(i) + 1, footer - 2), last.bottom + 12)
          << "page " << i + 1 << " ends with the heading \"" << last.text.toStdString() << "\"";
    }
    EXPECT_FALSE(IsHeadingRow(last.text, heads)) << "page " << i + 1 << " ends with a heading row: " << last.text.toStdString();
    EXPECT_FALSE(IsSectionRow(last.text)) << "page " << i + 1 << " ends with a section's row: " << last.text.toStdString();
  }
}

// Every page of a PDF carries "Seite i von n".
void ExpectPageNumbers(const QString& pdf) {
  SCOPED_TRACE(pdf.toStdString());
  const QStringList pages = PdfPages(pdf);
  ASSERT_FALSE(pages.isEmpty());
  for (qsizetype i = 0; i < pages.size(); ++i)
    EXPECT_TRUE(pages[i].contains(QString("Seite %1 von %2").arg(i + 1).arg(pages.size())))
        << "page " << i + 1 << ": " << pages[i].toStdString();
}

// Every page of a PDF names the report, its element and the date in the
// line of its number, "<lead> · Seite i von n", and holds more than that
// line.
void ExpectPagesNamed(const QString& pdf, const QString& lead) {
  SCOPED_TRACE(pdf.toStdString());
  const QStringList pages = PdfPages(pdf);
  ASSERT_FALSE(pages.isEmpty());
  for (qsizetype i = 0; i < pages.size(); ++i) {
    const QString foot = QString::fromUtf8("%1 · Seite %2 von %3").arg(lead).arg(i + 1).arg(pages.size());
    EXPECT_TRUE(pages[i].contains(foot)) << "page " << i + 1 << ": " << pages[i].toStdString();
    EXPECT_FALSE(QString(pages[i]).remove(foot).trimmed().isEmpty())
        << "page " << i + 1 << " of " << pages.size() << " holds only its foot line";
  }
}

// The text of the first page of a PDF that stands under the heading
// `head` of the report's people table, left of the heading `next`, line
// by line down to the next section's heading.
QString ColumnUnder(const QString& pdf, const QString& head, const QString& next) {
  const std::vector<PdfPage> pages = PdfLayout(pdf);
  if (pages.empty()) return {};
  const std::vector<PdfLine>& boxes = pages[0].boxes;
  const auto find = [&](const QString& word, double below) {
    return std::find_if(boxes.begin(), boxes.end(), [&](const PdfLine& b) { return b.text == word && b.top > below; });
  };
  const auto h = find(head, -1), n = find(next, -1);
  if (h == boxes.end() || n == boxes.end()) return {};
  double end = 1e9;
  for (const char* section : {"Bauteil", "Gegenüberstellung", "Es"})
    if (const auto s = find(QString::fromUtf8(section), h->bottom); s != boxes.end()) end = std::min(end, s->top);
  std::vector<PdfLine> in;
  for (const PdfLine& b : boxes)
    if ((b.top + b.bottom) / 2 > h->bottom && b.bottom < end && b.left >= h->left - 1 && b.right <= n->left)
      in.push_back(b);
  std::sort(in.begin(), in.end(), [](const PdfLine& a, const PdfLine& b) {
    return std::abs(a.top - b.top) > 2 ? a.top < b.top : a.left < b.left;
  });
  QStringList words;
  for (const PdfLine& b : in) words << b.text;
  return words.join(' ');
}

// Each line of a PDF that is a comparison row of two figures and their
// difference ("U-Wert 0.532 W/(m²K) 0.901 W/(m²K) +0.369 W/(m²K)"): the
// difference is that of the figures as they stand there. The rows read.
int ExpectDifferencesOfPrintedFigures(const QString& pdf) {
  SCOPED_TRACE(pdf.toStdString());
  // A moisture or corner figure of an element with more than one section
  // is followed by the section that decides it (" – Ständer").
  static const QRegularExpression row(QString::fromUtf8(
      "^([^\\d]+?) (-?\\d+\\.(\\d+))(?: \\S+)?(?: – [^\\d]+?)? (-?\\d+\\.\\d+)(?: \\S+)?(?: – [^\\d]+?)? "
      "([+]?-?\\d+\\.\\d+)(?: \\S+)?$"));
  int rows = 0;
  for (const PdfPage& page : PdfLayout(pdf))
    for (const PdfLine& line : page.lines) {
      const QRegularExpressionMatch m = row.match(line.text);
      if (!m.hasMatch()) continue;
      ++rows;
      const QString second = m.captured(4);
      const int firstDecimals = int(m.captured(3).size());
      const int secondDecimals = int(second.size() - second.indexOf('.') - 1);
      const int decimals = std::max(firstDecimals, secondDecimals);
      QString expected = QString::number(second.toDouble() - m.captured(2).toDouble(), 'f', decimals);
      if (QRegularExpression("^-0\\.0*$").match(expected).hasMatch()) expected = expected.mid(1);
      if (expected.toDouble() > 0) expected = "+" + expected;
      if (firstDecimals == secondDecimals) {
        EXPECT_EQ(m.captured(5).toStdString(), expected.toStdString()) << line.text.toStdString();
      } else {
        // A figure printed with fewer decimals than the difference (a
        // factor 0.82 beside a failing 0.699) counts with its value at the
        // difference's decimals: within half a unit of its last decimal.
        const int fewer = std::min(firstDecimals, secondDecimals);
        EXPECT_LE(std::fabs(m.captured(5).toDouble() - expected.toDouble()), 0.5 * std::pow(10.0, -fewer) + 1e-9)
            << line.text.toStdString();
      }
    }
  return rows;
}

// The words of a text, each with how often it stands there. A footnote
// mark the layout text glues to its figure ("0.1841)") counts apart.
std::map<QString, int> Words(QString text) {
  // A no-break space keeps a μ pair on one line; the text read back from
  // a PDF may hold it as a plain blank.
  text.replace(QChar(0xa0), ' ');
  text.replace(QRegularExpression("(\\d)(\\d\\))(?=\\s|$)"), "\\1 \\2");
  std::map<QString, int> words;
  for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) ++words[word];
  return words;
}

// What of `want` stands less often in `have` than there.
QStringList Fewer(const std::map<QString, int>& want, const std::map<QString, int>& have) {
  QStringList fewer;
  for (const auto& [text, count] : want) {
    const auto it = have.find(text);
    if (it == have.end() || it->second < count) fewer << text;
  }
  return fewer;
}

// Every word and figure of the page stands whole, on its own, in the laid
// out text of a document, as often as on the page at least: a figure
// broken over lines ("20." over "0") or a label run into its value
// ("Rse0.04") is missing there.
void ExpectWholeWords(const QString& layout, const std::map<QString, int>& page, const QString& where) {
  SCOPED_TRACE(where.toStdString());
  const std::map<QString, int> laid = Words(layout);
  const QStringList missing = Fewer(page, laid);
  EXPECT_TRUE(missing.isEmpty()) << "missing: " << missing.join(" | ").toStdString() << "\n" << layout.toStdString();
}

// The word processor's own PDFs of its documents, all made by one start
// with a profile of its own, prepared as the export prepares its own: each
// document copied under a name of its own first (a PDF takes its
// document's stem). The PDFs, in the documents' order. A start that fails, or has not finished after ten minutes (on a
// busy machine LibreOffice takes minutes for a batch), or leaves a
// document without its PDF is a failure that says which and what
// LibreOffice wrote.
QStringList WordProcessorPdfs(const QStringList& documents, const QString& dir) {
  QStringList copies, pdfs;
  for (qsizetype i = 0; i < documents.size(); ++i) {
    const QFileInfo info(documents[i]);
    const QString copy = dir + "/" + info.completeBaseName() + "-" + info.suffix() + "." + info.suffix();
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(documents[i], copy)) << copy.toStdString();
    copies << copy;
    pdfs << dir + "/" + info.completeBaseName() + "-" + info.suffix() + ".pdf";
  }
  QTemporaryDir profile;
  EXPECT_TRUE(profile.isValid()) << profile.errorString().toStdString();
  const auto driver = merulin::report::LibreOfficeDriver::Find();
  EXPECT_NE(driver, nullptr) << "LibreOffice is needed for the word processor's PDFs";
  QProcess office;
  office.setProcessChannelMode(QProcess::MergedChannels);
  office.start("soffice", QStringList{"--headless", "--norestore",
                                      driver ? QString::fromStdString(driver->Profile(profile.path().toStdString()))
                                             : "-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                                      "--convert-to", "pdf", "--outdir", dir} +
                              copies);
  const bool started = office.waitForStarted(60000);
  const bool finished = started && office.waitForFinished(600000);
  if (started && !finished) {
    office.kill();
    office.waitForFinished();
  }
  QStringList missing;
  for (const QString& pdf : pdfs)
    if (!QFileInfo::exists(pdf)) missing << QFileInfo(pdf).fileName();
  const QString said = QString::fromUtf8(office.readAll()).trimmed();
  EXPECT_TRUE(finished && missing.isEmpty())
      << "LibreOffice (soffice --convert-to pdf) "
      << (!started    ? "did not start: " + office.errorString().toStdString()
          : !finished ? std::string("had not finished after 600 s and was ended")
                      : "ended with exit code " + std::to_string(office.exitCode()))
      << "; no PDF for " << missing.size() << " of " << pdfs.size() << " documents: " << missing.join(", ").toStdString()
      << "\nLibreOffice wrote: " << said.toStdString();
  return pdfs;
}

// A footnote mark of a word-processor document is a raised run of its
// own, never text of its figure's run.
void ExpectRaisedMarks(const QString& document) {
  SCOPED_TRACE(document.toStdString());
  if (document.endsWith(".odt")) {
    const QString xml = Program("unzip", {"-p", document, "content.xml"});
    EXPECT_FALSE(xml.contains(QRegularExpression(">[^<]*\\d1\\)"))) << xml.toStdString();
    const QRegularExpressionMatch mark = QRegularExpression("<text:span text:style-name=\"([^\"]+)\">1\\)</text:span>").match(xml);
    ASSERT_TRUE(mark.hasMatch()) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QRegularExpression("<style:style style:name=\"" + mark.captured(1) +
                                                "\"[^>]*>\\s*<style:text-properties [^>]*style:text-position=\"(super|[1-9])")))
        << xml.toStdString();
  } else {
    const QString xml = Program("unzip", {"-p", document, "word/document.xml"});
    EXPECT_FALSE(xml.contains(QRegularExpression("<w:t[^>]*>[^<]*\\d1\\)</w:t>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QRegularExpression("<w:rPr>(?:(?!</w:rPr>).)*(?:<w:vertAlign w:val=\"superscript\"/>|"
                                                "<w:position w:val=\"[1-9])(?:(?!</w:rPr>).)*</w:rPr><w:t[^>]*>1\\)</w:t>")))
        << xml.toStdString();
  }
}

// The HTML file a user is handed declares its encoding and defines a rule
// for every class its body uses.
void ExpectStyledHtml(const QString& file) {
  SCOPED_TRACE(file.toStdString());
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(in.readAll());
  const qsizetype head = html.indexOf("</HEAD>");
  ASSERT_GT(head, 0);
  EXPECT_TRUE(html.left(head).contains("<META CHARSET=\"utf-8\">"));
  const QRegularExpressionMatch style = QRegularExpression("<STYLE>((?:.|\\n)*)</STYLE>").match(html.left(head));
  ASSERT_TRUE(style.hasMatch());
  std::set<QString> classes;
  for (auto it = QRegularExpression("\\sclass=\"([^\"]*)\"", QRegularExpression::CaseInsensitiveOption).globalMatch(html);
       it.hasNext();)
    for (const QString& name : it.next().captured(1).split(' ', Qt::SkipEmptyParts)) classes.insert(name);
  EXPECT_GE(classes.size(), 5u);
  for (const QString& name : classes)
    EXPECT_TRUE(style.captured(1).contains(QRegularExpression("\\." + QRegularExpression::escape(name) + "(?![-\\w])")))
        << "no rule for class " << name.toStdString();
}

// A PDF a user is handed: landscape or portrait A4 as the report is, at
// most 2 MB, the expected number of pages and on each of them text (a page
// of diagrams has their captions at least) or a picture, all of it at
// least 12 mm inside the paper's edges; no page ends with a heading whose
// content follows on the next.
void ExpectWholePdf(const QString& pdf, bool landscape, int expectedPages, const QStringList& headings,
                    const QString& title) {
  SCOPED_TRACE(pdf.toStdString());
  const QStringList pages = PdfPages(pdf);
  ASSERT_FALSE(pages.isEmpty());
  for (qsizetype i = 0; i < pages.size(); ++i) EXPECT_GE(pages[i].size(), 10) << "page " << i + 1 << " is empty";
  ExpectPageNumbers(pdf);
  const QString info = Program("pdfinfo", {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+" + QRegularExpression::escape(title) + "\\n")))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Merulin"))) << info.toStdString();
  EXPECT_LT(QFileInfo(pdf).size(), 2 * 1024 * 1024);
  const QRegularExpressionMatch size =
      QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts \\(A4\\)").match(Program("pdfinfo", {pdf}));
  ASSERT_TRUE(size.hasMatch());
  EXPECT_EQ(size.captured(1).toDouble() > size.captured(2).toDouble(), landscape);

  const std::vector<PdfPage> layout = PdfLayout(pdf);
  ASSERT_EQ(layout.size(), std::size_t(pages.size()));
  EXPECT_EQ(pages.size(), expectedPages) << pages.join("\n").toStdString();
  std::map<int, int> pictures;  // page: its pictures
  const QStringList images = Program("pdfimages", {"-list", pdf}).split('\n');
  for (const QString& row : images.mid(2))
    if (const QStringList cells = row.split(' ', Qt::SkipEmptyParts); cells.size() > 2) ++pictures[cells[0].toInt()];
  const double margin = 12 / 25.4 * 72;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const PdfPage& page = layout[i];
    SCOPED_TRACE("page " + std::to_string(i + 1));
    // Almost no text and no picture: a page a user would throw away.
    EXPECT_TRUE(page.words >= 20 || pictures[int(i) + 1] > 0) << pages[qsizetype(i)].toStdString();
    for (const PdfLine& line : page.lines) {
      EXPECT_GE(line.left, margin) << line.text.toStdString();
      EXPECT_GE(line.top, margin) << line.text.toStdString();
      EXPECT_LE(line.right, page.width - margin) << line.text.toStdString();
      EXPECT_LE(line.bottom, page.height - margin) << line.text.toStdString();
    }
  }
  ExpectNoHeadingAtAFoot(pdf, headings, {});
}

// The texts of the shown report's elements that `selector` finds, each the
// script expression `text` of its element `e`, in the page's order and
// flattened.
QStringList ElementTexts(merulin::CVokReportPage& report, const QString& selector, const QString& text) {
  QStringList texts = CScriptCaller::Evaluate(report.Report().Browser()->page(),
                                              "Array.prototype.map.call(document.querySelectorAll('" + selector +
                                                  "'), function (e) { return " + text + "; }).join('\\n')")
                          .toString()
                          .split('\n', Qt::SkipEmptyParts);
  for (QString& t : texts) t = Flat(t);
  return texts;
}

// The texts of the report's headings, as the page shows them.
QStringList Headings(merulin::CVokReportPage& report) { return ElementTexts(report, "h1, h2, h3", "e.innerText"); }

// The texts of the first cells of the report's tables' heading rows.
QStringList Heads(merulin::CVokReportPage& report) {
  QStringList heads = ElementTexts(report, "thead tr", "e.cells[0].innerText");
  heads.removeDuplicates();
  return heads;
}

// The words of the shown report as the export takes it: the parts marked
// NOEXPORT left out, each footnote mark a word of its own.
std::map<QString, int> PageWords(merulin::CVokReportPage& report) {
  return Words(CScriptCaller::Evaluate(report.Report().Browser()->page(),
                                       "(function () { var b = document.body.cloneNode(true);"
                                       "  b.querySelectorAll('[noexport]').forEach(function (e) { e.remove(); });"
                                       "  b.querySelectorAll('sup').forEach(function (e) {"
                                       "    e.textContent = ' ' + e.textContent + ' '; });"
                                       "  b.querySelectorAll('td, th, p, h1, h2, h3, div, br').forEach(function (e) {"
                                       "    e.insertAdjacentText('beforeend', ' '); });"
                                       "  return b.textContent; })()")
                   .toString());
}

// A structure of the shipped catalogue as the report shows its layers.
struct ShippedLayer {
  QString material, group, mue;  // μ as the layer table writes it: "15 / 20" or "60"
  double sd = 0;
  bool air = false;  // a still air layer: its R by the standard, marked with a footnote
};
struct ShippedStructure {
  QString group, name, kind;  // kind: wall, ceiling or roof
  int sections = 1;  // the main layers and each further part
  std::vector<ShippedLayer> layers;
};

// Every structure of a shipped WallStructures.cfg.
std::vector<ShippedStructure> ShippedStructures(const QString& file) {
  QFile in(file);
  EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
  QXmlStreamReader xml(&in);
  std::map<QString, QString> kinds;  // group: kind
  std::vector<ShippedStructure> structures;
  QString groupName;
  QStringList path;
  ShippedLayer layer;
  QString mue, mue2;
  std::map<std::size_t, int> sublayers;  // structure: its sections
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QString name = xml.name().toString();
      path << name;
      const QString parent = path.size() > 1 ? path[path.size() - 2] : QString();
      if (name == "WALLSTRUCTUREGROUP" && parent == "WALLSTRUCTUREGROUPS") {
        groupName = xml.attributes().value("NAME").toString();
      } else if (name == "TYPE" && parent == "WALLSTRUCTUREGROUP") {
        kinds[groupName] = xml.readElementText();
        path.removeLast();
      } else if (name == "WALLSTRUCTURE") {
        structures.push_back({});
        structures.back().name = xml.attributes().value("NAME").toString();
      } else if (name == "WALLSTRUCTUREGROUP" && parent == "WALLSTRUCTURE") {
        structures.back().group = xml.readElementText();
        structures.back().kind = kinds[structures.back().group];
        path.removeLast();
      } else if (name == "WALLSUBLAYER" && !structures.empty()) {
        // Each part beside the main layers is a section of its own.
        ++sublayers[structures.size() - 1];
      } else if (name == "WALLLAYER" && !structures.empty()) {
        layer = {};
        mue.clear();
        mue2.clear();
      } else if (!structures.empty() && parent == "WALLLAYER" &&
                 QStringList{"MATERIAL", "TYPE", "MUE", "MUE2", "SD", "DISPLAYTYPE"}.contains(name)) {
        const QString text = xml.readElementText();
        path.removeLast();
        if (name == "MATERIAL") layer.material = text;
        else if (name == "TYPE") layer.group = text;
        else if (name == "MUE") mue = text;
        else if (name == "MUE2") mue2 = text;
        else if (name == "SD") layer.sd = text.toDouble();
        else if (name == "DISPLAYTYPE") layer.air = text.toInt() == 6;
      }
    } else if (xml.isEndElement()) {
      if (xml.name() == QLatin1String("WALLLAYER") && !structures.empty()) {
        const QString lower = QString::number(std::round(mue.toDouble()), 'f', 0);
        const QString upper = QString::number(std::round(mue2.toDouble()), 'f', 0);
        layer.mue = mue2.isEmpty() || upper == lower || upper == "0" ? lower : lower + " / " + upper;
        structures.back().layers.push_back(layer);
      }
      if (!path.isEmpty()) path.removeLast();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  for (const auto& [index, count] : sublayers) structures[index].sections = 1 + count;
  return structures;
}

// The longest word of a text (at blanks).
qsizetype LongestWord(const QString& text) {
  qsizetype longest = 0;
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) longest = std::max(longest, word.size());
  return longest;
}

// The two-section roofs with a vapour retarder, the one with the most
// layers first.
std::vector<const ShippedStructure*> RoofsWithARetarder(const std::vector<ShippedStructure>& all) {
  std::vector<const ShippedStructure*> roofs;
  for (const ShippedStructure& s : all)
    if (s.kind == "roof" && s.sections == 2 &&
        std::any_of(s.layers.begin(), s.layers.end(), [](const ShippedLayer& l) { return l.sd > 0; }))
      roofs.push_back(&s);
  std::stable_sort(roofs.begin(), roofs.end(),
                   [](const ShippedStructure* a, const ShippedStructure* b) { return a->layers.size() > b->layers.size(); });
  return roofs;
}

// The structures whose layer tables are the hardest to lay out: the
// longest material name, material word, group name, group word, μ and μ
// pair, a still air layer (its R with a footnote mark, the widest figure
// of its column), and the two-section roofs with a vapour retarder (a
// layer with an sd of its own), the one with the most layers first.
std::vector<const ShippedStructure*> Hardest(const std::vector<ShippedStructure>& all) {
  std::vector<const ShippedStructure*> chosen;
  const auto add = [&](const ShippedStructure* s) {
    if (s && std::find(chosen.begin(), chosen.end(), s) == chosen.end()) chosen.push_back(s);
  };
  const std::function<qsizetype(const ShippedLayer&)> measures[] = {
      [](const ShippedLayer& l) { return l.material.size(); },
      [](const ShippedLayer& l) { return LongestWord(l.material); },
      [](const ShippedLayer& l) { return l.group.size(); },
      [](const ShippedLayer& l) { return LongestWord(l.group); },
      [](const ShippedLayer& l) { return l.mue.contains('/') ? qsizetype(0) : l.mue.size(); },
      [](const ShippedLayer& l) { return l.mue.contains('/') ? l.mue.size() : qsizetype(0); },
      [](const ShippedLayer& l) { return qsizetype(l.air); },
  };
  for (const auto& measure : measures) {
    const ShippedStructure* best = nullptr;
    qsizetype most = 0;
    for (const ShippedStructure& s : all)
      for (const ShippedLayer& l : s.layers)
        if (measure(l) > most) most = measure(l), best = &s;
    add(best);
  }
  for (const ShippedStructure* roof : RoofsWithARetarder(all)) add(roof);
  return chosen;
}

// The comparison whose tables run longest: the two-section roof with a
// vapour retarder and the most layers against the two-section structure
// with the most layers besides it (another such roof where the catalogue
// has one).
std::pair<const ShippedStructure*, const ShippedStructure*> LongestComparison(const std::vector<ShippedStructure>& all) {
  const std::vector<const ShippedStructure*> roofs = RoofsWithARetarder(all);
  if (roofs.empty()) return {nullptr, nullptr};
  if (roofs.size() > 1) return {roofs[0], roofs[1]};
  const ShippedStructure* other = nullptr;
  for (const ShippedStructure& s : all)
    if (&s != roofs[0] && s.sections == 2 && (!other || s.layers.size() > other->layers.size())) other = &s;
  return {roofs[0], other};
}

// A PDF's text as laid out, without its page numbers, a no-break space as
// a blank. A figure and its footnote mark ("0.184" raised "1)", which the
// text may give with or without a blank between) are one piece,
// "0.184^1)": a mark broken off its figure is a piece broken.
QString LaidText(const QString& pdf) {
  QString text = Program("pdftotext", {"-layout", pdf, "-"});
  text.replace(QChar(0xa0), ' ');
  // The line of the page number, with what stands before it (the report,
  // element and date) on every page: the two layouts' pages differ.
  text.remove(QRegularExpression("[^\\n]*Seite \\d+ von \\d+[^\\n]*"));
  text.replace(QRegularExpression("(\\d) ?(\\d\\))(?=\\s|$)"), "\\1^\\2");
  return text;
}

// What of a laid-out text must stay whole: every μ pair "a / b", every
// figure with the unit after it ("20 m", "0,05 mm", "500 kg/m³", "90.0 %",
// "0.217 W/m²K", as the shipped materials' names, the section rows and the
// sentences have them), every figure with the label before it ("WLS 035",
// "λ 0,035", "sd = 20", "≤ 1000", "DIN 4108") and every word or figure of four letters or digits and more (a
// word may end at its hyphen), each with how often it stands there.
std::map<QString, int> WholePieces(const QString& text) {
  std::map<QString, int> pieces;
  for (const char* piece : {"(?<![\\d.])\\d+ / \\d+(?![\\d.])",
                            "(?<![\\d.,])\\d+(?:[.,]\\d+)? (?:mm|cm|m|kg/m³|%|m²K/W|W/m²K|W/\\(m²K\\)|°C)(?=[\\s),;.]|$)",
                            "(?<![\\w])(?:WLS|WLG|sd =|DIN|λ|µ|μ|ρ|≤|≥) \\d+(?:[.,]\\d+)?"})
    for (auto it = QRegularExpression(piece).globalMatch(text); it.hasNext();) ++pieces[it.next().captured(0)];
  // Made once: a page's text has thousands of words.
  static const QRegularExpression hyphen("-(?=\\w)", QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression space("\\s+");
  static const QRegularExpression wordCharacter("[\\w]", QRegularExpression::UseUnicodePropertiesOption);
  QString words = text;
  words.replace(hyphen, "- ");
  for (const QString& word : words.split(space, Qt::SkipEmptyParts))
    if (word.count(wordCharacter) - word.count('_') >= 4) ++pieces[word];
  return pieces;
}

// Every piece of the reference PDF's text stands whole in the word
// processor's laid-out PDF, as often.
void ExpectPiecesWhole(const QString& reference, const QString& laid) {
  SCOPED_TRACE(laid.toStdString());
  const std::map<QString, int> want = WholePieces(LaidText(reference));
  const QString text = LaidText(laid);
  const std::map<QString, int> have = WholePieces(text);
  const QStringList broken = Fewer(want, have);
  EXPECT_TRUE(broken.isEmpty()) << "not whole: " << broken.join(" | ").toStdString() << "\n" << text.toStdString();
}

// The pages of a PDF with layer tables, which run past the first: no layer
// row on a page without the table's heading row above it.
void ExpectHeadedPages(const QString& pdf) {
  SCOPED_TRACE(pdf.toStdString());
  static const QRegularExpression row("^\\d{1,2} \\D.* \\d+\\.\\d{3}\\b");
  const std::vector<PdfPage> pages = PdfLayoutWithoutNumbers(pdf);
  EXPECT_GE(pages.size(), 2u) << "the tables should run past a page";
  int rows = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    bool headed = false;
    QStringList unheaded;
    for (const PdfLine& line : pages[i].lines) {
      if (line.text.startsWith("Nr. Gruppe Material")) {
        headed = true;
      } else if (row.match(line.text).hasMatch()) {
        ++rows;
        if (!headed) unheaded << line.text;
      }
    }
    EXPECT_TRUE(unheaded.isEmpty()) << "page " << i + 1 << ": " << unheaded.size()
                                    << " layer rows without the table's heading row above them, the first: "
                                    << unheaded.value(0).toStdString();
  }
  EXPECT_GT(rows, 10);
}

// A page of a PDF file drawn in grey at the given resolution, each pixel
// the mean of its 3 by 3 neighbourhood: what two renderers smooth apart
// (a glyph's edge, an image's compression) evens out.
QImage PdfPicture(const QString& pdf, int page, int dpi) {
  QTemporaryDir dir;
  const QString stem = dir.path() + "/page";
  Program("pdftoppm", {"-r", QString::number(dpi), "-gray", "-singlefile", "-f", QString::number(page), "-l",
                       QString::number(page), pdf, stem});
  const QImage drawn = QImage(stem + ".pgm").convertToFormat(QImage::Format_Grayscale8);
  QImage smooth = drawn;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      int sum = 0, n = 0;
      for (int yy = std::max(0, y - 1); yy <= std::min(drawn.height() - 1, y + 1); ++yy)
        for (int xx = std::max(0, x - 1); xx <= std::min(drawn.width() - 1, x + 1); ++xx) sum += drawn.constScanLine(yy)[xx], ++n;
      smooth.scanLine(y)[x] = uchar(sum / n);
    }
  return smooth;
}

// How alike two pictures of a page are inside a box (in pixels): the
// correlation of their greys, 1 for the same drawing, about 0 for one
// unrelated or blank where the other has ink; the first picture may be
// moved by up to two pixels either way (two renderers place a glyph on
// the pixel grid a little apart), the best fit counts.
double Alike(const QImage& a, const QImage& b, const QRect& box) {
  double best = -1;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const QRect r = box & b.rect() & a.rect().translated(-dx, -dy);
      const int n = r.width() * r.height();
      if (n == 0) continue;
      double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
      for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* la = a.constScanLine(y + dy) + dx;
        const uchar* lb = b.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
          const double va = la[x], vb = lb[x];
          sa += va, sb += vb, saa += va * va, sbb += vb * vb, sab += va * vb;
        }
      }
      const double covariance = sab - sa * sb / n, spreadA = saa - sa * sa / n, spreadB = sbb - sb * sb / n;
      const double alike = spreadA < 1 && spreadB < 1   ? 1.0
                           : spreadA < 1 || spreadB < 1 ? 0.0
                                                        : covariance / std::sqrt(spreadA * spreadB);
      best = std::max(best, alike);
    }
  return best;
}

// The pages of a print preview, printed from it to a file, against the
// PDF file "Drucken" wrote: as many pages (and as many as the preview
// counted), each on paper of the same size, and on each every word of the
// printed page (its text and page number) drawn in the preview's page at
// the same place alike, and the two pages alike in blocks of 5 mm (the
// pictures and rules too). The preview draws its pages as pictures, so its
// words are compared as drawn: a page cut, scaled or moved, or a page
// number missing, leaves words unlike.
void ExpectPreviewShowsPrint(const QString& preview, const QString& printed, int previewPages) {
  SCOPED_TRACE(preview.toStdString());
  ASSERT_TRUE(QFileInfo::exists(preview));
  const std::vector<PdfPage> print = PdfLayout(printed), shown = PdfLayout(preview);
  ASSERT_FALSE(print.empty()) << printed.toStdString();
  EXPECT_EQ(previewPages, int(print.size())) << "pages the preview counts";
  ASSERT_EQ(shown.size(), print.size()) << "pages printed from the preview";
  constexpr int dpi = 100, block = 20;  // 20 px at 100 dpi: 5 mm
  const double px = dpi / 72.0;
  for (std::size_t i = 0; i < print.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_NEAR(shown[i].width, print[i].width, 1.0);
    EXPECT_NEAR(shown[i].height, print[i].height, 1.0);
    const QImage a = PdfPicture(preview, int(i) + 1, dpi), b = PdfPicture(printed, int(i) + 1, dpi);
    ASSERT_FALSE(b.isNull());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_GE(print[i].boxes.size(), 10u);
    QStringList unlike;
    for (const PdfLine& word : print[i].boxes) {
      const QRect box(QPoint(int(std::floor(word.left * px)) - 1, int(std::floor(word.top * px)) - 1),
                      QPoint(int(std::ceil(word.right * px)) + 1, int(std::ceil(word.bottom * px)) + 1));
      if (Alike(a, b, box) < 0.8) unlike << word.text;
    }
    EXPECT_TRUE(unlike.isEmpty()) << unlike.size() << " of " << print[i].boxes.size()
                                  << " words of the printed page not drawn alike in the preview: "
                                  << unlike.join(" ").toStdString();
    QStringList blocks;
    for (int by = 0; by + block <= b.height(); by += block)
      for (int bx = 0; bx + block <= b.width(); bx += block) {
        double ga = 0, gb = 0;
        for (int y = by; y < by + block; ++y)
          for (int x = bx; x < bx + block; ++x) ga += a.constScanLine(y)[x], gb += b.constScanLine(y)[x];
        if (std::abs(ga - gb) / (block * block) > 24)
          blocks << QString("%1/%2 mm").arg(bx * 25.4 / dpi, 0, 'f', 0).arg(by * 25.4 / dpi, 0, 'f', 0);
      }
    EXPECT_TRUE(blocks.isEmpty()) << blocks.size() << " blocks of 5 mm of the preview unlike the print, at (left/top) "
                                  << blocks.mid(0, 12).join(", ").toStdString();
  }
}

QString Shots() {
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  return shots;
}

// Pictures of a PDF's pages in screenshots/ for a person to look at
// (pdftoppm's arguments before the PDF, the PDF, the pictures' name), made
// only when HM_TEST_PICTURES is set: they check nothing, and packing every
// page as PNG costs the test run minutes.
void PagePictures(const QStringList& options, const QString& pdf, const QString& name) {
  if (qEnvironmentVariableIsEmpty("HM_TEST_PICTURES")) return;
  Program("pdftoppm", QStringList{"-png"} + options + QStringList{pdf, Shots() + "/" + name});
}

// Every figure with a footnote mark ("0.184" and the raised "1)") stands
// on its row's line: its foot no lower than that of the figure left of
// it. A raised mark that makes its line higher pushes its figure down,
// where it reads as a line of its own. How many marked figures there are.
int ExpectMarkedFiguresInLine(const QString& pdf) {
  SCOPED_TRACE(pdf.toStdString());
  static const QRegularExpression figure("^\\d+\\.\\d+$"), glued("^\\d+\\.\\d+\\d\\)$"), mark("^\\d\\)$");
  int marked = 0;
  for (const PdfPage& page : PdfLayout(pdf)) {
    const std::vector<PdfLine>& words = page.boxes;
    const auto beside = [](const PdfLine& a, const PdfLine& b) { return a.top < b.bottom && b.top < a.bottom; };
    for (const PdfLine& w : words) {
      const bool withMark =
          glued.match(w.text).hasMatch() ||
          (figure.match(w.text).hasMatch() && std::any_of(words.begin(), words.end(), [&](const PdfLine& m) {
             return mark.match(m.text).hasMatch() && std::abs(m.left - w.right) < 1.5 && beside(m, w);
           }));
      if (!withMark) continue;
      ++marked;
      // The nearest word to its left on its row.
      const PdfLine* left = nullptr;
      for (const PdfLine& n : words) {
        const double middle = (n.top + n.bottom) / 2;
        if (n.right < w.left - 1 && middle > w.top && middle < w.bottom && !mark.match(n.text).hasMatch() &&
            (!left || n.right > left->right))
          left = &n;
      }
      if (!left) {
        ADD_FAILURE() << "no word left of the marked figure " << w.text.toStdString();
        continue;
      }
      EXPECT_LE(w.bottom - left->bottom, 0.5)
          << "the marked figure " << w.text.toStdString() << " stands " << w.bottom - left->bottom
          << " pt below its row (" << left->text.toStdString() << " left of it)";
    }
  }
  return marked;
}

// A report exported as PDF, ODT and DOCX beside each other (the files'
// stem), with the texts of its headings and of its heading rows' first
// cells.
struct Exported {
  QString stem;
  QStringList headings, heads;
};

// Reports exported as PDF, ODT and DOCX, the ODT and DOCX laid out by the
// word processor in one start: each keeps every piece of its report's PDF
// export whole and its marked figures on their rows' lines, and no page of
// theirs or of the PDF export but the last ends with a heading or a heading
// row. Every page of them and of the PDF
// export is kept as a picture in the screenshots. The word processor's
// PDFs, the ODT's and the DOCX's of each report in turn.
QStringList ExpectWholeInTheWordProcessor(const std::vector<Exported>& reports) {
  QStringList documents;
  for (const Exported& r : reports) documents << r.stem + ".odt" << r.stem + ".docx";
  const QString dir = QFileInfo(reports.front().stem).absolutePath() + "/laid";
  QDir().mkpath(dir);
  const QStringList pdfs = WordProcessorPdfs(documents, dir);
  int marks = 0;  // the marked figures of the PDF export
  for (qsizetype i = 0; i < pdfs.size(); ++i) {
    const Exported& r = reports[std::size_t(i / 2)];
    const QString reference = r.stem + ".pdf";
    if (i % 2 == 0) {
      ExpectNoHeadingAtAFoot(reference, r.headings, r.heads);
      marks = ExpectMarkedFiguresInLine(reference);
      PagePictures({"-r", "60"}, reference, QFileInfo(reference).completeBaseName() + "-pdf");
    }
    if (!QFileInfo::exists(pdfs[i])) continue;
    ExpectPiecesWhole(reference, pdfs[i]);
    ExpectNoHeadingAtAFoot(pdfs[i], r.headings, r.heads);
    EXPECT_EQ(ExpectMarkedFiguresInLine(pdfs[i]), marks) << "marked figures in " << pdfs[i].toStdString();
    PagePictures({"-r", "60"}, pdfs[i], QFileInfo(pdfs[i]).completeBaseName());
  }
  return pdfs;
}

// The file types the export offers with LibreOffice at hand.
const char kExportFilters[] =
    "OpenDocument-Text (*.odt);;Word-Dokument (*.docx);;PDF-Dokument (*.pdf);;HTML-Seite (*.htm)";

// The ODT and DOCX exports of a scope written together, with one
// LibreOffice start per format (a start costs seconds; each export would
// start it once). While it lives the export offers the file types it
// offers with LibreOffice and runs as ever up to the conversion; its driver
// for .odt and .docx keeps a copy of the prepared HTML file (the export
// removes its own right after) for Write.
class DeferredWordProcessor {
 public:
  DeferredWordProcessor()
      : drivers_([this] {
          std::vector<std::unique_ptr<merulin::report::IWordProcessorDriver>> drivers;
          drivers.push_back(std::make_unique<Driver>(*this));
          drivers.push_back(std::make_unique<merulin::report::HtmlFileDriver>());
          return drivers;
        }) {}

  // Whether an export handed file over to be written.
  bool Holds(const QString& file) const {
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const auto& job) { return job.second == file.toStdString(); });
  }

  // LibreOffice writes every file handed over, each of which is then there.
  void Write() {
    ASSERT_FALSE(jobs_.empty());
    auto office = merulin::report::LibreOfficeDriver::Find();
    ASSERT_NE(office, nullptr) << "LibreOffice is needed for the export";
    // Several documents for one start: more time than one export gets.
    office->SetTimeout(600000);
    ASSERT_TRUE(office->ConvertAll(jobs_)) << office->LastError();
    for (const auto& job : jobs_) EXPECT_TRUE(std::filesystem::exists(job.second)) << job.second;
  }

 private:
  class Driver : public merulin::report::IWordProcessorDriver {
   public:
    explicit Driver(DeferredWordProcessor& deferred) : deferred_(deferred) {}
    std::string Name() const override { return "LibreOffice"; }
    std::string Version() const override { return {}; }
    std::vector<std::string> Extensions() const override { return {".odt", ".docx"}; }
    // The copy is named after its target and format and numbered, since
    // LibreOffice names what it writes after the HTML file.
    bool Convert(const std::string& htmlFile, const std::string& target) override {
      lastError_.clear();
      const QFileInfo to(QString::fromStdString(target));
      const QString copy = deferred_.folder_.path() + "/" + QString::number(deferred_.jobs_.size()) + "-" +
                           to.completeBaseName() + "-" + to.suffix() + ".htm";
      if (!deferred_.folder_.isValid() || !QFile::copy(QString::fromStdString(htmlFile), copy)) {
        lastError_ = "die vorbereitete Datei ist nicht nach " + copy.toStdString() + " kopiert";
        return false;
      }
      deferred_.jobs_.emplace_back(copy.toStdString(), target);
      return true;
    }

   private:
    DeferredWordProcessor& deferred_;
  };

  QTemporaryDir folder_;  // the copies of the prepared files
  std::vector<std::pair<std::string, std::string>> jobs_;  // (copy, target)
  merulin::report::ScopedDrivers drivers_;
};

class ElementReports : public ::testing::TestWithParam<const char*>, protected merulin::test::ProgramInProcess {
 protected:
  void SetUp() override {
    StageProgram("MerulinElementReportTest", GetParam());
    // The templates of this tree, not of the staged copy.
    for (const auto& entry : std::filesystem::directory_iterator(HM_TEMPLATE_DIR))
      std::filesystem::copy_file(entry.path(), folder + "system/template/" + entry.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
    hmqt::Profile profile = AppProfile();
    profile.SetDword("UserSettings", "AutoloadReport", 0);
    profile.SetString("UserSettings", "UserFirstname", "Erika");
    profile.SetString("UserSettings", "UserName", "Muster");
    profile.Remove("WallstructureUnitsDlg", "UnitThickness");
    hmqt::Runners r = ProgramRunners();
    r.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                        QMessageBox::StandardButton) {
      messages.push_back(text);
      return QMessageBox::No;
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice& choice) -> std::optional<std::string> {
      filters = choice.filter;
      if (chosen) chosen();
      return exportTo;
    };
    // "In PDF-Datei drucken" of the print dialog.
    r.print = [this](QWidget*, QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(printTo);
      return true;
    };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
  }
  void TearDown() override { ClearProgram(); }

  CVokFormMainDlg* Start(CVokApp& app) { return ProgramInProcess::Start(app, {}, {1280, 900}); }

  // The element in the model, as the main page stores one.
  void Make(const Element& e) {
    CVokDoc& doc = view->Document();
    ASSERT_TRUE(doc.NewCfg(e.kind, e.usage, e.code, 0.13, 0.04));
    com::ComPtr<IDispatch> element;
    element.Attach(doc.GetElementPtr(e.code));
    ASSERT_TRUE(element);
    const auto set = disp::GetObject(element.get(), "MaterialLayerSet");
    for (const Layer& l : e.layers) {
      const auto layer = disp::GetObject(set.get(), "NewMaterialLayer", {com::Variant(l.material)});
      disp::Put(layer.get(), "Thickness", com::Variant(l.mm / 1000.0));
      disp::Put(layer.get(), "Main", com::Variant(static_cast<LONG>(1)));
      const auto material = disp::GetObject(layer.get(), "Material");
      disp::Put(material.get(), "Name", com::Variant(l.material));
      disp::Put(material.get(), "ThermalConductivityCoefficient", com::Variant(l.lambda));
      disp::Put(material.get(), "LowerMoistureResistenceValue", com::Variant(l.mue));
      disp::Put(material.get(), "UpperMoistureResistenceValue", com::Variant(l.mue2 > 0 ? l.mue2 : l.mue));
      disp::Put(material.get(), "MassDensity", com::Variant(500.0));
      disp::Put(material.get(), "Sd", com::Variant(l.sd));
      if (l.airR > 0) disp::Put(material.get(), "DisplayType", com::Variant(static_cast<LONG>(6)));
    }
  }

  Seen Look(CVokFormMainDlg& page, const Element& e) {
    Seen seen;
    page.ShowElement(e.code, 1);
    const QString u = page.Control<CBlinkStatic>(1004)->text();
    seen.u = u.left(u.indexOf(' '));
    seen.uColour = page.Control<CBlinkStatic>(1004)->GetBkColor();
    page.SetView(2);
    const QString moisture = page.Control<CBlinkStatic>(1012)->text();
    seen.condensate = moisture.left(moisture.indexOf(' '));
    if (IDispatch* lamello = page.Host().Lamello()) {
      double evaporated = 0;
      _DLamelloClient(lamello).get_Evaporated(&evaporated);
      seen.evaporation = QString::asprintf("%.3f", evaporated);
      lamello->AddRef();  // the verdict releases the reference it gets
      seen.verdict = view->Document().GetAnalyseText(lamello);
    }
    page.SetView(3);
    if (IDispatch* lamello = page.Host().Lamello()) {
      BSTR text = nullptr;
      _DLamelloClient(lamello).get_AnalyseText(&text);
      seen.corner = com::BstrToUtf8(text);
      SysFreeString(text);
    }
    page.SetView(1);
    return seen;
  }

  // The element report's JSON of a stored element, as the report page
  // gets it.
  QJsonObject ReportJson(const char* code) {
    com::ComPtr<IDispatch> element;
    element.Attach(view->Document().GetElementPtr(code));
    return QJsonDocument::fromJson(QByteArray::fromStdString(
                                       merulin::ElementReportJson(view->Document(), element.get(), {GetParam(), ""})))
        .object();
  }

  // Loads the chosen report for the active element and waits until its
  // script has finished.
  void Generate(merulin::CVokReportPage& report, const char* name) {
    auto* reports = report.findChild<CZelComboBox*>("1040");
    ASSERT_NE(reports, nullptr);
    reports->setCurrentIndex(reports->findText(name));
    const int before = filled;
    report.Report().OnButtonRefresh();
    ASSERT_TRUE(testsupport::WaitFor([&] { return filled > before; }, 60000)) << name;
    ASSERT_TRUE(testsupport::WaitFor([&] { return Eval(report, "document.body.getAttribute('data-ready')") == "1"; },
                                60000))
        << name;
  }
  static QString Eval(merulin::CVokReportPage& report, const QString& script) {
    return CScriptCaller::Evaluate(report.Report().Browser()->page(), script).toString();
  }

  // The report page, counting the reports it has filled.
  merulin::CVokReportPage* ReportPage() {
    auto* report = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
    if (report) report->SetFilledHook([this] { ++filled; });
    return report;
  }

  // The country's shipped structures, from the staged program's catalogue.
  const std::vector<ShippedStructure>& Shipped() {
    if (shipped.empty())
      shipped = ShippedStructures(QString::fromStdString(folder) + "system/config/" +
                                  (std::string(GetParam()) == "AUSTRIA" ? "A" : "D") + "/WallStructures.cfg");
    return shipped;
  }

  // A shipped structure made an element as a user does it on the element
  // page: a new element of its kind, its "Gruppe" and "Aufbau" chosen,
  // "Speichern". Its code.
  // A ceiling usage judged for moisture and corner: the German attic
  // ceiling, and in Austria (where the attic ceiling is a roof usage) the
  // ceiling against unheated rooms.
  static std::string JudgedCeilingUsage() {
    return std::string(GetParam()) == "GERMANY" ? "Oberste Geschossdecke" : "Decke gegen unbeheizt";
  }

  // Made without a stored usage the element's usage is guessed from its
  // short name; a ceiling's "FB" is a floor on the ground.
  void MakeShipped(CVokFormMainDlg& page, const ShippedStructure& s, std::string& code,
                   const std::string& usage = "") {
    SCOPED_TRACE(s.name.toStdString());
    const int tab = s.kind == "wall" ? 0 : s.kind == "ceiling" ? 1 : 2;
    code = (s.kind == "wall" ? "AW" : s.kind == "ceiling" ? "FB" : "DA") + std::to_string(++made);
    CVokDoc& doc = view->Document();
    page.ListTabs()->SelectTab(tab);
    ASSERT_TRUE(doc.NewCfg(s.kind.toStdString(), usage, code, 0.13, 0.04));
    ASSERT_TRUE(page.List(tab)->SetSelectedConfig(code));
    page.ShowElement(code, 2);
    ASSERT_TRUE(page.Control<CZelComboBox>(310)->SelectKey(s.group));
    page.OnSelchangeListgroups();
    ASSERT_TRUE(page.Control<CZelComboBox>(307)->SelectKey(s.name));
    page.OnSelchangeListstructures();
    page.Control<QPushButton>(1008)->click();  // "Speichern"
    ASSERT_EQ(page.Mode(), 1) << (messages.empty() ? "" : messages.back());
  }

  // The two shipped structures whose comparison runs longest, made as
  // elements, the first shown with the second as its variant, the report
  // tab open.
  void ShowLongestComparison(CVokFormMainDlg& page, merulin::CVokReportPage*& report) {
    const auto [a, b] = LongestComparison(Shipped());
    ASSERT_TRUE(a && b) << "a two-section roof with a vapour retarder and another two-section structure";
    std::string active, variant;
    ASSERT_NO_FATAL_FAILURE(MakeShipped(page, *a, active));
    ASSERT_NO_FATAL_FAILURE(MakeShipped(page, *b, variant));
    report = ReportPage();
    ASSERT_NE(report, nullptr);
    page.ShowElement(active, 1);
    view->Document().SetElementVariant(variant);
    view->Tabs()->SelectTab(2);
  }

  // The element reports of the country's hardest shipped structures, its
  // walls or the rest, made elements, exported as PDF, ODT and DOCX (the
  // ODT and DOCX written together after the last export): whole in the
  // word processor's layout.
  void ExpectShippedReportsWhole(bool walls) {
    const QString country = GetParam();
    std::vector<const ShippedStructure*> chosen = Hardest(Shipped());
    ASSERT_GE(chosen.size(), 5u);
    chosen.erase(std::remove_if(chosen.begin(), chosen.end(),
                                [&](const ShippedStructure* s) { return (s->kind == "wall") != walls; }),
                 chosen.end());
    ASSERT_GE(chosen.size(), 2u);
    CVokApp app(folder);
    CVokFormMainDlg* page = Start(app);
    ASSERT_NE(page, nullptr);
    std::vector<std::string> codes(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) ASSERT_NO_FATAL_FAILURE(MakeShipped(*page, *chosen[i], codes[i]));
    merulin::CVokReportPage* report = ReportPage();
    ASSERT_NE(report, nullptr);
    std::vector<Exported> reports;
    deferred.emplace();
    for (const std::string& code : codes) {
      page->ShowElement(code, 1);
      view->Tabs()->SelectTab(2);
      Generate(*report, "Bauteilbericht");
      reports.push_back({QString::fromStdString(folder) + "Bauteilbericht-" + QString::fromStdString(code) + "-" + country,
                         Headings(*report), Heads(*report)});
      for (const char* ext : {".pdf", ".odt", ".docx"}) ExportTo(*report, reports.back().stem + ext);
      view->Tabs()->SelectTab(0);
    }
    ASSERT_NO_FATAL_FAILURE(deferred->Write());
    deferred.reset();
    EXPECT_EQ(messages, std::vector<std::string>());
    app.ExitInstance();
    ExpectWholeInTheWordProcessor(reports);
  }

  // The shown report exported as the user does it: the file chosen in the
  // export's file chooser. A deferred file is there once written.
  void ExportTo(merulin::CVokReportPage& report, const QString& file) {
    exportTo = file.toStdString();
    report.Report().OnFileExport();
    EXPECT_TRUE((deferred && deferred->Holds(file)) || QFileInfo::exists(file))
        << file.toStdString() << (messages.empty() ? "" : ": " + messages.back());
    EXPECT_EQ(filters, kExportFilters);
  }

  // "Druckvorschau" of the shown report, its pages printed from the
  // preview into a PDF file. The pages the preview counted.
  int PreviewPrintedTo(merulin::CVokReportPage& report, const QString& file) {
    int pages = -1;
    hmqt::ScopedRunners scoped(testsupport::PreviewRunners(pages, file));
    report.Report().OnFilePreview();
    return pages;
  }

  // The catalogue's building type as "Katalogdaten" stores it.
  void SetBuildingType(const char* code) {
    com::ComPtr<IZelBuilding> building;
    building.Attach(view->Document().GetBuilding());
    ASSERT_TRUE(building);
    disp::PutMemberOrAttribute(building.get(), "CodeUseType", com::Variant(code));
  }

  // The catalogue's client as "Katalogdaten" stores a person of the
  // address book: the first member of the project team, its name as the
  // book lists it ("Nachname, Vorname") and its attributes.
  void SetClient(const char* name, const std::vector<std::pair<const char*, const char*>>& attributes) {
    com::ComPtr<IZelProject> project;
    project.Attach(view->Document().GetProject());
    ASSERT_TRUE(project);
    const auto members = disp::GetObject(disp::GetObject(project.get(), "ProjectTeam").get(), "TeamMembers");
    com::ComPtr<IDispatch> member = disp::Int(disp::Get(members.get(), "Count")) > 0
                                        ? disp::GetObject(members.get(), "GetAt", {LONG(0)})
                                        : disp::GetObject(project.get(), "NewTeamMember", {com::Variant("")});
    disp::Put(member.get(), "ActingRole", com::Variant("Auftraggeber"));
    disp::Put(member.get(), "Name", com::Variant(name));
    disp::Put(member.get(), "ConfigType", com::Variant("adr-1"));
    const auto all = disp::GetObject(member.get(), "AdditionalAttributes");
    for (const auto& [key, value] : attributes) {
      com::ComPtr<IDispatch> attribute = disp::Int(disp::Call(all.get(), "FindFirst", {key})) < 0
                                             ? disp::GetObject(member.get(), "NewAdditionalAttribute", {key})
                                             : disp::GetObject(all.get(), "GetFirst", {key});
      disp::Put(attribute.get(), "Type", com::Variant("STRING"));
      disp::Put(attribute.get(), "Value", com::Variant(value));
    }
  }

  // The reason the element has no U-value, as its report gives it.
  std::string NoU(const char* code) {
    com::ComPtr<IDispatch> element;
    element.Attach(view->Document().GetElementPtr(code));
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(
                                                           merulin::ElementReportJson(view->Document(), element.get(),
                                                                                      {GetParam(), ""})))
                                   .object();
    return report.value("thermal").toObject().value("noU").toString().toStdString();
  }

  std::optional<std::string> exportTo;
  std::optional<DeferredWordProcessor> deferred;  // while set, the ODT and DOCX exports wait for its Write
  std::function<void()> chosen;  // runs as the export's file is chosen
  std::string filters;  // the export's file types as last offered
  QString printTo;
  int filled = 0;
  std::vector<ShippedStructure> shipped;
  int made = 0;  // elements made from shipped structures
};

// The element's RT: the layers' d/λ or, for air, the standard's R, and
// the surface resistances 0.13 and 0.04.
double Rt(const Element& e) {
  double r = 0.13 + 0.04;
  for (const Layer& l : e.layers) r += l.airR > 0 ? l.airR : l.lambda > 0 ? l.mm / 1000.0 / l.lambda : 0.0;
  return r;
}

// The element's layer table in a report's text: each row's material,
// thickness and λ as the page lists them; an air layer's R with its mark
// and the note saying where it comes from, not being d/λ.
void ExpectLayerRows(const QString& text, const Element& e) {
  SCOPED_TRACE(e.code);
  for (const Layer& l : e.layers) {
    const QString row = QRegularExpression::escape(l.material) + " " + l.shownMm + " " +
                        QString::asprintf("%.3f", l.lambda);
    EXPECT_TRUE(text.contains(QRegularExpression(row))) << row.toStdString() << "\n" << text.toStdString();
    if (l.airR > 0) {
      EXPECT_TRUE(text.contains(QRegularExpression(QString::asprintf("%.3f ?1\\)", l.airR)))) << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromUtf8("1) Ruhende Luftschicht: R nach DIN EN ISO 6946")));
    }
  }
  EXPECT_TRUE(text.contains(QString::fromUtf8("R [m²K/W]")));
  EXPECT_FALSE(text.contains(QString::fromUtf8("d/λ [")));
}

// The values of one element that every form of its report must hold.
void ExpectValues(const QString& text, const Element& e, const Seen& seen, const char* where) {
  SCOPED_TRACE(std::string(e.code) + " in " + where);
  ExpectLayerRows(text, e);
  const double r = Rt(e);
  EXPECT_TRUE(text.contains(QString::asprintf("RT %.3f m²K/W", r))) << r;
  EXPECT_NEAR(seen.u.toDouble(), 1.0 / r, 0.0005);
  EXPECT_TRUE(text.contains(QString::fromUtf8("U %1 W/(m²K)").arg(seen.u))) << seen.u.toStdString();
  const char* requirement = seen.uColour == QColor(144, 238, 144)   ? "Die Anforderung ist erfüllt."
                            : seen.uColour == QColor(255, 255, 0)   ? "Grenzbereich der Anforderung"
                            : seen.uColour == QColor(255, 165, 0)   ? "Die Anforderung ist nicht erfüllt."
                                                                    : "keine Anforderung";
  EXPECT_TRUE(text.contains(QString::fromUtf8(requirement))) << requirement;
  EXPECT_TRUE(text.contains(QString::fromUtf8("Tauwassermenge %1 kg/m²").arg(seen.condensate)));
  EXPECT_TRUE(text.contains(QString::fromUtf8("Verdunstungsmenge %1 kg/m²").arg(seen.evaporation)));
  EXPECT_TRUE(text.contains(Flat(QString::fromStdString(seen.verdict)))) << seen.verdict;
  if (!seen.corner.empty()) {
    EXPECT_TRUE(text.contains(Flat(QString::fromStdString(seen.corner)))) << seen.corner;
    // The corner check names the conditions of DIN 4108-2 it was worked
    // out under, not the drawing's climate.
    EXPECT_TRUE(text.contains(QString::fromUtf8(
        "Randbedingungen nach DIN 4108-2: Rsi = 0.25 m²K/W, θi = 20 °C, θe = -5 °C, fRsi ≥ 0.70")));
    EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8("Temperaturfaktor fRsi = [^0-9]* 0\\.\\d\\d"))));
  }
  for (const char* never : {"undefined", "NaN", "()", "not set", "nicht gesetzt"})
    EXPECT_FALSE(text.contains(never)) << never;
}

TEST_P(ElementReports, TwoWallsAndARoofInPdfAndWordProcessorForm) {
  const QString country = GetParam();
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  for (const Element& e : kElements) Make(e);
  std::vector<Seen> seen;
  for (const Element& e : kElements) seen.push_back(Look(*page, e));
  // The cases the report must tell apart.
  EXPECT_EQ(seen[0].condensate, "0.000");
  EXPECT_NE(seen[1].condensate, "0.000");
  EXPECT_NE(seen[1].evaporation, "0.000");

  auto* report = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
  ASSERT_NE(report, nullptr);
  report->SetFilledHook([&] { ++filled; });
  std::vector<std::pair<std::string, std::string>> conversions;
  // The report exported as the user does it: the file chosen in the
  // export's file chooser.
  const auto exportAs = [&](const QString& file) {
    exportTo = file.toStdString();
    report->Report().OnFileExport();
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(filters, kExportFilters);
  };
  QStringList docx;  // word-processor exports that LibreOffice reads back below
  // The word-processor documents the export wrote, with the words of the
  // page they were made from.
  std::vector<std::pair<QString, std::map<QString, int>>> documents;
  const auto permissions = [](const QString& file) { return std::filesystem::status(file.toStdString()).permissions(); };
  for (std::size_t i = 0; i < std::size(kElements); ++i) {
    const Element& e = kElements[i];
    page->ShowElement(e.code, 1);
    view->Tabs()->SelectTab(2);
    Generate(*report, "Bauteilbericht");
    const QString shown = Flat(Eval(*report, "document.body.innerText"));
    const QStringList headings = Headings(*report);
    const QString stem = QString::fromStdString(folder) + e.code + "-" + country;
    ASSERT_TRUE(report->Report().SaveAsPdf(stem + ".pdf"));
    ExpectPageNumbers(stem + ".pdf");
    // The PDF's text read as laid out, row by row of its tables.
    const QString pdf = Flat(Program("pdftotext", {"-layout", stem + ".pdf", "-"}));
    ExpectValues(pdf, e, seen[i], "pdf");
    // Three diagrams in the page, shown from files of the program.
    EXPECT_EQ(Eval(*report, "String(document.querySelectorAll('img.diagram').length)"), "3");
    EXPECT_EQ(Eval(*report, "String(Array.prototype.every.call(document.images, function (i) { "
                            "return i.complete && i.naturalWidth > 100; }))"),
              "true");
    if (i == 1) {
      QTest::qWait(300);
      report->grab().save(Shots() + "/bauteilbericht-" + country + ".png");
      PagePictures({"-r", "60", "-f", "1", "-l", "2"}, stem + ".pdf", "bauteilbericht-" + country);
    }
    EXPECT_FALSE(shown.contains("undefined"));
    // The export as the user makes it, to the HTML file; the word
    // processor reads them all at once below.
    exportAs(stem + ".htm");
    ASSERT_TRUE(std::filesystem::exists(*exportTo));
    ExpectStyledHtml(stem + ".htm");
    conversions.emplace_back(*exportTo, (stem + ".odt").toStdString());
    // Exported as PDF: the page's own text, on A4 portrait pages: the
    // element's values, its diagrams, the plant and the economy.
    exportAs(stem + "-export.pdf");
    ExpectWholePdf(stem + "-export.pdf", false, 3, headings, QString("Bauteilbericht ") + e.code);
    ExpectValues(Flat(Program("pdftotext", {"-layout", stem + "-export.pdf", "-"})), e, seen[i], "exported pdf");
    if (i == 1) {
      // The word processors' files straight from the export, and the
      // print dialog's PDF file.
      exportAs(stem + "-export.odt");
      exportAs(stem + "-export.docx");
      docx << stem + "-export.docx";
      for (const char* ext : {"-export.odt", "-export.docx"}) documents.emplace_back(stem + ext, PageWords(*report));
      EXPECT_EQ(permissions(stem + "-export.pdf"), permissions(stem + "-export.odt"));
      double width = 0;
      EXPECT_EQ(TooWide(stem + "-export.odt", width), QStringList());
      EXPECT_NEAR(width, 17.0, 0.05);
      EXPECT_EQ(Program("unzip", {"-l", stem + "-export.odt"}).count(QRegularExpression("Pictures/\\S+\\.png")), 3);
      ExpectValues(XmlText(Program("unzip", {"-p", stem + "-export.odt", "content.xml"})), e, seen[i], "exported odt");
      printTo = stem + "-printed.pdf";
      report->Report().OnFilePrint();
      ExpectWholePdf(printTo, false, 3, headings, QString("Bauteilbericht ") + e.code);
      EXPECT_EQ(permissions(printTo), permissions(stem + "-export.odt"));
      ExpectValues(Flat(Program("pdftotext", {"-layout", printTo, "-"})), e, seen[i], "printed pdf");
      for (const QString& pdf : {stem + "-export.pdf", printTo})
        ExpectWholeWords(Program("pdftotext", {"-layout", pdf, "-"}), PageWords(*report), pdf);
    }
    view->Tabs()->SelectTab(0);
  }
  auto office = merulin::report::LibreOfficeDriver::Find();
  ASSERT_NE(office, nullptr) << "LibreOffice is needed for the export";
  ASSERT_TRUE(office->ConvertAll(conversions));
  for (std::size_t i = 0; i < std::size(kElements); ++i) {
    const Element& e = kElements[i];
    const QString odt = QString::fromStdString(conversions[i].second);
    const QString xml = Program("unzip", {"-p", odt, "content.xml"});
    ExpectValues(XmlText(xml), e, seen[i], "odt");
    // The layer table is a table, the headings are headings, and each
    // diagram is a picture inside the file.
    const qsizetype table = xml.indexOf(QRegularExpression("<table:table [^>]*>(?:(?!</table:table>).)*Kalk|"
                                                           "<table:table [^>]*>(?:(?!</table:table>).)*Gipskarton"));
    EXPECT_GE(table, 0);
    EXPECT_TRUE(xml.contains(QRegularExpression("<text:h [^>]*>[^<]*Schichtaufbau")));
    EXPECT_EQ(xml.count(QRegularExpression("<draw:image xlink:href=\"Pictures/[^\"]+\\.png\"")), 3);
    const QString listing = Program("unzip", {"-l", odt});
    EXPECT_EQ(listing.count(QRegularExpression("Pictures/\\S+\\.png")), 3) << listing.toStdString();
  }

  // Without an element, and with an element that has no layers, the
  // report says so.
  view->Document().SetElementActive("");
  view->Tabs()->SelectTab(2);
  Generate(*report, "Bauteilbericht");
  QString text = Flat(Eval(*report, "document.body.innerText"));
  EXPECT_TRUE(text.contains(QString::fromUtf8("Es ist kein Bauteil gewählt."))) << text.toStdString();
  ASSERT_TRUE(view->Document().NewCfg("wall", "", "AW3", 0.13, 0.04));
  view->Document().SetElementActive("AW3");
  Generate(*report, "Bauteilbericht");
  text = Flat(Eval(*report, "document.body.innerText"));
  EXPECT_TRUE(text.contains(QString::fromUtf8("Für dieses Bauteil sind keine Schichten gespeichert.")))
      << text.toStdString();
  for (const char* never : {"undefined", "NaN", "()"}) EXPECT_FALSE(text.contains(never)) << never;
  view->Tabs()->SelectTab(0);

  // The comparison: AW2 against AW1.
  page->ShowElement("AW2", 1);
  view->Document().SetElementVariant("AW1");
  view->Tabs()->SelectTab(2);
  Generate(*report, "Variantenvergleich");
  const QString compared = Flat(Eval(*report, "document.body.innerText"));
  EXPECT_TRUE(compared.contains(QString::fromUtf8("U-Wert %1 W/(m²K) %2 W/(m²K)").arg(seen[1].u, seen[0].u)))
      << compared.toStdString();
  const double du = seen[0].u.toDouble() - seen[1].u.toDouble();
  EXPECT_TRUE(compared.contains(QString::asprintf("%s%.3f W/(m²K)", du > 0 ? "+" : "", du))) << du;
  EXPECT_TRUE(compared.contains(QString::fromUtf8("Tauwassermenge %1 kg/m² %2 kg/m²").arg(seen[1].condensate,
                                                                                          seen[0].condensate)));
  for (const char* never : {"undefined", "NaN", "()"}) EXPECT_FALSE(compared.contains(never)) << never;
  // Both layer tables on the page, one under the other.
  EXPECT_EQ(Eval(*report, "String(document.querySelectorAll('table table').length)"), "0");
  const QString stem = QString::fromStdString(folder) + "Variantenvergleich-" + country;
  ASSERT_TRUE(report->Report().SaveAsPdf(stem + ".pdf"));
  QTest::qWait(300);
  report->grab().save(Shots() + "/variantenvergleich-" + country + ".png");
  PagePictures({"-r", "60", "-f", "1", "-l", "1"}, stem + ".pdf", "variantenvergleich-" + country);
  // In every format the export offers, and printed to a PDF file. While
  // the word processor works, the export's commands are off, the status
  // bar says what is exported and the cursor waits; afterwards all is as
  // before.
  QAction* exportCommand = app.MainFrame()->Action(CMainFrame::ID_EXPORT);
  ASSERT_NE(exportCommand, nullptr);
  EXPECT_TRUE(exportCommand->isEnabled());
  messages.clear();
  struct {
    bool seen = false, enabled = true, waiting = false;
    QString note;
  } during;
  chosen = [&] {
    QTimer::singleShot(0, [&] {
      during.seen = true;
      during.enabled = exportCommand->isEnabled();
      during.note = app.MainFrame()->statusBar()->currentMessage();
      during.waiting = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
  };
  exportAs(stem + "-export.odt");
  chosen = nullptr;
  EXPECT_TRUE(during.seen);
  EXPECT_FALSE(during.enabled);
  EXPECT_EQ(during.note, QString::fromUtf8("Bericht wird exportiert: %1-export.odt …").arg(stem));
  EXPECT_TRUE(during.waiting);
  EXPECT_TRUE(exportCommand->isEnabled());
  EXPECT_EQ(app.MainFrame()->statusBar()->currentMessage(), "");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  for (const char* ext : {".htm", ".docx", ".pdf"}) exportAs(stem + "-export" + ext);
  ExpectStyledHtml(stem + "-export.htm");
  docx << stem + "-export.docx";
  for (const char* ext : {"-export.odt", "-export.docx"}) documents.emplace_back(stem + ext, PageWords(*report));
  printTo = stem + "-printed.pdf";
  report->Report().OnFilePrint();
  EXPECT_EQ(messages, std::vector<std::string>());
  for (const QString& pdf : {stem + "-export.pdf", printTo}) {
    SCOPED_TRACE(pdf.toStdString());
    EXPECT_EQ(permissions(pdf), permissions(stem + "-export.odt"));
    ExpectWholePdf(pdf, true, 1, Headings(*report), "Variantenvergleich AW2");
    ExpectWholeWords(Program("pdftotext", {"-layout", pdf, "-"}), PageWords(*report), pdf);
    // Read line by line as laid out: each row of the comparison is one.
    const QString text = Flat(Program("pdftotext", {"-layout", pdf, "-"}));
    ExpectLayerRows(text, kElements[1]);
    ExpectLayerRows(text, kElements[0]);
    EXPECT_TRUE(text.contains(QString::asprintf("%.3f m²K/W %.3f m²K/W", Rt(kElements[1]), Rt(kElements[0]))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("U-Wert %1 W/(m²K) %2 W/(m²K)").arg(seen[1].u, seen[0].u)));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Tauwassermenge %1 kg/m² %2 kg/m²").arg(seen[1].condensate,
                                                                                      seen[0].condensate)));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Verdunstungsmenge %1 kg/m² %2 kg/m²").arg(seen[1].evaporation,
                                                                                         seen[0].evaporation)));
    EXPECT_TRUE(text.contains(QRegularExpression("Temperaturfaktor fRsi 0\\.\\d\\d 0\\.\\d\\d"))) << text.toStdString();
  }
  double width = 0;
  EXPECT_EQ(TooWide(stem + "-export.odt", width), QStringList());
  EXPECT_NEAR(width, 25.7, 0.05);
  EXPECT_EQ(TablesInTables(stem + "-export.odt"), 0);
  const QString odtText = XmlText(Program("unzip", {"-p", stem + "-export.odt", "content.xml"}));
  ExpectLayerRows(odtText, kElements[1]);
  ExpectLayerRows(odtText, kElements[0]);

  // A file that cannot be written is told, naming it and why, in every
  // format and printed; nothing is left there.
  const std::string missing = folder + "missing";
  const struct {
    std::string target;
    const char* reason;
  } failures[] = {
      {missing + "/Bericht.odt", "der Ordner %1 existiert nicht"},
      {missing + "/Bericht.docx", "der Ordner %1 existiert nicht"},
      {missing + "/Bericht.pdf", "der Ordner %1 existiert nicht"},
      {missing + "/Bericht.htm", "der Ordner %1 existiert nicht"},
      {"/sys/Bericht.odt", "im Ordner /sys darf nicht geschrieben werden"},
      {"/sys/Bericht.pdf", "im Ordner /sys darf nicht geschrieben werden"},
  };
  for (const auto& f : failures) {
    messages.clear();
    exportTo = f.target;
    report->Report().OnFileExport();
    const QString folderOf = QString::fromStdString(std::filesystem::path(f.target).parent_path().string());
    EXPECT_EQ(messages, std::vector<std::string>{QString::fromUtf8("Der Bericht wurde nicht exportiert.\n\nDatei: %1\nGrund: %2")
                                                     .arg(QString::fromStdString(f.target), QString::fromUtf8(f.reason).replace("%1", folderOf))
                                                     .toStdString()});
    EXPECT_FALSE(std::filesystem::exists(f.target)) << f.target;
  }
  messages.clear();
  printTo = "/sys/Bericht.pdf";
  report->Report().OnFilePrint();
  EXPECT_EQ(messages, std::vector<std::string>{"Der Bericht wurde nicht in die Datei gedruckt.\n\nDatei: /sys/Bericht.pdf\n"
                                               "Grund: im Ordner /sys darf nicht geschrieben werden"});
  messages.clear();
  app.ExitInstance();

  // The Word files: the same widths, read from the file itself (the word
  // processor reads them below).
  for (const QString& file : docx) {
    SCOPED_TRACE(file.toStdString());
    int nested = -1;
    EXPECT_EQ(DocxTooWide(file, width, nested), QStringList());
    EXPECT_NEAR(width, file.contains("Variantenvergleich") ? 25.7 : 17.0, 0.05);
    EXPECT_EQ(nested, 0);
  }
  QTemporaryDir laid;
  ASSERT_TRUE(laid.isValid());

  // The documents as the word processor lays them out, read through its
  // own PDF: numbered pages, every word and figure of the page whole, the
  // footnote mark raised.
  QStringList files;
  for (const auto& d : documents) files << d.first;
  const QStringList pdfs = WordProcessorPdfs(files, laid.path());
  for (std::size_t i = 0; i < documents.size(); ++i) {
    SCOPED_TRACE(documents[i].first.toStdString());
    const QString pdf = pdfs[qsizetype(i)];
    ASSERT_TRUE(QFileInfo::exists(pdf));
    ExpectPageNumbers(pdf);
    // The comparison on one page, as in the PDF: no row of its last table
    // alone on a second.
    if (pdf.contains("Variantenvergleich")) {
      EXPECT_EQ(PdfPages(pdf).size(), 1);
    }
    ExpectWholeWords(Program("pdftotext", {"-layout", pdf, "-"}), documents[i].second, pdf);
    ExpectRaisedMarks(documents[i].first);
    PagePictures({"-r", "50"}, pdf, QFileInfo(pdf).completeBaseName());
  }
}

// Elements whose layers allow no U-value (a λ of 0; an empty section of
// share 0 beside sound layers): the report names the reason for the U-value
// and again in place of the moisture and corner figures, and gives none of
// them, nor a verdict; the comparison gives the reason for Feuchteschutz.
TEST_P(ElementReports, AnElementWithoutAUValueGetsTheReasonInsteadOfFigures) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  const Element broken{"AW7", "wall",
                       {{"Kalkgipsputz", 15, 0.70, 10, 0, "15"}, {"Dämmung ohne Wert", 120, 0, 1, 0, "120"}}};
  Make(broken);
  Make(kElements[0]);
  const std::string reason = "λ ≤ 0 in Schicht 2 (Dämmung ohne Wert)";
  auto* report = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
  ASSERT_NE(report, nullptr);
  report->SetFilledHook([&] { ++filled; });
  page->ShowElement("AW7", 1);
  view->Document().SetElementVariant("AW1");
  view->Tabs()->SelectTab(2);
  Generate(*report, "Bauteilbericht");
  const QString shown = Flat(Eval(*report, "document.body.innerText"));
  const QString sentence = QString::fromUtf8("Für dieses Bauteil lässt sich kein U-Wert berechnen: ") +
                           QString::fromStdString(reason) + ".";
  EXPECT_GE(shown.count(sentence), 3) << shown.toStdString();
  for (const char* heading : {"Feuchteschutz", "Mindestwärmeschutz in der Ecke"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(heading))) << heading;
  for (const char* figure : {"Tauwassermenge", "Verdunstungsmenge", "Temperaturfaktor", "Es findet kein Tauwasser",
                             "kg/m²", "-inf", "NaN", "undefined"})
    EXPECT_FALSE(shown.contains(QString::fromUtf8(figure))) << figure << "\n" << shown.toStdString();
  Generate(*report, "Variantenvergleich");
  const QString compared = Flat(Eval(*report, "document.body.innerText"));
  EXPECT_TRUE(compared.contains(QString::fromUtf8("Feuchteschutz – (") + QString::fromStdString(reason) + ")"))
      << compared.toStdString();
  for (const char* figure : {"-inf", "NaN", "undefined"})
    EXPECT_FALSE(compared.contains(QString::fromUtf8(figure))) << figure;
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// A ceiling between heated storeys (ZD, both sides heated: Germany's
// "Geschossdecke", Austria's ceiling between units "Trenndecke") compared
// with a ceiling under an unheated attic (DE), either side the variant: the
// comparison gives the ZD side the Bauteilbericht's reason for its
// requirement and, in place of its condensate, evaporation, moisture verdict
// and corner factor, the dash and why; the DE side its figures and verdicts.
TEST_P(ElementReports, TheComparisonGivesAnElementWithBothSidesHeatedTheReasonInsteadOfVerdicts) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  const std::vector<Layer> ceiling{{"Stahlbeton", 180, 2.3, 80, 0, "180"}, {"EPS 035", 60, 0.035, 60, 0, "60"},
                                   {"Zementestrich", 50, 1.4, 15, 0, "50"}};
  const bool germany = std::string(GetParam()) == "GERMANY";
  Make({"DE1", "ceiling", ceiling, germany ? "Oberste Geschossdecke" : "Decke gegen unbeheizt"});
  Make({"ZD1", "ceiling", ceiling, germany ? "Geschossdecke" : "Trenndecke"});
  auto* report = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
  ASSERT_NE(report, nullptr);
  report->SetFilledHook([&] { ++filled; });
  const QString why = QString::fromUtf8("– (beide Seiten beheizt)");
  struct Case {
    const char* shown;
    const char* variant;
    int heatedColumn;  // the column of the ZD element: 1 the shown, 2 the variant
  };
  for (const Case& c : {Case{"DE1", "ZD1", 2}, Case{"ZD1", "DE1", 1}}) {
    SCOPED_TRACE(std::string(c.shown) + " against the variant " + c.variant);
    view->Tabs()->SelectTab(0);
    page->ShowElement(c.shown, 1);
    view->Document().SetElementVariant(c.variant);
    view->Tabs()->SelectTab(2);
    Generate(*report, "Variantenvergleich");
    // The comparison's rows, cell by cell.
    const QStringList rows = Eval(*report, "Array.prototype.map.call(document.querySelectorAll("
                                           "'table.comparison tbody tr'), function (r) { return Array.prototype"
                                           ".map.call(r.cells, function (c) { return c.innerText.trim(); })"
                                           ".join('|'); }).join('\\n')")
                                 .split('\n');
    std::map<QString, QStringList> cells;
    for (const QString& row : rows) {
      const QStringList parts = row.split('|');
      if (parts.size() == 4) cells[parts[0]] = parts;
    }
    ASSERT_EQ(cells.count("Anforderung"), 1u) << rows.join("\n").toStdString();
    const int judged = 3 - c.heatedColumn;
    // Germany's has no requirement; Austria's keeps its 0,90, which the
    // ceiling meets.
    if (germany)
      EXPECT_EQ(cells["Anforderung"][c.heatedColumn], QString::fromUtf8("Keine Anforderung: beide Seiten beheizt."));
    else
      EXPECT_EQ(cells["Anforderung"][c.heatedColumn], QString::fromUtf8("Die Anforderung ist erfüllt."));
    EXPECT_FALSE(cells["Anforderung"][judged].contains("Keine Anforderung")) << cells["Anforderung"][judged].toStdString();
    for (const char* label : {"Tauwassermenge", "Verdunstungsmenge", "Feuchteschutz", "Temperaturfaktor fRsi"}) {
      SCOPED_TRACE(label);
      ASSERT_EQ(cells.count(QString::fromUtf8(label)), 1u) << rows.join("\n").toStdString();
      const QStringList& row = cells[QString::fromUtf8(label)];
      EXPECT_EQ(row[c.heatedColumn], why);
      EXPECT_FALSE(row[judged].isEmpty() || row[judged].startsWith(QString::fromUtf8("–"))) << row[judged].toStdString();
      EXPECT_EQ(row[3], "");  // no difference against a withheld figure
    }
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// The corner check of the report under the conditions of DIN 4108-2,
// whatever the element's inside surface resistance and the drawing's
// climate: an old wall of R 0.40 (Rsi 0.13 / Rse 0.04 for its U-value, the
// standard climate -10 / 20 degC) has the plane factor 1 - 0.25 / (0.25 +
// 0.40 + 0.04) = 0.64 under the check's Rsi 0.25 (0.77 with its own 0.13),
// its corner less: the report names the conditions and gives the corner's
// surface temperature at -5 / 20 degC with its factor; the U-value keeps the
// element's Rsi.
TEST_P(ElementReports, TheCornerIsReportedUnderTheConditionsOfDin4108_2) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  const Element old{"AW8", "wall", {{"Vollziegel", 240, 0.6, 10, 0, "240"}}};
  Make(old);
  const QJsonObject report = ReportJson(old.code);
  EXPECT_NEAR(report.value("thermal").toObject().value("u").toDouble(), 1 / (0.13 + 0.24 / 0.6 + 0.04), 5e-4);  // 1.754
  const QJsonObject corner = report.value("corner").toObject();
  EXPECT_EQ(corner.value("rsi").toDouble(), 0.25);
  EXPECT_EQ(corner.value("insideTemperature").toDouble(), 20);
  EXPECT_EQ(corner.value("outsideTemperature").toDouble(), -5);
  const double f = corner.value("fRsi").toDouble(-1);
  EXPECT_GT(f, 0.3);
  EXPECT_LT(f, 1 - 0.25 / (0.25 + 0.24 / 0.6 + 0.04));
  // A failing factor as shown: rounded to two decimals like every figure,
  // so a reader gets it again from θsi ((θsi + 5) / 25).
  const double exact = (corner.value("temperature").toDouble() + 5) / 25;
  EXPECT_NEAR(f, exact, 0.005 + 1e-9);
  EXPECT_EQ(corner.value("fRsiText").toString(), QString::number(std::round(exact * 100) / 100, 'f', 2));
  EXPECT_TRUE(corner.value("verdict").toString().contains(QString::number(f, 'f', 2)))
      << corner.value("verdict").toString().toStdString();
  EXPECT_EQ(corner.value("state").toInt(), 2);
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// Screen and paper give one corner temperature: the temperature view of
// the main page (the drawing's corner figure is the control's corner
// temperature) and the report's θsi agree for an old solid wall (Rsi 0.13,
// the standard climate -10 / 20 °C), the insulated masonry and the timber
// frame, and the report's factor is that temperature's under -5 / 20 °C.
TEST_P(ElementReports, ScreenAndReportGiveOneCornerTemperature) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  const Element old{"AW8", "wall", {{"Vollziegel", 240, 0.6, 10, 0, "240"}}};
  for (const Element* e : {&old, &kElements[0], &kElements[1]}) {
    SCOPED_TRACE(e->code);
    Make(*e);
    page->ShowElement(e->code, 1);
    page->SetView(3);
    double screen = -999;
    ASSERT_TRUE(page->Host().Lamello());
    _DLamelloClient(page->Host().Lamello()).get_CornerTemperatureValue(&screen);
    page->SetView(1);
    const QJsonObject corner = ReportJson(e->code).value("corner").toObject();
    const double paper = corner.value("temperature").toDouble(-999);
    EXPECT_GT(screen, -5);
    EXPECT_NEAR(screen, paper, 1e-6);
    EXPECT_NEAR(corner.value("fRsi").toDouble(), (paper + 5) / 25, 0.01);
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// "Feuchteschutz" gives the Glaser check in every drawing kind, the corner
// check its own field: a wall with inside insulation and no retarder
// (condensate, a warm corner) and an old solid brick wall (its inside
// surface below the dew point under the Glaser check's Rsi 0.25: θsi 9.13
// °C against 9.26 °C; a cold corner). In the proportional, Glaser and
// temperature views the moisture field keeps the condensate (or that the
// surface condenses) and the colour of the Glaser verdict, and the corner
// field gives the report's factor and θsi in its verdict's colour.
TEST_P(ElementReports, MoistureAndCornerEachKeepTheirVerdictInEveryDrawingKind) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  const QColor good(144, 238, 144), orange(255, 165, 0);
  const struct {
    Element element;
    bool glaserMet, cornerMet;
  } cases[] = {
      {{"AW8", "wall",
        {{"Gipskartonplatte", 12.5, 0.25, 10, 0, "12.5"},
         {"Mineralwolle", 60, 0.048, 1, 0, "60"},
         {"Vollziegel 1800", 240, 0.81, 10, 0, "240"},
         {"Kalkzementputz", 20, 1.0, 35, 0, "20"}}},
       false, true},
      {{"AW9", "wall", {{"Vollziegel", 240, 0.6, 10, 0, "240"}}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element.code);
    Make(c.element);
    const QJsonObject report = ReportJson(c.element.code);
    const QJsonObject glaser = report.value("glaser").toObject(), corner = report.value("corner").toObject();
    const QString moisture =
        glaser.value("surface").toBool()
            ? QString::fromUtf8("Tauwasser an der Oberfläche")
            : QString::asprintf("%.3f", glaser.value("condensate").toDouble()) + QString::fromUtf8(" kg/m²");
    EXPECT_EQ(glaser.value("surface").toBool(), std::string(c.element.code) == "AW9");
    const QString cornerText = QString::fromUtf8("fRsi %1 (%2 °C)")
                                   .arg(corner.value("fRsi").toDouble(), 0, 'f', 2)
                                   .arg(corner.value("temperature").toDouble(), 0, 'f', 2);
    page->ShowElement(c.element.code, 1);
    for (short kind : {1, 2, 3}) {
      SCOPED_TRACE(kind);
      page->SetView(kind);
      const auto* field = page->findChild<CBlinkStatic*>("1012");
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->text(), moisture);
      if (c.glaserMet) {
        EXPECT_EQ(field->GetBkColor(), good);
      } else {
        EXPECT_NE(field->GetBkColor(), good);
        EXPECT_NE(field->GetBkColor(), QColor(236, 233, 216));  // a verdict, not the neutral field
      }
      const auto* cornerField = page->findChild<CBlinkStatic*>("1013");
      EXPECT_NE(cornerField, nullptr);
      if (!cornerField) continue;
      // The corner is read once the page's drawings are done.
      EXPECT_TRUE(testsupport::WaitFor([&] { return !cornerField->text().isEmpty(); }, 10000));
      EXPECT_EQ(cornerField->text(), cornerText);
      EXPECT_EQ(cornerField->GetBkColor(), c.cornerMet ? good : orange);
      EXPECT_TRUE(cornerField->toolTip().contains(
          QString::fromUtf8("DIN 4108-2: Rsi = 0.25 m²K/W, θi = 20 °C, θe = -5 °C, fRsi ≥ 0.70")));
    }
    page->SetView(1);
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// Every layer table shows the μ and sd the Glaser check used, as the
// Glaser diagram draws them: a brick wall insulated inside with EPS (μ
// 20 / 100) condenses on the EPS's outside face; up to that plane, the
// EPS included, a μ pair counts with its lower value (the lime plaster
// 5 / 20, the EPS 20), beyond it with its upper one (the render 15 / 35).
// The report prints the pair with the value used in bold and the note's
// rule, and sd = μ · d from the printed figures (0.075 m printed 0.08, rounded as it
// reads); the main page's layer table, the diagram control and the
// comparison's layer table give the same sd.
TEST_P(ElementReports, TheLayerTablePrintsTheSdTheGlaserCheckUsed) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  const Element wall{"AW8", "wall",
                     {{"Kalkputz", 15, 0.70, 5, 0, "15", 0, 20},
                      {"EPS", 40, 0.035, 20, 0, "40", 0, 100},
                      {"Vollziegel", 240, 0.81, 10, 0, "240"},
                      {"Kalkzementputz", 20, 1.0, 15, 0, "20", 0, 35}}};
  const double used[] = {5, 20, 10, 35};
  const char* const printedSd[] = {"0.08", "0.80", "2.40", "0.70"};
  const char* const listedSd[] = {"0,08", "0,80", "2,40", "0,70"};
  Make(wall);
  view->Document().SetElementActive(wall.code);
  auto* report = ReportPage();
  ASSERT_NE(report, nullptr);
  view->Tabs()->SelectTab(2);
  Generate(*report, "Bauteilbericht");
  const QJsonArray rows =
      QJsonDocument::fromJson(Eval(*report,
                                   "JSON.stringify(Array.from(document.querySelectorAll('table.layers tbody tr'))"
                                   ".map(r => Array.from(r.cells).map(c => c.innerText)))")
                                  .toUtf8())
          .array();
  ASSERT_EQ(rows.size(), 4);
  // The μ printed in bold in each row (the one a pair's check took).
  const QJsonArray bold =
      QJsonDocument::fromJson(Eval(*report,
                                   "JSON.stringify(Array.from(document.querySelectorAll('table.layers tbody tr'))"
                                   ".map(r => Array.from(r.cells[5].querySelectorAll('b')).map(b => b.innerText)"
                                   ".join('|')))")
                                  .toUtf8())
          .array();
  ASSERT_EQ(bold.size(), 4);
  for (int i = 0; i < 4; ++i) {
    const QJsonArray cells = rows[i].toArray();
    ASSERT_GE(cells.size(), 9);
    const Layer& l = wall.layers[static_cast<std::size_t>(i)];
    SCOPED_TRACE(l.material);
    const QString mue = cells[5].toString().simplified();
    if (l.mue2 > 0) {
      // The pair with the note's mark, the value used in bold.
      EXPECT_EQ(mue, QString::fromUtf8("%1 / %2").arg(l.mue).arg(l.mue2) + "1)") << mue.toStdString();
      EXPECT_EQ(bold[i].toString(), QString::number(used[i]));
    } else {
      EXPECT_EQ(mue, QString::number(l.mue));
      EXPECT_EQ(bold[i].toString(), "");
    }
    EXPECT_EQ(cells[7].toString().trimmed(), QString::fromUtf8(printedSd[i]));
  }
  const QString text = Flat(Eval(*report, "document.body.innerText"));
  EXPECT_TRUE(text.contains(QString::fromUtf8(
      "der kleinere für jede Schicht auf der warmen Seite der ersten Tauwasserebene, auch für die Schicht, an deren "
      "Außenseite sie liegt; der größere für jede Schicht von dieser Ebene nach außen")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QString::fromUtf8("Dachoberfläche"))) << "a wall has no roof surface";

  // The main page's layer table and its Glaser diagram.
  view->Document().SetModifiedFlag(false);
  view->Tabs()->SelectTab(0);
  page->ShowElement(wall.code, 1);
  page->SetView(2);
  const std::vector<merulin::ILayerPage*> pages = merulin::PagesOf(*page->LayerTabs());
  ASSERT_EQ(pages.size(), 1u);
  auto* diagram = page->findChild<hmqt::ControlHost*>("103");
  ASSERT_TRUE(diagram && diagram->dispatch());
  for (int i = 0; i < 4; ++i) {
    const Layer& l = wall.layers[static_cast<std::size_t>(i)];
    SCOPED_TRACE(l.material);
    const double sd = used[i] * l.mm / 1000;
    EXPECT_NEAR(pages[0]->GetCell(i, 8).toDouble(), sd, 1e-9);
    double drawn = 0;
    _DLamelloClient(diagram->dispatch()).get_Sd(static_cast<SHORT>(i + 1), &drawn);
    EXPECT_NEAR(drawn, sd, 1e-9);
    // Showing the sd the check used leaves the stored μ pair on the page.
    EXPECT_EQ(pages[0]->GetCell(i, CWallstructureLayerDlg::kMue1).toDouble(), l.mue);
    EXPECT_EQ(pages[0]->GetCell(i, CWallstructureLayerDlg::kMue2).toDouble(), l.mue2 > 0 ? l.mue2 : l.mue);
  }
  // Looking at the element changed nothing.
  EXPECT_FALSE(view->Document().IsModified());

  // The comparison's layer table.
  view->Tabs()->SelectTab(1);
  QApplication::processEvents();
  auto* compare = dynamic_cast<merulin::CVokFormCompareDlg*>(view->PageWidget(1));
  ASSERT_NE(compare, nullptr);
  const auto listed = merulin::test::ListRowsShown(compare->Control<hmqt::ControlHost>(1057));
  ASSERT_EQ(listed.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(listed[i].count(guikit::LoadString(61457)), 1u);
    EXPECT_EQ(listed[i].at(guikit::LoadString(61457)).toStdString(), listedSd[i]) << i;
  }
  view->Tabs()->SelectTab(0);
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// A flat roof without a vapour barrier (concrete, EPS 30 / 70 under a
// bitumen sheet): its condensate evaporates in the evaporation period only
// with the roof's surface at 20 °C, as DIN 4108-3:2001-07 has it for roofs
// that close rooms off against the outside air, and the report says so
// under the climate. The same layers under a ceiling beneath an attic, or
// with a barrier under the EPS, keep their own judgement.
TEST_P(ElementReports, AFlatRoofEvaporatesWithItsSurfaceAt20Degrees) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  const bool austria = std::string(GetParam()) == "AUSTRIA";
  const std::vector<Layer> open = {{"Kalkputz", 15, 0.70, 10, 0, "15"},
                                   {"Beton", 200, 2.3, 80, 0, "200", 0, 130},
                                   {"EPS", 140, 0.035, 30, 0, "140", 0, 70},
                                   {"Bitumenbahn", 5, 0.17, 15000, 0, "5"}};
  std::vector<Layer> barrier = open;
  barrier.insert(barrier.begin() + 2, {"Dampfsperre", 4, 0.17, 50000, 0, "4"});
  const struct {
    Element element;
    bool roof, evaporates;
  } cases[] = {
      {{"DA1", "roof", open, austria ? "Dach" : "Flachdach"}, true, true},
      {{"DA2", "roof", barrier, austria ? "Dach" : "Flachdach"}, true, true},
      {{"DE1", austria ? "roof" : "ceiling", open, austria ? "Decke gegen Dachraum" : "Oberste Geschossdecke"},
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element.code);
    Make(c.element);
    const QJsonObject report = ReportJson(c.element.code);
    const QJsonObject glaser = report.value("glaser").toObject();
    const double condensate = glaser.value("condensate").toDouble();
    ASSERT_GT(condensate, 0);
    EXPECT_EQ(glaser.value("evaporation").toDouble() > condensate, c.evaporates)
        << condensate << " " << glaser.value("evaporation").toDouble();
    EXPECT_EQ(glaser.value("state").toInt(), c.evaporates ? 2 : 3);
    EXPECT_EQ(report.value("climate").toObject().contains("roofNote"), c.roof);
    // The main page judges the element on a control of its own (every
    // section) and draws it on another: both take the roof rule, so the
    // field's verdict and the diagram's evaporation are the report's.
    const Seen seen = Look(*page, c.element);
    EXPECT_EQ(seen.condensate, QString::asprintf("%.3f", condensate));
    EXPECT_EQ(seen.evaporation, QString::asprintf("%.3f", glaser.value("evaporation").toDouble()));
    page->SetView(2);
    EXPECT_EQ(page->Control<CBlinkStatic>(1012)->GetBkColor(),
              merulin::MoistureColour(glaser.value("state").toInt(), QColor()));
  }
  view->Document().SetElementActive("DA1");
  auto* report = ReportPage();
  ASSERT_NE(report, nullptr);
  view->Tabs()->SelectTab(2);
  Generate(*report, "Bauteilbericht");
  const QString text = Flat(Eval(*report, "document.body.innerText"));
  EXPECT_TRUE(text.contains(QString::fromUtf8(
      "in der Verdunstungsperiode gilt nach DIN 4108-3:2001-07 eine Temperatur der Dachoberfläche von 20 °C")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Der Tauwasserausfall ist unbedenklich"))) << text.toStdString();
  view->Tabs()->SelectTab(0);
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// The element reports of the shipped structures whose layer tables are
// the hardest to lay out (the longest names, groups and μ values of the
// country's catalogue, a still air layer, the two-section roofs with a
// vapour retarder), exported as PDF, ODT and DOCX; the word-processor
// documents laid out by the word processor itself keep every word, figure
// (with its footnote mark) and μ pair of the same report's PDF export whole
// on one line. In two cases, the walls and the rest, which run side by
// side.
TEST_P(ElementReports, ShippedWallsStayWholeInTheWordProcessor) { ExpectShippedReportsWhole(true); }
TEST_P(ElementReports, ShippedRoofsAndCeilingsStayWholeInTheWordProcessor) { ExpectShippedReportsWhole(false); }

// The comparison of the two shipped structures whose layer tables run
// longest (a two-section roof with a vapour retarder against the longest
// other two-section structure) runs past its first page. In the PDF export,
// the printed PDF and the ODT and DOCX exports as the word processor lays
// them out, each page with layer rows has the table's heading row above
// them and no page ends with a heading or a heading row; the word
// processor keeps every piece of the PDF export whole.
TEST_P(ElementReports, ComparisonPastAPageHasHeadedPages) {
  const QString country = GetParam();
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  merulin::CVokReportPage* report = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowLongestComparison(*page, report));
  Generate(*report, "Variantenvergleich");
  const Exported comparison{QString::fromStdString(folder) + "Variantenvergleich-" + country, Headings(*report),
                            Heads(*report)};
  for (const char* ext : {".pdf", ".odt", ".docx"}) ExportTo(*report, comparison.stem + ext);
  printTo = comparison.stem + "-printed.pdf";
  report->Report().OnFilePrint();
  EXPECT_EQ(messages, std::vector<std::string>());
  app.ExitInstance();
  ExpectNoHeadingAtAFoot(printTo, comparison.headings, comparison.heads);
  const QStringList laid = ExpectWholeInTheWordProcessor({comparison});
  for (const QString& pdf : QStringList{comparison.stem + ".pdf", printTo} + laid) ExpectHeadedPages(pdf);
}

// "Druckvorschau" shows the pages "Drucken" prints: the element report of a
// shipped two-section roof (portrait, with its diagrams) and its comparison
// with the longest other structure (landscape, past a page), each
// previewed and printed from the preview into a file, against the same
// report printed into a PDF file.
TEST_P(ElementReports, PreviewShowsThePrintedPages) {
  const QString country = GetParam();
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  merulin::CVokReportPage* report = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowLongestComparison(*page, report));
  std::vector<std::pair<QString, int>> previews;  // the stem of each report, the pages its preview counted
  for (const char* name : {"Bauteilbericht", "Variantenvergleich"}) {
    Generate(*report, name);
    const QString stem = QString::fromStdString(folder) + name + "-" + country;
    printTo = stem + "-printed.pdf";
    report->Report().OnFilePrint();
    previews.emplace_back(stem, PreviewPrintedTo(*report, stem + "-preview.pdf"));
  }
  EXPECT_EQ(messages, std::vector<std::string>());
  app.ExitInstance();
  for (const auto& [stem, pages] : previews) {
    ExpectPreviewShowsPrint(stem + "-preview.pdf", stem + "-printed.pdf", pages);
    PagePictures({"-r", "60"}, stem + "-preview.pdf", QFileInfo(stem).fileName() + "-preview");
  }
}

// The header names the catalogue's building type as "Katalogdaten" has
// it, for each of the four, never the building's own name; and its client
// block the client's company, where one is entered, and the name as
// written ("Vorname Nachname"; a name without a last name as it stands),
// each once, then the address; never the address book's list form
// "Nachname, Vorname".
TEST_P(ElementReports, TheHeaderNamesTheBuildingTypeAndTheClientAsWritten) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  Make(kElements[0]);
  merulin::CVokReportPage* report = ReportPage();
  ASSERT_NE(report, nullptr);
  page->ShowElement("AW1", 1);
  view->Tabs()->SelectTab(2);
  const struct {
    const char* code;
    const char* shown;
  } types[] = {{"FGT82", "unsaniertes Gebäude"},
               {"FGT75", "teilsaniertes Gebäude"},
               {"FGT66", "saniertes Gebäude"},
               {"FGT0", "Neubau"}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.code);
    ASSERT_NO_FATAL_FAILURE(SetBuildingType(t.code));
    Generate(*report, "Bauteilbericht");
    const QString pdf = QString::fromStdString(folder) + "Gebaeudetyp-" + t.code + ".pdf";
    ASSERT_TRUE(report->Report().SaveAsPdf(pdf));
    const QString project = ColumnUnder(pdf, "Projekt", "Auftraggeber");
    EXPECT_TRUE(project.endsWith(QString::fromUtf8("Gebäudetyp: %1").arg(QString::fromUtf8(t.shown))))
        << project.toStdString();
    EXPECT_FALSE(Flat(Program("pdftotext", {pdf, "-"})).contains("IST-Zustand"));
  }
  // A company with its contact person, a person, a company alone (the
  // address book's entry named as the company), and a name with a comma
  // but no last name stored (not a person's "Nachname, Vorname").
  const struct {
    const char* name;
    const char* last;
    const char* company;
    const char* block;
  } cases[] = {{"Lind-Muster, Hanna", "Lind-Muster", "Bau & Plan GmbH",
                "Bau & Plan GmbH Hanna Lind-Muster Lindenweg 3 12345 Musterstadt"},
               {"Lind-Muster, Hanna", "Lind-Muster", "", "Hanna Lind-Muster Lindenweg 3 12345 Musterstadt"},
               {"Wohnbau Süd eG", "", "Wohnbau Süd eG", "Wohnbau Süd eG Lindenweg 3 12345 Musterstadt"},
               {"Bauamt Ulm, Abteilung Hochbau", "", "",
                "Bauamt Ulm, Abteilung Hochbau Lindenweg 3 12345 Musterstadt"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.company);
    ASSERT_NO_FATAL_FAILURE(SetClient(c.name, {{"LASTNAME", c.last}, {"COMPANY", c.company},
                                               {"STREET", "Lindenweg 3"}, {"POSTALCODE", "12345"},
                                               {"CITY", "Musterstadt"}}));
    Generate(*report, "Bauteilbericht");
    const QString pdf = QString::fromStdString(folder) + "Auftraggeber-" + QString::number(++n) + ".pdf";
    ASSERT_TRUE(report->Report().SaveAsPdf(pdf));
    EXPECT_EQ(ColumnUnder(pdf, "Auftraggeber", "Bearbeiter").toStdString(), c.block);
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// Every page of an element report of three pages, exported as PDF,
// printed into a PDF file, and as the word processor lays out its ODT and
// DOCX exports, names the report, the element and the date in the line of
// its number. The plant block gives the usage chosen on the page (not the
// element's own) beside its factor, with the country's texts; the
// requirement block names its basis, which follows the catalogue's
// building type (Bestand nach ZoDI, Neubau nach DIN 4108-2; in Austria
// OIB-Richtlinie 6 for both); the header names the building type.
TEST_P(ElementReports, EveryPageNamesTheElementAndTheDateAndThePlantItsUsage) {
  const QString country = GetParam();
  const bool germany = country == "GERMANY";
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  Make(kElements[1]);
  merulin::CVokReportPage* report = ReportPage();
  ASSERT_NE(report, nullptr);
  page->ShowElement("AW2", 1);
  view->Tabs()->SelectTab(2);
  // The country's last usage, not the wall's own first one.
  const auto rows = merulin::report::UsageRows(country.toStdString());
  ASSERT_GE(rows.size(), 4u);
  auto* usages = report->findChild<CZelComboBox*>("1064");
  ASSERT_NE(usages, nullptr);
  ASSERT_TRUE(usages->SelectKey(rows.back().second));
  const QString usage = Flat(rows.back().first);
  const QString fx = QString::number(merulin::report::UsageFactor(rows.back().second, 0), 'f', 2);
  const QString lead = QString::fromUtf8("Bauteilbericht AW2 · ") + QDate::currentDate().toString("d.M.yyyy");
  const QString stem = QString::fromStdString(folder) + "AW2-" + country;
  const struct {
    const char* code;
    const char* basis;
  } bases[] = {{"FGT82", germany ? "Bestand nach ZoDI" : "OIB-Richtlinie 6"},
               {"FGT0", germany ? "Neubau nach DIN 4108-2" : "OIB-Richtlinie 6"}};
  for (const auto& b : bases) {
    SCOPED_TRACE(b.code);
    ASSERT_NO_FATAL_FAILURE(SetBuildingType(b.code));
    Generate(*report, "Bauteilbericht");
    const QString pdf = stem + "-" + b.code + ".pdf";
    ASSERT_TRUE(report->Report().SaveAsPdf(pdf));
    EXPECT_TRUE(Flat(Program("pdftotext", {"-layout", pdf, "-"})).contains(QString::fromUtf8("Grundlage: ") + b.basis));
  }
  // The last, a Neubau, in every form.
  for (const char* ext : {".pdf", ".odt", ".docx"}) ExportTo(*report, stem + ext);
  printTo = stem + "-printed.pdf";
  report->Report().OnFilePrint();
  EXPECT_EQ(messages, std::vector<std::string>());
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
  QTemporaryDir laid;
  ASSERT_TRUE(laid.isValid());
  for (const QString& pdf :
       QStringList{stem + ".pdf", printTo} + WordProcessorPdfs({stem + ".odt", stem + ".docx"}, laid.path())) {
    SCOPED_TRACE(pdf.toStdString());
    EXPECT_GE(PdfPages(pdf).size(), 2);
    ExpectPagesNamed(pdf, lead);
    const QString text = Flat(Program("pdftotext", {"-layout", pdf, "-"}));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Verwendung ") + usage + " Temperatur-Korrekturfaktor Fx " + fx))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Grundlage: ") + bases[1].basis)) << text.toStdString();
    const QString project = ColumnUnder(pdf, "Projekt", "Auftraggeber");
    EXPECT_TRUE(project.endsWith(QString::fromUtf8("Gebäudetyp: Neubau"))) << project.toStdString();
    PagePictures({"-r", "50"}, pdf, "paper-" + QFileInfo(pdf).completeBaseName());
  }
}

// The comparison of two external walls without a U-value gives each side
// the dash and its reason in the "Anforderung" row, as in every other
// row, in the PDF and as the word processor lays out the ODT and DOCX
// exports. Each difference is that of the figures as printed: the page's
// rows worked out for figures that round apart, and every row of the
// comparison of the country's shipped structures whose tables run longest.
TEST_P(ElementReports, TheComparisonGivesReasonsAndTheDifferencesOfThePrintedFigures) {
  const QString country = GetParam();
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  Make({"AW7", "wall", {{"Kalkgipsputz", 15, 0.70, 10, 0, "15"}, {"Dämmung ohne Wert", 120, 0, 1, 0, "120"}}});
  Make({"AW9", "wall", {{"Ziegel ohne Wert", 240, 0, 10, 0, "240"}, {"Kalkzementputz", 10, 1.0, 35, 0, "10"}}});
  const std::string why7 = NoU("AW7"), why9 = NoU("AW9");
  ASSERT_FALSE(why7.empty());
  ASSERT_FALSE(why9.empty());
  merulin::CVokReportPage* report = ReportPage();
  ASSERT_NE(report, nullptr);
  page->ShowElement("AW7", 1);
  view->Document().SetElementVariant("AW9");
  view->Tabs()->SelectTab(2);
  Generate(*report, "Variantenvergleich");
  const QString stem = QString::fromStdString(folder) + "Ohne-U-" + country;
  for (const char* ext : {".pdf", ".odt", ".docx"}) ExportTo(*report, stem + ext);

  // Figures that round apart: the difference is that of the rounded ones.
  const struct {
    double a, b;
    int decimals;
    const char* row;
  } cases[] = {{0.534, 0.896, 2, "x|0.53 u|0.90 u|+0.37 u"},
               {0.906, 0.874, 2, "x|0.91 u|0.87 u|-0.04 u"},
               {0.2174, 0.2186, 3, "x|0.217 u|0.219 u|+0.002 u"},
               {0.2174, 0.2166, 3, "x|0.217 u|0.217 u|0.000 u"}};
  for (const auto& c : cases)
    EXPECT_EQ(Eval(*report, QString("(function () { var t = document.createElement('table');"
                                    " t.innerHTML = CompareRow('x', %1, %2, %3, 'u');"
                                    " return Array.prototype.map.call(t.rows[0].cells, function (c) {"
                                    " return c.textContent; }).join('|'); })()")
                                .arg(c.a)
                                .arg(c.b)
                                .arg(c.decimals))
                  .toStdString(),
              c.row);

  view->Tabs()->SelectTab(0);
  ASSERT_NO_FATAL_FAILURE(ShowLongestComparison(*page, report));
  Generate(*report, "Variantenvergleich");
  const QString shipped = QString::fromStdString(folder) + "Variantenvergleich-" + country + ".pdf";
  ExportTo(*report, shipped);
  EXPECT_EQ(messages, std::vector<std::string>());
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
  EXPECT_GE(ExpectDifferencesOfPrintedFigures(shipped), 4);

  QTemporaryDir laid;
  ASSERT_TRUE(laid.isValid());
  const QString requirement =
      QString::fromUtf8("Anforderung – (%1) – (%2)").arg(QString::fromStdString(why7), QString::fromStdString(why9));
  for (const QString& pdf : QStringList{stem + ".pdf"} + WordProcessorPdfs({stem + ".odt", stem + ".docx"}, laid.path())) {
    SCOPED_TRACE(pdf.toStdString());
    const QString text = Flat(Program("pdftotext", {"-layout", pdf, "-"}));
    EXPECT_TRUE(text.contains(requirement)) << requirement.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("nennt die Regel keine Anforderung"))) << text.toStdString();
    PagePictures({"-r", "50"}, pdf, "paper-" + QFileInfo(pdf).completeBaseName());
  }
}

// The printed "Variantenvergleich" gives the temperature factor as the
// element report does (a failing 0.6992 reads 0.699, not 0.70, and the
// difference takes three decimals then), and names the section that
// decides the moisture and the corner figures of an element with more than
// one: the shipped timber-frame wall against the attic ceiling.
TEST_P(ElementReports, ThePrintedComparisonGivesTheFactorAsTheReportAndNamesTheSections) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  std::string wall, ceiling;
  for (const ShippedStructure& s : Shipped()) {
    if (s.name == QString::fromUtf8("Holzrahmenwand 16 cm, Holzfaser 6 cm")) {
      ASSERT_NO_FATAL_FAILURE(MakeShipped(*page, s, wall));
    }
    if (s.name == QString::fromUtf8("Holzbalkendecke gegen Dachraum, Mineralwolle 20 cm")) {
      ASSERT_NO_FATAL_FAILURE(MakeShipped(*page, s, ceiling, JudgedCeilingUsage()));
    }
  }
  ASSERT_FALSE(wall.empty() || ceiling.empty());
  const QJsonObject a = ReportJson(wall.c_str()), b = ReportJson(ceiling.c_str());
  merulin::CVokReportPage* report = ReportPage();
  ASSERT_NE(report, nullptr);
  page->ShowElement(wall, 1);
  view->Document().SetElementVariant(ceiling);
  view->Tabs()->SelectTab(2);
  Generate(*report, "Variantenvergleich");
  const QJsonArray rows =
      QJsonDocument::fromJson(Eval(*report,
                                   "JSON.stringify(Array.from(document.querySelectorAll('table.comparison tbody tr'))"
                                   ".map(r => Array.from(r.cells).map(c => c.textContent)))")
                                  .toUtf8())
          .array();
  std::map<QString, QJsonArray> byLabel;
  for (const QJsonValue& r : rows) byLabel[r.toArray()[0].toString()] = r.toArray();
  const auto named = [](const QJsonObject& report, const char* part) {
    return QString::fromUtf8(" – ") + report.value(part).toObject().value("section").toString();
  };
  const QJsonArray factor = byLabel[QString::fromUtf8("Temperaturfaktor fRsi")];
  ASSERT_EQ(factor.size(), 4);
  EXPECT_EQ(factor[1].toString(), a.value("corner").toObject().value("fRsiText").toString() + named(a, "corner"));
  EXPECT_EQ(factor[2].toString(), b.value("corner").toObject().value("fRsiText").toString() + named(b, "corner"));
  EXPECT_TRUE(factor[1].toString().endsWith(QString::fromUtf8("Ständer")));
  EXPECT_TRUE(factor[2].toString().endsWith(QString::fromUtf8("Balken")));
  for (const char* label : {"Tauwassermenge", "Verdunstungsmenge", "Feuchteschutz"}) {
    SCOPED_TRACE(label);
    const QJsonArray row = byLabel[QString::fromUtf8(label)];
    ASSERT_EQ(row.size(), 4);
    EXPECT_TRUE(row[1].toString().endsWith(named(a, "glaser"))) << row[1].toString().toStdString();
    EXPECT_TRUE(row[2].toString().endsWith(named(b, "glaser"))) << row[2].toString().toStdString();
  }
  // A failing factor that reads as the limit with two decimals.
  EXPECT_EQ(Eval(*report, "(function () { var t = document.createElement('table');"
                          " t.innerHTML = FactorRow({corner: {fRsi: 0.699, fRsiText: '0.699', section: 'Ständer'}},"
                          " {corner: {fRsi: 0.75, fRsiText: '0.75'}});"
                          " return Array.prototype.map.call(t.rows[0].cells, function (c) {"
                          " return c.textContent; }).join('|'); })()"),
            QString::fromUtf8("Temperaturfaktor fRsi|0.699 – Ständer|0.75|+0.051"));
  view->Tabs()->SelectTab(0);
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// The element report of the shipped timber-frame wall prints θsi and fRsi
// of each section and the condensate of each, and names the least
// favourable section whose verdict it gives; below the climate it says
// which climate it used: the element's stored one, the standard climate or
// one that differs from it.
TEST_P(ElementReports, TheReportJudgesEverySectionAndNamesItsClimate) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  const ShippedStructure* frame = nullptr;
  for (const ShippedStructure& s : Shipped())
    if (s.name == QString::fromUtf8("Holzrahmenwand 16 cm, Holzfaser 6 cm")) frame = &s;
  ASSERT_NE(frame, nullptr);
  std::string code;
  ASSERT_NO_FATAL_FAILURE(MakeShipped(*page, *frame, code));
  const QJsonObject json = ReportJson(code.c_str());
  const QJsonObject corner = json.value("corner").toObject();
  ASSERT_EQ(corner.value("sections").toArray().size(), 2);
  // The moisture verdict the report prints is the one the main page's
  // field and "..." read, under the method's surface resistances.
  const QJsonObject glaser = json.value("glaser").toObject();
  ASSERT_NE(page->Verdicts().Moisture(), nullptr);
  EXPECT_EQ(glaser.value("verdict").toString().toStdString(), page->Verdicts().Moisture()->moistureText);
  EXPECT_EQ(glaser.value("state").toInt(), page->Verdicts().Moisture()->moistureState);
  EXPECT_DOUBLE_EQ(glaser.value("condensate").toDouble(), page->Verdicts().Moisture()->condensate);
  EXPECT_EQ(json.value("climate").toObject().value("rsi").toDouble(), 0.25);
  EXPECT_EQ(json.value("climate").toObject().value("rse").toDouble(), 0.04);
  view->Document().SetElementActive(code);
  auto* report = ReportPage();
  ASSERT_NE(report, nullptr);
  view->Tabs()->SelectTab(2);
  const auto rows = [&](const char* table) {
    return QJsonDocument::fromJson(Eval(*report, QString("JSON.stringify(Array.from(document.querySelectorAll('table#%1 "
                                                         "tbody tr')).map(r => Array.from(r.cells).map(c => c.innerText)))")
                                                     .arg(table))
                                       .toUtf8())
        .array();
  };
  Generate(*report, "Bauteilbericht");
  const QJsonArray cornerRows = rows("corner-sections");
  ASSERT_EQ(cornerRows.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const QJsonObject section = corner.value("sections").toArray()[i].toObject();
    const QJsonArray cells = cornerRows[i].toArray();
    EXPECT_TRUE(cells[0].toString().startsWith(section.value("name").toString())) << cells[0].toString().toStdString();
    EXPECT_EQ(cells[1].toString(), QString::number(section.value("temperature").toDouble(), 'f', 2));
    EXPECT_EQ(cells[2].toString(), QString::number(section.value("fRsi").toDouble(), 'f', 2));
  }
  EXPECT_EQ(Eval(*report, "document.getElementById('corner-section').innerText"),
            QString::fromUtf8("Ungünstigster Bereich: „%1“").arg(corner.value("section").toString()));
  EXPECT_EQ(rows("glaser-sections").size(), 2);
  EXPECT_EQ(Eval(*report, "document.getElementById('glaser-climate').innerText"),
            QString::fromUtf8("Berechnet mit den beim Bauteil gespeicherten Randbedingungen: Normklima nach DIN "
                              "4108-3:2001."));
  // The surface resistances with the climate, the method with its edition.
  EXPECT_EQ(Eval(*report, "document.getElementById('glaser-surfaces').innerText"),
            QString::fromUtf8("Wärmeübergangswiderstände der Tauperiode nach DIN 4108-3:2001: Rsi = 0.25 m²K/W, "
                              "Rse = 0.04 m²K/W (der U-Wert rechnet mit den Werten des Bauteils)."));
  // A climate of its own, stored with the element.
  com::ComPtr<IDispatch> element;
  element.Attach(view->Document().GetElementPtr(code));
  disp::Put(element.get(), "DiffusionSettings",
            com::Variant("20.00,-15.00,65.00,80.00,1440,12.00,12.00,70.00,70.00,2160"));
  Generate(*report, "Bauteilbericht");
  EXPECT_EQ(Eval(*report, "document.getElementById('glaser-climate').innerText"),
            QString::fromUtf8("Berechnet mit den beim Bauteil gespeicherten Randbedingungen: vom Normklima nach DIN "
                              "4108-3:2001 abweichend."));
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// Each of the report's pictures shows the section whose verdict stands
// beside it, and its caption names that section: the shipped timber-frame
// wall's corner is decided by its studs ("Ständer", θsi 15.61 °C), its
// moisture by the bay; the attic ceiling's corner by its beams ("Balken").
// The temperature picture is the one the wall diagram control draws of
// that section alone.
TEST_P(ElementReports, EachPictureShowsTheSectionOfItsVerdict) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  const struct {
    const char* structure;
    const char* cornerSection;
    double cornerTemperature;  // 0: not checked here
    std::string usage;
  } cases[] = {{"Holzrahmenwand 16 cm, Holzfaser 6 cm", "Ständer", 15.61, ""},
               {"Holzbalkendecke gegen Dachraum, Mineralwolle 20 cm", "Balken", 0, JudgedCeilingUsage()}};
  auto* report = ReportPage();
  ASSERT_NE(report, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.structure);
    const ShippedStructure* shipped = nullptr;
    for (const ShippedStructure& s : Shipped())
      if (s.name == QString::fromUtf8(c.structure)) shipped = &s;
    ASSERT_NE(shipped, nullptr);
    std::string code;
    ASSERT_NO_FATAL_FAILURE(MakeShipped(*page, *shipped, code, c.usage));
    com::ComPtr<IDispatch> element;
    element.Attach(view->Document().GetElementPtr(code));
    const std::string pictures = folder + "pictures-" + code;
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(merulin::ElementReportJson(
                                                         view->Document(), element.get(), {GetParam(), pictures})))
                                 .object();
    const QJsonObject corner = json.value("corner").toObject();
    const QJsonObject glaser = json.value("glaser").toObject();
    const QJsonObject drawn = json.value("pictures").toObject();
    EXPECT_EQ(corner.value("section").toString(), QString::fromUtf8(c.cornerSection));
    if (c.cornerTemperature > 0) {
      EXPECT_NEAR(corner.value("temperature").toDouble(), c.cornerTemperature, 0.005);
    }
    EXPECT_EQ(drawn.value("temperatureSection").toString(), QString::fromUtf8(c.cornerSection));
    EXPECT_EQ(drawn.value("glaserSection").toString(), glaser.value("section").toString());
    EXPECT_EQ(drawn.value("proportionalSection").toString(), glaser.value("section").toString());

    // The corner section drawn alone, as the report's control is given it.
    page->ShowElement(code, 1);
    const std::vector<merulin::JudgedSection> sections = merulin::SectionsOfPages(merulin::PagesOf(*page->LayerTabs()));
    ASSERT_EQ(sections.size(), 2u);
    const auto set = disp::GetObject(element.get(), "MaterialLayerSet");
    const merulin::Usage* usage = merulin::ConfigurationUsage(element.get(), GetParam());
    const auto real = [](const com::Variant& v) {
      com::Variant r;
      return SUCCEEDED(r.ChangeType(VT_R8, &v)) ? r.dblVal : 0.0;
    };
    const merulin::JudgeInput input{real(disp::Get(set.get(), "InternalThermalResistance")),
                                    real(disp::Get(set.get(), "ExternalThermalResistance")), usage,
                                    disp::Text(disp::Get(element.get(), "DiffusionSettings")),
                                    merulin::RoofAgainstOutsideAir(usage, shipped->kind.toStdString())};
    const auto drawnAlone = [&](std::size_t section) {
      hmqt::ControlHost host;
      host.resize(760, 460);
      EXPECT_TRUE(SUCCEEDED(host.Create(merulin::kLamelloClsid)) && host.dispatch());
      merulin::PutSection(host.dispatch(), sections[section], input, true);
      merulin::PutDrawFlags(host.dispatch(), 3, usage);
      const QString bmp = QString::fromStdString(pictures) + "/alone.bmp";
      BOOL saved = FALSE;
      _DLamelloClient(host.dispatch()).SaveToBitmap(com::Bstr(bmp.toStdString()).get(), &saved);
      EXPECT_TRUE(saved);
      return QImage(bmp).convertToFormat(QImage::Format_RGB32);
    };
    const std::size_t cornerAt = sections[0].name == c.cornerSection ? 0 : 1;
    const QImage picture = QImage(drawn.value("temperature").toString()).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture == drawnAlone(cornerAt)) << "the temperature picture is not the corner section's";
    EXPECT_FALSE(picture == drawnAlone(1 - cornerAt));

    // The printed captions name each picture's section.
    view->Document().SetElementActive(code);
    view->Tabs()->SelectTab(2);
    Generate(*report, "Bauteilbericht");
    const QStringList captions =
        Eval(*report, "Array.from(document.querySelectorAll('div.picture h3')).map(h => h.innerText).join('\\n')")
            .split('\n');
    const QString bay = glaser.value("section").toString();
    EXPECT_EQ(captions, (QStringList{QString::fromUtf8("Proportionalansicht – Bereich „%1“").arg(bay),
                                     QString::fromUtf8("Glaser-Diagramm – Bereich „%1“").arg(bay),
                                     QString::fromUtf8("Temperaturverlauf – Bereich „%1“").arg(c.cornerSection)}));
    view->Tabs()->SelectTab(0);
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// Every section's layer table prints the μ and sd its own Glaser check
// used, not only the section that decides the moisture verdict: the bay of
// this wall (calcium-silicate ETICS) condenses on the EPS/render face and
// takes the render's upper μ 35, while the anchored section (inside
// insulation, more condensate) decides the verdict. The plane amounts add
// up to the printed total.
TEST_P(ElementReports, EverySectionPrintsTheMueAndSdOfItsOwnCheck) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  const Element wall{"AW9", "wall",
                     {{"Kalksandstein", 175, 0.99, 5, 0, "175", 0, 25},
                      {"EPS", 140, 0.035, 20, 0, "140", 0, 100},
                      {"Kalkzementputz", 10, 1.0, 15, 0, "10", 0, 35}}};
  const std::vector<Layer> anchored = {{"Gipskartonplatte", 12.5, 0.25, 10, 0, "12.5"},
                                       {"EPS", 40, 0.035, 20, 0, "40", 0, 100},
                                       {"Vollziegel", 240, 0.81, 10, 0, "240"},
                                       {"Kalkzementputz", 20, 1.0, 15, 0, "20", 0, 35}};
  Make(wall);
  {
    com::ComPtr<IDispatch> element;
    element.Attach(view->Document().GetElementPtr(wall.code));
    const auto set = disp::GetObject(element.get(), "MaterialLayerSet");
    disp::Put(set.get(), "LayerName", com::Variant("Gefach"));
    const auto sub = disp::GetObject(set.get(), "NewMaterialSublayer", {com::Variant("Anker")});
    disp::Put(sub.get(), "SublayerPart", com::Variant(0.1));
    for (const Layer& l : anchored) {
      const auto layer = disp::GetObject(sub.get(), "NewMaterialLayer", {com::Variant(l.material)});
      disp::Put(layer.get(), "Thickness", com::Variant(l.mm / 1000.0));
      const auto material = disp::GetObject(layer.get(), "Material");
      disp::Put(material.get(), "Name", com::Variant(l.material));
      disp::Put(material.get(), "ThermalConductivityCoefficient", com::Variant(l.lambda));
      disp::Put(material.get(), "LowerMoistureResistenceValue", com::Variant(l.mue));
      disp::Put(material.get(), "UpperMoistureResistenceValue", com::Variant(l.mue2 > 0 ? l.mue2 : l.mue));
      disp::Put(material.get(), "MassDensity", com::Variant(500.0));
    }
  }
  view->Document().SetElementActive(wall.code);
  auto* report = ReportPage();
  ASSERT_NE(report, nullptr);
  view->Tabs()->SelectTab(2);
  Generate(*report, "Bauteilbericht");
  EXPECT_EQ(Eval(*report, "document.getElementById('glaser-section').innerText"),
            QString::fromUtf8("Ungünstigster Bereich: „Anker“"));
  const QJsonArray rows =
      QJsonDocument::fromJson(Eval(*report,
                                   "JSON.stringify(Array.from(document.querySelectorAll('table.layers tbody tr'))"
                                   ".filter(r => r.cells.length > 1).map(r => [r.cells[5].innerText, "
                                   "Array.from(r.cells[5].querySelectorAll('b')).map(b => b.innerText).join('|'), "
                                   "r.cells[7].innerText]))")
                                  .toUtf8())
          .array();
  // Gefach: KS 5 (0.875 m), EPS 20 (2.80 m), render 35 (0.35 m, not
  // μ1 · d = 0.15 m); Anker: board 10, EPS 20, brick 10, render 35.
  const char* const bold[] = {"5", "20", "35", "", "20", "", "35"};
  const char* const sd[] = {"0.88", "2.80", "0.35", "0.13", "0.80", "2.40", "0.70"};
  ASSERT_EQ(rows.size(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const QJsonArray cells = rows[i].toArray();
    EXPECT_EQ(cells[1].toString(), QString::fromUtf8(bold[i])) << cells[0].toString().toStdString();
    EXPECT_EQ(cells[2].toString().trimmed(), QString::fromUtf8(sd[i]));
  }
  // The plane amounts as printed add up to the printed total, here and
  // where rounding each would not (0.1964 + 0.0304 = 0.2268 reads 0.196 +
  // 0.030 = 0.226).
  const QString text = Flat(Eval(*report, "document.body.innerText"));
  const QRegularExpression plane(QString::fromUtf8("Schicht \\d+ \\([^)]*\\): (\\d+\\.\\d{3}) kg/m²"));
  double sum = 0;
  for (auto m = plane.globalMatch(text); m.hasNext();) sum += m.next().captured(1).toDouble();
  EXPECT_GT(sum, 0);
  EXPECT_TRUE(text.contains(QString::fromUtf8("Tauwassermenge %1 kg/m²").arg(sum, 0, 'f', 3))) << text.toStdString();
  EXPECT_EQ(Eval(*report, "CondensateText({condensate: 0.2268, planes: [{condensate: 0.1964}, {condensate: 0.0304}]})"),
            "0.226");
  view->Tabs()->SelectTab(0);
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// A comparison one of whose sides has no U-value (no layers at all, a
// layer with λ 0, a section without layers), that side the shown element
// and then the variant, against a wall with all its figures: both columns
// stand, on the page, in the PDF export, the printed PDF and the ODT and
// DOCX exports as the word processor lays them out; the side without a
// U-value gives "– (reason)" in each row, the other side its figures; every
// page names both elements and holds more than its foot line.
TEST_P(ElementReports, AComparisonWithASideWithoutAUValueShowsBothSides) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  Make(kElements[0]);
  Make({"AW3", "wall", {}});
  Make({"AW4", "wall", {{"Kalkgipsputz", 15, 0.70, 10, 0, "15"}, {"Dämmung ohne Wert", 120, 0, 1, 0, "120"}}});
  Make({"AW5", "wall", {{"Kalkgipsputz", 15, 0.70, 10, 0, "15"}, {"EPS 035", 120, 0.035, 60, 0, "120"}}});
  {
    com::ComPtr<IDispatch> element;
    element.Attach(view->Document().GetElementPtr("AW5"));
    ASSERT_TRUE(element);
    const auto set = disp::GetObject(element.get(), "MaterialLayerSet");
    const auto part = disp::GetObject(set.get(), "NewMaterialSublayer", {com::Variant("Gefach")});
    disp::Put(part.get(), "SublayerPart", com::Variant(0.2));
  }
  std::map<std::string, std::string> why;
  for (const char* code : {"AW3", "AW4", "AW5"}) {
    why[code] = NoU(code);
    ASSERT_FALSE(why[code].empty()) << code;
  }
  EXPECT_EQ(why["AW3"], "keine Schichten");
  EXPECT_EQ(why["AW5"], "keine Schichten im Bereich „Gefach“");
  merulin::CVokReportPage* report = ReportPage();
  ASSERT_NE(report, nullptr);
  const QString country = GetParam();
  const QString date = QDate::currentDate().toString("d.M.yyyy");
  struct Compared {
    std::string shown, variant, without;
    QString stem;
  };
  std::vector<Compared> compared;
  deferred.emplace();
  for (const char* without : {"AW3", "AW4", "AW5"})
    for (const bool shownWithout : {true, false}) {
      const Compared c{shownWithout ? without : "AW1", shownWithout ? "AW1" : without, without,
                       QString::fromStdString(folder) + "Vergleich-" + (shownWithout ? without : "AW1") + "-" +
                           (shownWithout ? "AW1" : without) + "-" + country};
      SCOPED_TRACE(c.shown + " against the variant " + c.variant);
      view->Tabs()->SelectTab(0);
      page->ShowElement(c.shown, 1);
      view->Document().SetElementVariant(c.variant);
      view->Tabs()->SelectTab(2);
      Generate(*report, "Variantenvergleich");
      const QStringList rows = Eval(*report, "Array.prototype.map.call(document.querySelectorAll("
                                             "'table.comparison tr'), function (r) { return Array.prototype"
                                             ".map.call(r.cells, function (c) { return c.innerText.trim(); })"
                                             ".join('|'); }).join('\\n')")
                                   .split('\n');
      std::map<QString, QStringList> cells;
      for (const QString& row : rows) {
        const QStringList parts = row.split('|');
        if (parts.size() == 4) cells[parts[0]] = parts;
      }
      ASSERT_EQ(cells.count(QString::fromUtf8("Größe")), 1u) << Flat(Eval(*report, "document.body.innerText")).toStdString();
      const int column = shownWithout ? 1 : 2, other = 3 - column;
      EXPECT_EQ(cells[QString::fromUtf8("Größe")][1], QString::fromStdString("Bauteil " + c.shown));
      EXPECT_EQ(cells[QString::fromUtf8("Größe")][2], QString::fromStdString("Variante " + c.variant));
      EXPECT_EQ(cells["Bauteil"][column], QString::fromStdString(c.without));
      const QString dash = QString::fromStdString("– (" + why[c.without] + ")");
      for (const char* label : {"Wärmedurchgangswiderstand RT", "U-Wert", "Anforderung", "Tauwassermenge",
                                "Verdunstungsmenge", "Feuchteschutz", "Temperaturfaktor fRsi"}) {
        SCOPED_TRACE(label);
        ASSERT_EQ(cells.count(QString::fromUtf8(label)), 1u) << rows.join("\n").toStdString();
        const QStringList& row = cells[QString::fromUtf8(label)];
        EXPECT_EQ(row[column], dash);
        EXPECT_FALSE(row[other].isEmpty() || row[other].startsWith(QString::fromUtf8("–"))) << row[other].toStdString();
        EXPECT_EQ(row[3], "");
      }
      for (const char* ext : {".pdf", ".odt", ".docx"}) ExportTo(*report, c.stem + ext);
      printTo = c.stem + "-printed.pdf";
      report->Report().OnFilePrint();
      compared.push_back(c);
    }
  ASSERT_NO_FATAL_FAILURE(deferred->Write());
  deferred.reset();
  EXPECT_EQ(messages, std::vector<std::string>());
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();

  QStringList documents;
  for (const Compared& c : compared) documents << c.stem + ".odt" << c.stem + ".docx";
  QTemporaryDir laid;
  ASSERT_TRUE(laid.isValid());
  const QStringList laidOut = WordProcessorPdfs(documents, laid.path());
  for (std::size_t i = 0; i < compared.size(); ++i) {
    const Compared& c = compared[i];
    const QString lead = QString::fromStdString("Variantenvergleich " + c.shown + " mit Variante " + c.variant) +
                         QString::fromUtf8(" · ") + date;
    const QString dash = QRegularExpression::escape(QString::fromStdString("– (" + why[c.without] + ")"));
    const QString figure = "\\d+\\.\\d{3} W/\\(m²K\\)";
    const QRegularExpression uRow(QString::fromUtf8("U-Wert ") + (c.shown == c.without ? dash + " " + figure
                                                                                       : figure + " " + dash));
    for (const QString& pdf : QStringList{c.stem + ".pdf", c.stem + "-printed.pdf", laidOut[qsizetype(2 * i)],
                                          laidOut[qsizetype(2 * i + 1)]}) {
      SCOPED_TRACE(pdf.toStdString());
      ASSERT_TRUE(QFileInfo::exists(pdf));
      const QString text = Flat(Program("pdftotext", {"-layout", pdf, "-"}));
      EXPECT_TRUE(text.contains(QString::fromStdString("Größe Bauteil " + c.shown + " Variante " + c.variant +
                                                       " Differenz")))
          << text.toStdString();
      EXPECT_TRUE(text.contains(uRow)) << uRow.pattern().toStdString() << "\n" << text.toStdString();
      EXPECT_FALSE(text.contains(QString::fromUtf8("keine Variante"))) << text.toStdString();
      ExpectPagesNamed(pdf, lead);
      PagePictures({"-r", "50"}, pdf, "paper-" + QFileInfo(pdf).completeBaseName());
    }
  }
}

// A comparison of an element without layers against walls whose layer
// table ends at the foot of page 1 or just after it: the word processor
// adds an empty paragraph after a document's last table, which must not
// make a page of its own. The ODT and DOCX exports as the word processor
// lays them out: every page holds more than its foot line.
TEST_P(ElementReports, AComparisonEndingAtThePageFootHasNoEmptyPage) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  Make({"AW3", "wall", {}});
  std::vector<std::string> walls;
  for (int layers = 14; layers <= 15; ++layers) {
    walls.push_back("AW" + std::to_string(layers + 10));
    Make({walls.back().c_str(), "wall", std::vector<Layer>(std::size_t(layers), Layer{"EPS 035", 20, 0.035, 60, 0, "20"})});
  }
  merulin::CVokReportPage* report = ReportPage();
  ASSERT_NE(report, nullptr);
  const QString country = GetParam();
  const QString date = QDate::currentDate().toString("d.M.yyyy");
  QStringList documents;
  deferred.emplace();
  for (const std::string& wall : walls) {
    SCOPED_TRACE(wall);
    view->Tabs()->SelectTab(0);
    page->ShowElement("AW3", 1);
    view->Document().SetElementVariant(wall);
    view->Tabs()->SelectTab(2);
    Generate(*report, "Variantenvergleich");
    for (const char* ext : {".odt", ".docx"}) {
      documents << QString::fromStdString(folder) + "Ende-AW3-" + QString::fromStdString(wall) + "-" + country + ext;
      ExportTo(*report, documents.back());
    }
  }
  ASSERT_NO_FATAL_FAILURE(deferred->Write());
  deferred.reset();
  EXPECT_EQ(messages, std::vector<std::string>());
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();

  QTemporaryDir laid;
  ASSERT_TRUE(laid.isValid());
  const QStringList pdfs = WordProcessorPdfs(documents, laid.path());
  for (qsizetype i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(pdfs[i].toStdString());
    const QString lead = QString::fromStdString("Variantenvergleich AW3 mit Variante " + walls[std::size_t(i / 2)]) +
                         QString::fromUtf8(" · ") + date;
    ExpectPagesNamed(pdfs[i], lead);
  }
}

INSTANTIATE_TEST_SUITE_P(Countries, ElementReports, ::testing::Values("GERMANY", "AUSTRIA"));

}  // namespace