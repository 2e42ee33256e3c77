/*
 * Turns a report held as HTML parts in an ExportDocument into complete files: one text for
 * browsers and printing, one for word processors, plus the path helpers both exports need. Both
 * builders drop the NOEXPORT parts of the body and put a shared head in front, which carries
 * title, links, styles and the page size. TakeInStylesheets changes the document in place, so it
 * has to run before a builder for the rules it reads to reach the output. The file functions at
 * the end look only at the file system and share no state with the rest.
 */
#include "reports/ExportHtml.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "corelet/CFileUtility.h"

namespace merulin::report {

// Walks the matches from left to right, copying the text between them and putting the callback's
// result in place of each. The result is not searched again, so a replacement may contain the
// pattern without causing a loop.
QString ReplaceMatches(const QString& text, const QRegularExpression& pattern,
                       const std::function<QString(const QRegularExpressionMatch&)>& replace) {
  QString out;
  qsizetype at = 0;
  for (auto it = pattern.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += text.mid(at, m.capturedStart() - at);
    at = m.capturedEnd();
    out += replace(m);
  }
  return out + text.mid(at);
}

// Leaves out each SPAN whose opening tag mentions NOEXPORT, from the tag to the next closing SPAN
// tag. For "a<span noexport>b</span>c" the result is "ac". Other SPANs are copied with their
// content, and text without the marker returns at once.
QString CheckIgnoreParts(const QString& html) {
  if (!html.contains(QLatin1String("NOEXPORT"), Qt::CaseInsensitive)) return html;
  // The shown document's own serialisation writes tags in lower case.
  const QLatin1String open("<SPAN "), close("</SPAN>");
  const auto cs = Qt::CaseInsensitive;
  QString result;
  qsizetype pos = 0;
  for (;;) {
    const qsizetype span = html.indexOf(open, pos, cs);
    if (span < 0) break;
    result += html.mid(pos, span - pos);
    const qsizetype tagEnd = html.indexOf('>', span);
    // Only the opening tag is searched, so the word NOEXPORT in the visible text of a SPAN removes
    // nothing. A tag without its '>' counts up to the end of the text.
    const QString tag = html.mid(span, tagEnd < 0 ? -1 : tagEnd - span);
    if (!tag.contains(QLatin1String("NOEXPORT"), Qt::CaseInsensitive)) {
      result += html.mid(span, open.size());
      // Going on just behind the copied "<SPAN " lets a marked SPAN inside this one still be
      // found.
      pos = span + open.size();
      continue;
    }
    const qsizetype end = html.indexOf(close, span, cs);
    // A marked SPAN that is never closed stays in the output with everything after it, rather than
    // costing the rest of the report.
    if (end < 0) {
      pos = span;
      break;
    }
    pos = end + close.size();
  }
  result += html.mid(pos);
  return result;
}

namespace {

QString FolderOf(const QString& reportPath) {
  // Both separators count, whichever comes last. A path without one gives an empty folder.
  const qsizetype slash = std::max(reportPath.lastIndexOf('/'), reportPath.lastIndexOf('\\'));
  return slash < 0 ? QString() : reportPath.left(slash);
}

QString EscapeText(QString text) {
  // The ampersand has to go first, or the ones brought in by &lt; and &gt; would be escaped again.
  return text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

// The page's rules as the word processor takes them: none for table
// cells, and each font list reduced to its first family (a Word file
// names one font, and the list's text as a name is none a reader has).
QString WordProcessorStyles(QString styles) {
  // Table cells carry their whole look in their attributes; the import
  // would make the rules for them (for every cell, whatever its table)
  // the look of the paragraphs in cells. Comments go first.
  static const QRegularExpression comment(R"re(/\*(?:(?!\*/).)*\*/)re", QRegularExpression::DotMatchesEverythingOption);
  // Neither part may hold a brace, so inside an @media block it is the inner rules that match, not
  // the block around them.
  static const QRegularExpression rule(R"re(([^{}]+)\{([^{}]*)\})re");
  // Finds td or th as an element name anywhere in a selector: "td.num" and ".list td" match,
  // "thead" and ".td" do not.
  static const QRegularExpression cell(R"re((?:^|[\s>+~])(?:td|th)(?![-\w]))re", QRegularExpression::CaseInsensitiveOption);
  styles.remove(comment);
  // Selectors are judged one by one: "td, p { margin: 0 }" becomes "p { margin: 0 }", and a rule
  // left with no selector disappears whole.
  styles = ReplaceMatches(styles, rule, [](const QRegularExpressionMatch& m) {
    QStringList selectors;
    for (const QString& selector : m.captured(1).split(','))
      if (!cell.match(selector.trimmed()).hasMatch()) selectors << selector.trimmed();
    if (selectors.isEmpty()) return QString();
    const QString written = m.captured(1);
    // The white space before the first selector is kept, so that rules on lines of their own stay
    // there.
    qsizetype lead = 0;
    while (lead < written.size() && written[lead].isSpace()) ++lead;
    return written.left(lead) + selectors.join(", ") + " {" + m.captured(2) + "}";
  });
  // "font-family: Verdana, Arial, sans-serif;" becomes "font-family: Verdana;". The closing ';' or
  // '}' is only looked at, not consumed, so it survives the replacement.
  static const QRegularExpression fonts(R"re(font-family\s*:\s*("[^"]*"|'[^']*'|[^,;}]+?)(?:\s*,[^;}]*?)?(?=\s*[;}]))re");
  styles.replace(fonts, "font-family: \\1");
  return styles;
}

QString Head(const ExportDocument& document, const QString& reportPath, bool wordProcessor = false) {
  const QString folder = FolderOf(reportPath);
  QString html = "<HTML><HEAD><META CHARSET=\"utf-8\"><TITLE>" + EscapeText(document.title) + "</TITLE>";
  for (const QString& href : document.stylesheets)
    html += "<LINK REL=\"stylesheet\" HREF=\"" + folder + "/" + href + "\">";
  // The page as the word processors and a printing browser read it from
  // the file: its size and margins fix the text width the pictures are
  // fitted to. A style text cannot end its element early.
  QString styles = wordProcessor ? WordProcessorStyles(document.styles) : document.styles;
  styles.replace(QLatin1String("</"), QLatin1String("<\\/"));
  const QString margin = QString::number(kExportMarginCm, 'f', 1) + "cm";
  // The arg calls apply to the @page text alone, so a percent sign followed by a digit in the
  // styles is left as it is. For the word processor the four margins run top, right, bottom, left,
  // and only the bottom one differs.
  html += "<STYLE>" + styles + QString("@page { size: A4 %1; margin: %2; }</STYLE>")
                                   .arg(document.landscape ? "landscape" : "portrait")
                                   .arg(wordProcessor ? margin + " " + margin + " " +
                                                            QString::number(kWordFooterMarginCm, 'f', 1) + "cm " + margin
                                                      : margin);
  return html + "</HEAD>";
}

}  // namespace

QString PageFooterText(int page, int pages) { return QString("Seite %1 von %2").arg(page).arg(pages); }

QString PageFooterText(const QString& lead, int page, int pages) {
  // The lead is joined on after the numbers are filled in, so a "%1" in it stays plain text.
  return lead.isEmpty() ? PageFooterText(page, pages) : lead + QString::fromUtf8(" · ") + PageFooterText(page, pages);
}

QString BuildWordProcessorHtml(const ExportDocument& document, const QString& reportPath) {
  QString body = CheckIgnoreParts(document.wordBody);
  body.remove(QLatin1String("<TBODY>"), Qt::CaseInsensitive);
  body.remove(QLatin1String("</TBODY>"), Qt::CaseInsensitive);
  // The footer as the word processor reads it from HTML: a DIV titled
  // "footer" with the lead, the page-number and the page-count fields.
  const QString footer =
      "<DIV TITLE=\"footer\"><P ALIGN=CENTER STYLE=\"font-size: 8pt; color: #555555\">" +
      (document.lead.isEmpty() ? QString() : EscapeText(document.lead) + QString::fromUtf8(" · ")) +
      "Seite "
      "<SDFIELD TYPE=PAGE SUBTYPE=RANDOM FORMAT=PAGE>1</SDFIELD> von "
      "<SDFIELD TYPE=DOCSTAT SUBTYPE=PAGE FORMAT=PAGE>1</SDFIELD></P></DIV>";
  // The footer belongs inside the body, hence before the last closing tag; a body text without
  // that tag simply gets it at the end.
  const qsizetype end = body.lastIndexOf(QLatin1String("</BODY>"), -1, Qt::CaseInsensitive);
  if (end < 0)
    body += footer;
  else
    body.insert(end, footer);
  return Head(document, reportPath, true) + body + "</HTML>";
}

// Moves the rules of linked stylesheets into the document's own styles, so that the export does
// not depend on those files. A sheet outside folder, or one that cannot be opened, stays a link.
void TakeInStylesheets(ExportDocument& document, const QString& reportPath, const std::string& folder) {
  const QString base = FolderOf(reportPath);
  QStringList links;
  QString read;
  for (const QString& href : document.stylesheets) {
    const QString path = QDir::isAbsolutePath(href) ? href : base + "/" + href;
    QFile file(path);
    if (!IsFileInside(path.toStdString(), folder) || !file.open(QIODevice::ReadOnly)) {
      links << href;
      continue;
    }
    read += QString::fromUtf8(file.readAll()) + "\n";
  }
  // The linked rules come first, as the templates link them before their
  // own STYLE elements.
  document.styles = read + document.styles;
  // Only the sheets not read remain, otherwise Head would link rules that already stand in the
  // STYLE element.
  document.stylesheets = links;
}

QString BuildExportHtml(const ExportDocument& document, const QString& reportPath) {
  QString html = Head(document, reportPath);
  QString body = CheckIgnoreParts(document.body);
  // Only tables without any attribute match and get their border and spacing written out; a table
  // that sets its own is not touched.
  body.replace(QLatin1String("<TABLE>"), QLatin1String("<TABLE BORDER=0 CELLSPACING=3 CELLPADDING=0>"),
               Qt::CaseInsensitive);
  body.remove(QLatin1String("<TBODY>"), Qt::CaseInsensitive);
  body.remove(QLatin1String("</TBODY>"), Qt::CaseInsensitive);
  return html + body + "</HTML>";
}

// The A4 width for the orientation less both side margins: margins of 2 cm would leave 17 cm
// upright and 25.7 cm across.
double ExportTextWidthCm(bool landscape) { return (landscape ? 29.7 : 21.0) - 2 * kExportMarginCm; }

QString FilePathAttribute(const QString& value) {
  QString path = value;
  for (const QLatin1String scheme : {QLatin1String("file://"), QLatin1String("FILE://")}) {
    const qsizetype at = path.indexOf(scheme);
    if (at >= 0) path = path.mid(at + scheme.size());
  }
  static const struct {
    const char* code;
    char16_t letter;
  } codes[] = {{"%20", u' '},    {"%E4", u'\u00e4'}, {"%F6", u'\u00f6'}, {"%FC", u'\u00fc'},
               {"%C4", u'\u00c4'}, {"%D6", u'\u00d6'}, {"%DC", u'\u00dc'}, {"%DF", u'\u00df'}};
  // The codes are single Latin-1 bytes with upper-case digits; other escapes stay as written.
  for (const auto& c : codes) path.replace(QLatin1String(c.code), QString(QChar(c.letter)));
  return path;
}

bool IsFileInside(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.empty() || folder.empty() || !fs::is_regular_file(path, ec)) return false;
  // Both paths are made canonical before they are compared, so ".." and symbolic links are
  // resolved and a link inside the folder that leads out of it does not count as inside.
  const fs::path file = fs::canonical(path, ec);
  if (ec) return false;
  const fs::path base = fs::canonical(folder, ec);
  if (ec) return false;
  // Compared component by component, not as text: "/a/reports2/x" is not inside "/a/reports". The
  // file must have at least one component more than the folder.
  auto f = file.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++f)
    if (f == file.end() || *f != *b) return false;
  return f != file.end();
}

// Creates an empty file, readable and writable by its owner only, and returns its path, or an
// empty string on failure.
std::string CreateExportFile(const std::string& folder) {
  if (folder.empty()) return {};
  for (int n = 0; n < 10000; ++n) {
    char name[48];
    if (n == 0)
      std::snprintf(name, sizeof name, "~export_report.htm");
    else
      std::snprintf(name, sizeof name, "~export_report(%d).htm", n);
    const std::string path = folder + "/" + name;
    // O_EXCL makes the test for the name and its creation one step, so two exports running at once
    // cannot get the same file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another number; any other error, such as a missing folder, would
    // come back for each of them.
    if (errno != EEXIST) return {};
  }
  return {};
}

std::string FreeExportName(const std::string& folder, const std::string& title, const std::string& extension) {
  std::string clean = title;
  zel::CFileUtility::cleanFileName(clean);
  // A title that leaves no usable file name falls back to a fixed one.
  if (clean.empty() || clean == "." || clean == "..") clean = "Bericht";
  std::error_code ec;
  std::string path = folder + "/" + clean + extension;
  // With "Umsatz.pdf" taken, "Umsatz (1).pdf" is tried next. This only looks for a name and
  // creates nothing, unlike CreateExportFile.
  for (int n = 1; std::filesystem::exists(path, ec) && n < 10000; ++n)
    path = folder + "/" + clean + " (" + std::to_string(n) + ")" + extension;
  return path;
}

}  // namespace merulin::report
