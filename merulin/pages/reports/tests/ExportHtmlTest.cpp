// The export's text work: NOEXPORT parts, the simplified file, picture
// paths and their confinement, the exclusive temporary file, free names.
#include <gtest/gtest.h>

#include <filesystem>

#include "reports/ExportHtml.h"
#include "testsupport/Environment.h"

namespace {

using namespace merulin::report;

// A part is marked by the word NOEXPORT inside its opening SPAN tag, bare or as the value of a
// class or id, in either case of the tag; the same word in the text marks nothing. Spans are not
// counted: in the third case the cut ends at the inner end tag, so "z</SPAN>!" is left over. A
// marked span with no end tag stays as it is, so an unclosed one does not swallow the rest of the
// page.
TEST(ExportHtml, NoexportSpansAreDroppedUpToTheFirstEndTag) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<P>a</P>", "<P>a</P>"},
      {"<P>a<SPAN class=NOEXPORT>b</SPAN>c</P>", "<P>ac</P>"},
      {"<SPAN NOEXPORT>x<SPAN>y</SPAN>z</SPAN>!", "z</SPAN>!"},
      {"<SPAN class=k>k</SPAN><SPAN id=NOEXPORT>n</SPAN>", "<SPAN class=k>k</SPAN>"},
      {"a<SPAN NOEXPORT>open", "a<SPAN NOEXPORT>open"},
      {"<p><span class=\"NOEXPORT\">lower</span>x</p>", "<p>x</p>"},
      {"<SPAN>NOEXPORT in text</SPAN>", "<SPAN>NOEXPORT in text</SPAN>"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckIgnoreParts(c.in), QString(c.out)) << c.in;
}

TEST(ExportHtml, TheFileHasTitleStylesheetsAndPlainTables) {
  ExportDocument doc;
  doc.title = "Bauteilbericht";
  doc.stylesheets = {"report.css"};
  // Three tables for one rule: a TABLE tag without attributes gets the plain border and spacing,
  // in upper or lower case, while the one with a class keeps its own tag. TBODY tags go, their
  // rows stay.
  doc.body = "<BODY><TABLE><TBODY><TR><TD>1</TD></TR></TBODY></TABLE><TABLE class=x></TABLE>"
             "<table><tbody></tbody></table><SPAN NOEXPORT>weg</SPAN></BODY>";
  // The link's folder comes from the template's path: "report.css" beside Bauteilbericht.htm
  // becomes /opt/hm/system/template/report.css. The marked span is gone too, so the build also
  // drops the NOEXPORT parts.
  EXPECT_EQ(BuildExportHtml(doc, "/opt/hm/system/template/Bauteilbericht.htm"),
            "<HTML><HEAD><META CHARSET=\"utf-8\"><TITLE>Bauteilbericht</TITLE><LINK REL=\"stylesheet\" "
            "HREF=\"/opt/hm/system/template/report.css\"><STYLE>@page { size: A4 portrait; margin: 2.0cm; }"
            "</STYLE></HEAD><BODY><TABLE BORDER=0 CELLSPACING=3 "
            "CELLPADDING=0><TR><TD>1</TD></TR></TABLE><TABLE class=x></TABLE>"
            "<TABLE BORDER=0 CELLSPACING=3 CELLPADDING=0></table></BODY></HTML>");
}

// The HTML file declares its encoding and carries the page's rules (no
// rule can end its STYLE element); the word processor's file has the
// word body and a footer of page-number fields, the same head but for
// each font list taken to its first family, no rule for table cells, no
// comments, and the bottom margin the footer's.
TEST(ExportHtml, TheFilesCarryThePagesRulesAndTheWordProcessorsItsPageNumbers) {
  ExportDocument doc;
  doc.title = "A<B";
  // An end tag inside a CSS comment would still close the STYLE element for an HTML parser; the
  // expected text below therefore has a backslash before its slash.
  doc.styles = "td.num { text-align: right; } /* </style> */";
  // Each rule tries one case of the reduction: a comment holding a comma and braces, a selector
  // list that loses two of its three entries, a list that loses both and takes its rule with it,
  // and a media block whose td rule goes while span.tdx, which only begins with the same letters,
  // stays.
  const QString fonts = "body { font-family: \"DejaVu Sans\", sans-serif; font-size: 9pt }\n"
                        "/* cells, { right } */ td, th.num, p.x { color: red }\n"
                        "table.people td,table.people th { border: none }\n"
                        "p { font-family: Arial, sans-serif }\n"
                        "@media print { td { margin: 0 } span.tdx { margin: 0 } }\n";
  doc.body = "<body><p>Seite</p></body>";
  doc.wordBody = "<body><table width=\"80\"><tbody><tr><td align=\"right\">1</td></tr></tbody></table>"
                 "<span noexport=\"\">weg</span></body>";
  const QString html = BuildExportHtml(doc, "/t/r.htm");
  EXPECT_TRUE(html.startsWith("<HTML><HEAD><META CHARSET=\"utf-8\"><TITLE>A&lt;B</TITLE><STYLE>td.num { text-align: "
                              "right; } /* <\\/style> */@page { size: A4 portrait; margin: 2.0cm; }</STYLE></HEAD>"))
      << html.toStdString();
  EXPECT_TRUE(html.contains("<body><p>Seite</p></body>"));
  QString word = BuildWordProcessorHtml(doc, "/t/r.htm");
  // The expected head is made from the HTML file's: the td rule and the comment vanish and leave
  // the one blank that stood between them, and the margin is written with four values (top, right,
  // bottom, left) to narrow the bottom alone.
  EXPECT_EQ(word.left(word.indexOf("</HEAD>")).toStdString(),
            html.left(html.indexOf("</HEAD>"))
                .replace("td.num { text-align: right; } /* <\\/style> */", " ")
                .replace("margin: 2.0cm;", "margin: 2.0cm 2.0cm 1.0cm 2.0cm;")
                .toStdString());
  // The table has a width, so its tag is kept and only the TBODY goes. The footer has to stand
  // inside the body, before its end tag.
  EXPECT_TRUE(word.endsWith("</HEAD><body><table width=\"80\"><tr><td align=\"right\">1</td></tr></table>"
                            "<DIV TITLE=\"footer\"><P ALIGN=CENTER STYLE=\"font-size: 8pt; color: #555555\">Seite "
                            "<SDFIELD TYPE=PAGE SUBTYPE=RANDOM FORMAT=PAGE>1</SDFIELD> von "
                            "<SDFIELD TYPE=DOCSTAT SUBTYPE=PAGE FORMAT=PAGE>1</SDFIELD></P></DIV></body></HTML>"))
      << word.toStdString();
  EXPECT_EQ(PageFooterText(2, 3), "Seite 2 von 3");
  EXPECT_EQ(PageFooterText(QString::fromUtf8("Bauteilbericht AW2 · 16.12.2026"), 2, 3),
            QString::fromUtf8("Bauteilbericht AW2 · 16.12.2026 · Seite 2 von 3"));
  // The report, its element and its date before the number, escaped.
  doc.lead = QString::fromUtf8("Bauteilbericht <AW&2> · 16.12.2026");
  EXPECT_TRUE(BuildWordProcessorHtml(doc, "/t/r.htm")
                  .contains(QString::fromUtf8("color: #555555\">Bauteilbericht &lt;AW&amp;2&gt; · 16.12.2026 · Seite "
                                              "<SDFIELD TYPE=PAGE")));
  doc.lead.clear();
  doc.styles = fonts;
  // The HTML file takes the same rules unchanged, with the whole font lists, the comment and the
  // cell rules.
  EXPECT_TRUE(BuildExportHtml(doc, "/t/r.htm").contains(fonts));
  word = BuildWordProcessorHtml(doc, "/t/r.htm");
  // The blank before p.x is the one that followed the last comma of "td, th.num, p.x"; a quoted
  // family keeps its quotes.
  EXPECT_TRUE(word.contains("<STYLE>body { font-family: \"DejaVu Sans\"; font-size: 9pt }\n"
                            " p.x { color: red }\n"
                            "p { font-family: Arial }\n"
                            "@media print { span.tdx { margin: 0 } }\n@page"))
      << word.toStdString();
}

// The stylesheets inside the program's folder are read into the file,
// before the page's own rules; others stay links.
TEST(ExportHtml, StylesheetsOfTheProgramAreTakenIn) {
  const std::string dir = testsupport::CurrentTestDir();
  std::filesystem::create_directories(dir + "/template/css");
  std::filesystem::create_directories(dir + "/other");
  ASSERT_TRUE(testsupport::WriteFile(dir + "/template/Bericht.css", "th { background: #e8eef5; }"));
  ASSERT_TRUE(testsupport::WriteFile(dir + "/template/css/b.css", ".mark { font-size: 7pt; }"));
  // This file exists, so it stays a link for its place and not for its absence; missing.css below
  // is the other reason.
  ASSERT_TRUE(testsupport::WriteFile(dir + "/other/x.css", "p { color: red; }"));
  ExportDocument doc;
  doc.styles = "@page { size: A4 landscape; }\n";
  doc.stylesheets = {"Bericht.css", "css/b.css", "../other/x.css", "missing.css"};
  // The page's path is what the stylesheet names are resolved against; the last argument is the
  // folder they must lie in to be read.
  TakeInStylesheets(doc, QString::fromStdString(dir + "/template/Bericht.htm"), dir + "/template");
  // The sheets come in the order of their links, each ended by a line break, and the page's own
  // rules last, where they win over equal selectors.
  EXPECT_EQ(doc.styles, "th { background: #e8eef5; }\n.mark { font-size: 7pt; }\n@page { size: A4 landscape; }\n");
  EXPECT_EQ(doc.stylesheets, QStringList({"../other/x.css", "missing.css"}));
}

TEST(ExportHtml, TheLandscapePageIsAskedForAndItsTextIsWider) {
  ExportDocument doc;
  doc.landscape = true;
  EXPECT_TRUE(BuildExportHtml(doc, "r.htm").contains("<STYLE>@page { size: A4 landscape; margin: 2.0cm; }</STYLE>"));
  // The A4 width less a margin of 2.0 cm on each side: 21.0 - 4.0 = 17.0 upright and 29.7 - 4.0 =
  // 25.7 across.
  EXPECT_DOUBLE_EQ(ExportTextWidthCm(false), 17.0);
  EXPECT_DOUBLE_EQ(ExportTextWidthCm(true), 25.7);
}

TEST(ExportHtml, PicturePathsAreDecodedAndKeptToTheirFolders) {
  // The escapes are single Latin-1 bytes, not UTF-8: %E4 alone is "ä". A path without the file
  // scheme comes back unchanged.
  EXPECT_EQ(FilePathAttribute("file:///srv/r/a%20b/%E4.png"), QString::fromUtf8("/srv/r/a b/ä.png"));
  EXPECT_EQ(FilePathAttribute("FILE:///x/%D6%DC%DF.png"), QString::fromUtf8("/x/ÖÜß.png"));
  EXPECT_EQ(FilePathAttribute("bild.png"), "bild.png");

  const std::string dir = testsupport::CurrentTestDir();
  std::filesystem::create_directories(dir + "/template/img");
  std::filesystem::create_directories(dir + "/other");
  ASSERT_TRUE(testsupport::WriteFile(dir + "/template/img/a.png", "x"));
  ASSERT_TRUE(testsupport::WriteFile(dir + "/other/b.png", "x"));
  // The link lies in the folder but its target does not, so the check has to follow links before
  // it compares paths.
  std::filesystem::create_symlink(dir + "/other/b.png", dir + "/template/link.png");
  EXPECT_TRUE(IsFileInside(dir + "/template/img/a.png", dir + "/template"));
  EXPECT_FALSE(IsFileInside(dir + "/template/../other/b.png", dir + "/template"));
  EXPECT_FALSE(IsFileInside(dir + "/template/link.png", dir + "/template"));
  // A folder is no file, even when it lies inside.
  EXPECT_FALSE(IsFileInside(dir + "/template/img", dir + "/template"));
  EXPECT_FALSE(IsFileInside(dir + "/templatex/a.png", dir + "/template"));
  EXPECT_FALSE(IsFileInside("/etc/passwd", dir + "/template"));
}

TEST(ExportHtml, TheTemporaryFileIsTheFirstFreeNameMadeExclusively) {
  const std::string dir = testsupport::CurrentTestDir();
  ASSERT_TRUE(testsupport::WriteFile(dir + "/~export_report.htm", "old"));
  ASSERT_TRUE(testsupport::WriteFile(dir + "/~export_report(1).htm", "old"));
  // The plain name and (1) are taken, so (2) is next; the call also makes the file, which is why
  // the same call below gets (3).
  EXPECT_EQ(CreateExportFile(dir), dir + "/~export_report(2).htm");
  EXPECT_TRUE(std::filesystem::exists(dir + "/~export_report(2).htm"));
  EXPECT_EQ(CreateExportFile(dir), dir + "/~export_report(3).htm");
  // A folder that does not exist gives an empty name.
  EXPECT_EQ(CreateExportFile(dir + "/missing"), "");

  // Here the number follows a blank, "Bericht (1).odt", unlike in the temporary file's name.
  EXPECT_EQ(FreeExportName(dir, "Bericht", ".odt"), dir + "/Bericht.odt");
  ASSERT_TRUE(testsupport::WriteFile(dir + "/Bericht.odt", "x"));
  EXPECT_EQ(FreeExportName(dir, "Bericht", ".odt"), dir + "/Bericht (1).odt");
  // Slash and colon become underscores, so a title cannot point into another folder.
  EXPECT_EQ(FreeExportName(dir, "a/b:c", ".htm"), dir + "/a_b_c.htm");
}

}  // namespace
