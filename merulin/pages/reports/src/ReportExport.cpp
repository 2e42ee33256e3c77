/*
 * Turns the report shown in a page into a file: a PDF from the page's engine, an HTML file, or a
 * word processor's format. ExportReport walks the page, asks for a target and chooses the way by
 * the target's extension. A PDF goes through WritePdf and FinishedPdf; the other formats are built
 * as HTML, get their pictures embedded, pass through a temporary file and are handed to a driver.
 * PrintToFile takes the same PDF way with the caller's layout and page ranges. Both entry points
 * return nothing and tell failures through page.Failure.
 */
#include "reports/ReportExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <exception>
#include <filesystem>
#include <string_view>
#include <vector>

#include "corelet/CFileUtility.h"
#include "guikit/AppProfile.h"
#include "hmqt/Runners.h"
#include "layers/DialogSupport.h"
#include "reports/WordProcessorDriver.h"

namespace merulin::report {

using guikit::AppFileFolder;

namespace {

// The document walk of the export, in the page: title, orientation,
// stylesheet links and style rules, IGNORETAG elements unwrapped after
// their children, picture sources as absolute addresses; the body's HTML
// afterwards. Before that, the body for the word processor: the page laid
// out at the printed text width (%1 and %2 px, portrait and landscape, at
// the page's 96 dpi), each table given the widths the page's layout gives
// it and its columns, each cell its alignment, shading, rules, padding and
// wrapping, each paragraph and classed span its colour, weight, size (and
// a paragraph its spacing) as the page's rules give them, as attributes the
// word processor reads. The word processor's own layout of a table without
// widths breaks words and figures inside; each column is given at least
// the width of its widest piece that must stay whole, measured in the page.
// Its HTML import keeps a cell's padding only beside a rule, a
// superscript only without class or style, and a Word file joins two
// tables with nothing between them: the body is dressed for that.
const char* const kWalkScript = R"(
(function (portraitWidth, landscapeWidth) {
  var r = {title: '', landscape: false, stylesheets: [], styles: '', body: '', wordBody: ''};
  var t = document.querySelector('title');
  if (t) r.title = t.textContent;
  document.querySelectorAll('meta').forEach(function (m) {
    if ((m.getAttribute('name') || '').toLowerCase() === 'orientation')
      r.landscape = (m.getAttribute('content') || '').toLowerCase() === 'landscape';
  });
  document.querySelectorAll('style').forEach(function (s) {
    if (s.id !== 'hm-print-rule') r.styles += s.textContent + '\n';
  });
  function colour(c) {
    var m = /rgba?\((\d+),\s*(\d+),\s*(\d+)(?:,\s*([\d.]+))?\)/.exec(c || '');
    if (!m || (m[4] !== undefined && Number(m[4]) === 0)) return '';
    return '#' + [m[1], m[2], m[3]].map(function (v) { return ('0' + Number(v).toString(16)).slice(-2); }).join('');
  }
  function px(v) { return Math.round(parseFloat(v) || 0); }
  // The widest piece of a cell's text that must stay on one line, in px
  // as the page sets it (its own fonts, a bold or raised part too), with
  // the cell's padding and rules: the whole text where the cell keeps one
  // line, else its widest word, a word ending at a hyphen or a blank (a
  // no-break space joins).
  function WidestPiece(cell, keep) {
    var cs = getComputedStyle(cell);
    var frame = ['Left', 'Right'].reduce(function (a, side) {
      return a + (parseFloat(cs['padding' + side]) || 0) + (parseFloat(cs['border' + side + 'Width']) || 0);
    }, 0);
    var range = document.createRange();
    var widest = 0;
    if (keep) {
      range.selectNodeContents(cell);
      widest = range.getBoundingClientRect().width;
    } else {
      var walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        var piece = /[^ \t\r\n-]+-?|-/g, m;
        while ((m = piece.exec(node.data)) !== null) {
          range.setStart(node, m.index);
          range.setEnd(node, m.index + m[0].length);
          widest = Math.max(widest, range.getBoundingClientRect().width);
        }
      }
    }
    return widest + frame;
  }
  function dress(live, copy) {
    var cs = getComputedStyle(live);
    if (live.tagName === 'TABLE') {
      copy.setAttribute('width', String(Math.min(Math.ceil(live.getBoundingClientRect().width) + 2, textWidth)));
      copy.setAttribute('cellspacing', '0');
      copy.setAttribute('cellpadding', '0');
      copy.setAttribute('border', '0');
      // The columns' widths from the row with the most cells none of
      // which spans columns. The word processor sets each cell as the page
      // does (same font and size, same padding) but breaks a word that does
      // not fit its column inside the word, and lines at blanks even where
      // the page keeps a cell on one line. So no column is narrower than
      // the widest piece of its cells that must stay whole: a word of a
      // wrapping cell (a hyphen may end a line), the whole text of one the
      // page keeps on one line, each with the cell's padding and rules and
      // a little room for rounding. Where the text width allows, a column
      // gets the width the page gives it; else the wrapping columns give.
      var chosen = null;
      Array.prototype.forEach.call(live.rows, function (row) {
        var cells = Array.prototype.slice.call(row.cells);
        if (cells.some(function (c) { return c.colSpan > 1; })) return;
        if (!chosen || cells.length > chosen.length) chosen = cells;
      });
      if (chosen) {
        var laid = chosen.map(function (c) { return c.getBoundingClientRect().width; });
        var need = chosen.map(function () { return 0; });
        var wrap = chosen.map(function () { return false; });
        Array.prototype.forEach.call(live.rows, function (row) {
          if (row.cells.length !== chosen.length) return;
          Array.prototype.forEach.call(row.cells, function (c, i) {
            var keep = getComputedStyle(c).whiteSpace === 'nowrap';
            if (!keep) wrap[i] = true;
            // The rules the word processor's cells get beside their
            // padding (below), and room for its rounding.
            need[i] = Math.max(need[i], Math.ceil(WidestPiece(c, keep) + 2) + 3);
          });
        });
        var total = function (list) { return list.reduce(function (a, w) { return a + w; }, 0); };
        var want = laid.map(function (w, i) { return Math.max(need[i], Math.ceil(w) + (wrap[i] ? 2 : 4)); });
        var widths = want;
        if (total(want) > textWidth) {
          var room = textWidth - total(need), more = total(want) - total(need);
          if (room >= 0) {
            widths = need.map(function (n, i) { return n + Math.floor((want[i] - n) * room / more); });
          } else {
            // Not even the pieces fit: every column gives alike.
            var all = total(need);
            widths = need.map(function (n) { return Math.floor(n * textWidth / all); });
          }
        }
        copy.setAttribute('width', String(total(widths)));
        var group = document.createElement('colgroup');
        widths.forEach(function (w) {
          var col = document.createElement('col');
          col.setAttribute('width', String(w));
          group.appendChild(col);
        });
        copy.insertBefore(group, copy.firstChild);
      }
      return;
    }
    if (live.tagName === 'P' || live.tagName === 'SPAN') {
      // Text takes its colour, weight and size from the page's rules, a
      // paragraph its spacing: the word processor reads neither a rule
      // of two classes nor the page's paragraph spacing.
      var look = 'color: ' + (colour(cs.color) || '#000000') + '; font-weight: ' + cs.fontWeight +
                 '; font-size: ' + cs.fontSize;
      if (live.tagName === 'P') look += '; margin-top: ' + px(cs.marginTop) + 'px; margin-bottom: ' + px(cs.marginBottom) + 'px';
      copy.setAttribute('style', look);
      return;
    }
    var align = cs.textAlign === 'end' || cs.textAlign === 'right' ? 'right' :
                cs.textAlign === 'center' ? 'center' : 'left';
    copy.setAttribute('align', align);
    copy.setAttribute('valign', cs.verticalAlign === 'middle' || cs.verticalAlign === 'bottom' ? cs.verticalAlign : 'top');
    var shade = colour(cs.backgroundColor);
    if (shade) copy.setAttribute('bgcolor', shade);
    if (cs.whiteSpace === 'nowrap') copy.setAttribute('nowrap', '');
    var style = 'padding: ' + [cs.paddingTop, cs.paddingRight, cs.paddingBottom, cs.paddingLeft].map(px).join('px ') +
                'px; font-size: ' + cs.fontSize + '; font-weight: ' + cs.fontWeight;
    // The word processor keeps a cell's padding only on a side with a
    // rule: a side that has padding and no rule gets a rule in the cell's
    // own colour, which does not show.
    ['Top', 'Right', 'Bottom', 'Left'].forEach(function (side) {
      var width = parseFloat(cs['border' + side + 'Width']) || 0;
      if (width > 0 && cs['border' + side + 'Style'] !== 'none')
        style += '; border-' + side.toLowerCase() + ': ' + Math.max(1, px(width)) + 'px solid ' +
                 (colour(cs['border' + side + 'Color']) || '#000000');
      else if ((side === 'Left' || side === 'Right') && px(cs['padding' + side]) > 0)
        style += '; border-' + side.toLowerCase() + ': 1px solid ' + (shade || '#ffffff');
    });
    copy.setAttribute('style', style);
  }
  var body = document.body;
  var textWidth = r.landscape ? landscapeWidth : portraitWidth;
  if (body) {
    var kept = body.getAttribute('style');
    body.style.width = (r.landscape ? landscapeWidth : portraitWidth) + 'px';
    body.style.margin = '0';
    body.style.padding = '0';
    var word = body.cloneNode(true);
    var parts = 'table, th, td, p, span[class]';
    var live = body.querySelectorAll(parts), copies = word.querySelectorAll(parts);
    for (var i = 0; i < live.length && i < copies.length; ++i) dress(live[i], copies[i]);
    // A footnote mark is raised by its tag alone: a class or style on it
    // makes the word processor set it as plain text of its figure's run.
    // Its size goes on a span inside it: two thirds of the text around it,
    // which keeps the raised mark inside its line's height. A larger one
    // makes the line higher and pushes its figure below the row's other
    // figures (in a Word file by a whole line's height).
    var marks = body.querySelectorAll('sup, sub');
    word.querySelectorAll('sup, sub').forEach(function (e, i) {
      e.removeAttribute('class');
      e.removeAttribute('style');
      var around = marks[i] && marks[i].parentElement ? parseFloat(getComputedStyle(marks[i].parentElement).fontSize) : 0;
      if (!(around > 0)) return;
      var size = document.createElement('span');
      size.setAttribute('style', 'font-size: ' + Math.round(around * 0.75 * 2 / 3 * 2) / 2 + 'pt');
      while (e.firstChild) size.appendChild(e.firstChild);
      e.appendChild(size);
    });
    // Two tables with nothing between them become one in a Word file (the
    // second one's columns forced on the first): a low paragraph parts
    // them.
    word.querySelectorAll('table').forEach(function (table) {
      var after = table;
      while (!after.nextElementSibling && after.parentElement && after.parentElement.tagName === 'DIV')
        after = after.parentElement;
      var next = after.nextElementSibling;
      while (next && next.tagName === 'DIV' && next.firstElementChild) next = next.firstElementChild;
      if (!next || next.tagName !== 'TABLE') return;
      var gap = document.createElement('p');
      gap.setAttribute('style', 'margin: 0; font-size: 2pt; line-height: 2pt');
      gap.innerHTML = '&nbsp;';
      table.parentNode.insertBefore(gap, table.nextSibling);
    });
    if (kept === null) body.removeAttribute('style'); else body.setAttribute('style', kept);
    word.removeAttribute('style');
    r.wordBody = word;
  }
  function prepare(e) {
    var unwrap = (e.getAttribute('IGNORETAG') || '').toLowerCase() === 'true';
    if (e.tagName === 'LINK' && (e.getAttribute('rel') || '').toLowerCase() === 'stylesheet')
      r.stylesheets.push(e.getAttribute('href') || '');
    else if (e.tagName === 'IMG')
      e.setAttribute('src', e.src);
    Array.prototype.slice.call(e.children).forEach(prepare);
    if (unwrap) e.outerHTML = e.innerHTML;
  }
  document.querySelectorAll('link').forEach(function (l) {
    if ((l.getAttribute('rel') || '').toLowerCase() === 'stylesheet' && !document.body.contains(l))
      r.stylesheets.push(l.getAttribute('href') || '');
  });
  if (body) {
    var word = r.wordBody;
    // Its IGNORETAG elements unwrapped and its pictures' addresses made
    // absolute as the page's own; its links are the page's.
    var links = r.stylesheets.length;
    var holder = document.createElement('div');
    holder.appendChild(word);
    prepare(word);
    r.stylesheets.length = links;
    r.wordBody = holder.innerHTML;
    prepare(body);
    r.body = body.outerHTML;
  }
  return JSON.stringify(r);
})(%1, %2)
)";

}  // namespace

// Runs the script and unpacks its answer. The script sets the body to the printed width, clones
// it, and copies computed looks from each live element to the clone's element of the same index,
// so both lists must come from the same selector before the clone's structure changes. The body's
// own style is put back afterwards, but the live page stays altered: its IGNORETAG elements are
// unwrapped and its picture sources made absolute. A width of 17 cm would be passed as 642 px. A
// percent sign followed by a digit elsewhere in the script would be taken for a placeholder.
ExportDocument WalkPage(ExportPage& page) {
  // The text widths of the printed pages at the page's 96 dpi.
  const QVariant walked = page.Evaluate(QString::fromLatin1(kWalkScript)
                                            .arg(std::floor(ExportTextWidthCm(false) / 2.54 * 96))
                                            .arg(std::floor(ExportTextWidthCm(true) / 2.54 * 96)));
  // The script returns one JSON string. If it yields nothing readable, the object is empty and
  // each field below takes its default, so the caller gets an empty document and no error.
  const QJsonObject found = QJsonDocument::fromJson(walked.toString().toUtf8()).object();
  ExportDocument doc;
  doc.title = found.value("title").toString();
  // True only if the orientation meta element says landscape, in any case; with several such
  // elements the last one decides. The same flag has already chosen the width at which the script
  // measured the page.
  doc.landscape = found.value("landscape").toBool();
  // Links outside the body come first, then those inside it in document order. The script walks
  // the clone as well, and cuts the list back afterwards so that the body's links are not listed
  // twice.
  for (const QJsonValue& s : found.value("stylesheets").toArray()) doc.stylesheets << s.toString();
  // The style element with the id hm-print-rule is left out; the text of the others is joined in
  // document order.
  doc.styles = found.value("styles").toString();
  // Taken after the clone was made, so it has none of the attributes, column widths or parting
  // paragraphs meant for the word processor.
  doc.body = found.value("body").toString();
  // Column widths in here are shared out when a table is too wide. With 600 px of room, needed
  // widths 200 and 100 and wanted widths 500 and 300, the 300 px left over the needs are spread by
  // what each column still wants: 200 + 180 and 100 + 120. If the needs alone exceed the room,
  // they shrink in proportion, 500 and 300 becoming 375 and 225. Rounding down keeps the sum
  // within the text width. A footnote mark in 16 px text gets 8 pt.
  doc.wordBody = found.value("wordBody").toString();
  return doc;
}

// Renders the page and then finishes the result. Only an empty result from the engine is a
// failure; if the finishing step fails, the engine's own PDF is handed out and the function still
// returns true. The reason then goes to unfinished, which may be null and is not written
// otherwise, so a caller should pass an empty string.
bool FinishedPdf(ExportPage& page, const QPageLayout& layout, const QPageRanges& ranges, QByteArray& pdf,
                 QString& error, QString* unfinished) {
  const QByteArray engine = page.EnginePdf(layout, ranges, error);
  if (engine.isEmpty()) return false;
  // Each page numbered, the document titled with the report and the
  // element.
  QString why;
  pdf = FinishPdf(engine, page.Finish(), why);
  if (pdf.isEmpty()) {
    // The label in the log is CVokFormReportDlg::WritePdf although the message arises here, which
    // matters when searching a log.
    merulin::Log(3, "CVokFormReportDlg::WritePdf - " + why.toStdString());
    pdf = engine;
    if (unfinished) *unfinished = why;
  }
  return true;
}

// False means that no file was written and error holds the reason, which the caller shows. True
// can still have brought up a message, since a PDF without page numbers and title is saved and
// reported from here; the caller must not report that again.
bool WritePdf(ExportPage& page, const QString& path, const QPageLayout& layout, const QPageRanges& ranges,
              QString& error) {
  error.clear();
  // Kept with its length up to the save, because a PDF may contain zero bytes that would cut a
  // plain C string short.
  QByteArray pdf;
  QString unfinished;
  if (!FinishedPdf(page, layout, ranges, pdf, error, &unfinished)) return false;
  // Written as every other file of the program: through a temporary file,
  // with the permissions the user's umask gives.
  if (!zel::CFileUtility::saveFile(path.toStdString(), std::string_view(pdf.constData(), std::size_t(pdf.size())))) {
    // The save gives no more than success or failure, so the wording for the user is asked for
    // separately by path.
    error = QString::fromStdString(WriteFailure(path.toStdString()));
    return false;
  }
  // The report's content is whole; what it lacks is told.
  if (!unfinished.isEmpty())
    page.Failure(QString::fromUtf8("Der Bericht wurde ohne Seitenzahlen und ohne Titel gespeichert."), path, unfinished);
  return true;
}

// Only words the reason; ExportReport does the logging and showing. "bad allocation" becomes "ein
// unerwarteter Fehler ist aufgetreten (bad allocation)".
QString UnexpectedFailure(const QString& what) {
  return QString::fromUtf8("ein unerwarteter Fehler ist aufgetreten (%1)").arg(what);
}

// Runs the whole export, from reading the page to the finished file. The checks are ordered so
// that the user hears of a bad target before the slow work starts. A cancelled dialog ends it
// silently, every other early end with a message. Exceptions from the steps are caught at the
// bottom and shown like the other failures.
void ExportReport(ExportPage& page) {
  QString chosen;  // the target, once the user has named it
  // An export that ends by an unexpected error says so, with what failed.
  const auto unexpected = [&](const QString& what) {
    // The target is captured by reference and declared outside the try block, so the message names
    // the file if the error came after the dialog, and says that none was chosen if it came
    // before.
    merulin::Log(3, "CVokFormReportDlg::OnFileExport - unexpected error: " + what.toStdString());
    page.Failure(QString::fromUtf8("Der Bericht wurde nicht exportiert."),
                 chosen.isEmpty() ? QString::fromUtf8("(noch keine gewählt)") : chosen,
                 UnexpectedFailure(what));
  };
  try {
    merulin::Log(6, "CExportWord::ExportReport - starting export");
    // Walked before the file dialog opens, because the document's title makes the suggested file
    // name.
    ExportDocument doc = WalkPage(page);
    // Every page names the report, its element and its date, as the PDF's.
    doc.lead = page.Finish().lead;
    const std::string temp = page.TempFolder();
    const std::string templates = page.TemplateFolder();
    const QString reportPath = page.ReportPath();
    // Must come before the HTML is built further down, since both builders work from doc.
    TakeInStylesheets(doc, reportPath, templates);
    // Owns the drivers. The plain pointer picked later leads into this list, so the list has to
    // outlive the conversion.
    auto drivers = AvailableDrivers();
    // The word processors' formats, the page's own PDF, the HTML file.
    std::vector<std::string> formats;
    // Keeps the drivers' order and puts PDF directly before HTML. A driver for .docx followed by
    // one for .htm gives .docx, .pdf, .htm; without a driver for .htm, PDF is not offered.
    for (const auto& d : drivers)
      for (const std::string& ext : d->Extensions()) {
        if (ext == ".htm") formats.push_back(".pdf");
        formats.push_back(ext);
      }
    // Joins the entries with ";;", the separator of Qt's file dialogs, each with its pattern, as
    // in "(*.pdf)".
    std::string filter;
    for (const std::string& ext : formats)
      filter += (filter.empty() ? "" : ";;") + ExportFormatName(ext) + " (*" + ext + ")";
    hmqt::FileChoice choice;
    choice.mode = hmqt::FileChoice::Mode::Save;
    choice.caption = "Bericht exportieren";
    // A page without a title is offered under the name "Bericht".
    const std::string title = doc.title.isEmpty() ? std::string("Bericht") : doc.title.toStdString();
    const hmqt::FileFolder reports = AppFileFolder("Reports");
    const std::string folder = reports.Start();
    choice.folder = folder;
    // The first format gives the suggested name its extension, so the drivers must offer at least
    // one: front() needs a list that is not empty.
    choice.name = FreeExportName(folder, title, formats.front());
    choice.filter = filter;
    const auto target = hmqt::ChooseFile(page.Widget(), choice, reports);
    // Cancelled: no message is shown, and the temporary file has not been created yet.
    if (!target) return;
    const QString targetName = QString::fromStdString(*target);
    chosen = targetName;
    // The extension of the chosen name decides the format, not the filter picked in the dialog. It
    // keeps its dot and is lowered, so "Bericht.PDF" counts as ".pdf"; drivers must therefore list
    // theirs in lower case to be found.
    const std::string ext = QString::fromStdString(std::filesystem::path(*target).extension().string()).toLower().toStdString();
    const QString notWritten = QString::fromUtf8("Der Bericht wurde nicht exportiert.");
    // A folder that takes no file is told before the work.
    if (const std::string obstacle = WriteObstacle(*target); !obstacle.empty()) {
      page.Failure(notWritten, targetName, QString::fromStdString(obstacle));
      return;
    }
    // Held in a variable so that it lasts through the conversion to the end of the try block. If
    // an exception is thrown, it is destroyed before the handler shows its message.
    const auto busy = page.Busy(QString::fromUtf8("Bericht wird exportiert: %1 …").arg(targetName));
    // The page renders its own PDF, so neither a driver nor the temporary file is needed. No page
    // ranges are given.
    if (ext == ".pdf") {
      QString error;
      if (!WritePdf(page, targetName, page.PrintLayout(), {}, error)) page.Failure(notWritten, targetName, error);
      return;
    }
    // The first driver that lists the extension wins, which makes the order of AvailableDrivers
    // the order of preference.
    IWordProcessorDriver* driver = nullptr;
    for (const auto& d : drivers)
      for (const std::string& e : d->Extensions())
        if (!driver && e == ext) driver = d.get();
    // Reached when the user types an extension that no driver lists, for instance ".txt"; a name
    // without an extension ends here too, unless a driver lists an empty one.
    if (!driver) {
      page.Failure(notWritten, targetName,
                    QString::fromUtf8("Das Format „%1“ kann nicht geschrieben werden.").arg(QString::fromStdString(ext)));
      return;
    }
    // The error code is not looked at: it keeps create_directories from throwing on a file system
    // error, and a folder that could not be made shows itself when no file can be created in it.
    std::error_code ec;
    if (!temp.empty()) std::filesystem::create_directories(temp, ec);
    // From here on a file exists on disk, and it is deleted both after a failed save and after the
    // conversion.
    const std::string file = CreateExportFile(temp);
    if (file.empty()) {
      merulin::Log(3, "CExportWord::ExportReport - directory dont exist: " + temp);
      page.Failure(notWritten, targetName,
                    QString::fromUtf8("Im temporären Ordner %1 ließ sich keine Datei anlegen.").arg(QString::fromStdString(temp)));
      return;
    }
    // The HTML file the user gets, or the one the word processor reads.
    const bool html = ext == ".htm";
    // Either way the result is one HTML text that still refers to its pictures, so the embedding
    // below serves both kinds.
    const QString source = html ? BuildExportHtml(doc, reportPath)
                                : BuildWordProcessorHtml(doc, reportPath);
    // Collects the pictures that could not be embedded. They do not stop the export; they are told
    // at the end, once the file has been written.
    std::vector<std::string> leftOut;
    const std::string content =
        EmbedPictures(source.toStdString(), {templates, temp}, ExportTextWidthCm(doc.landscape), &leftOut);
    // Fills the file created above, so the driver finds the complete HTML under that name.
    if (!zel::CFileUtility::saveFile(file, content)) {
      merulin::Log(3, "CExportWord::ExportReport - can't write " + file);
      page.Failure(notWritten, targetName,
                    QString::fromStdString("die vorbereitete Datei " + file + ": " + WriteFailure(file)));
      // Deleted only after WriteFailure has been asked about it, as the reason is sought by the
      // file's path.
      zel::CFileUtility::deleteFile(file);
      return;
    }
    // HTML export goes through a driver as well. The result is kept in a variable so that the
    // temporary file can be removed first, whether the conversion worked or not.
    const bool converted = driver->Convert(file, *target);
    zel::CFileUtility::deleteFile(file);
    if (!converted) {
      merulin::Log(3, "CExportWord::ExportReport - export failed: " + *target);
      // The driver itself holds the reason, so it is read from the same object that did the
      // conversion.
      page.Failure(notWritten, targetName, QString::fromStdString(driver->LastError()));
      return;
    }
    // The export has succeeded at this point, and the message says what is missing from it. One
    // picture reads "ohne ein Bild", three read "ohne 3 Bilder", followed by the list of them.
    if (!leftOut.empty()) {
      QStringList pictures;
      for (const std::string& p : leftOut) pictures << QString::fromStdString(p);
      page.Failure(QString::fromUtf8("Der Bericht wurde ohne %1 exportiert.")
                        .arg(leftOut.size() == 1 ? QString::fromUtf8("ein Bild") : QString::fromUtf8("%1 Bilder").arg(leftOut.size())),
                    targetName, QString::fromUtf8("nicht lesbar oder außerhalb der Ordner des Programms: ") + pictures.join(", "));
    }
  } catch (const std::exception& e) {
    // Standard exceptions bring their own text, which is read as UTF-8.
    unexpected(QString::fromUtf8(e.what()));
  } catch (...) {
    // Anything else thrown carries no text that could be read here, so a fixed wording stands in.
    unexpected(QString::fromUtf8("unbekannte Ausnahme"));
  }
}

// Prints to a file already named, with the layout and ranges the caller passes, where ExportReport
// asks for the target and takes the page's print layout. There is no try block here, so an
// exception goes on to the caller.
void PrintToFile(ExportPage& page, const QString& file, const QPageLayout& layout, const QPageRanges& ranges) {
  const QString printed = QString::fromUtf8("Der Bericht wurde nicht in die Datei gedruckt.");
  // Checked before the busy notice and the rendering, so that an unwritable target is told at
  // once.
  if (const std::string obstacle = WriteObstacle(file.toStdString());
      !obstacle.empty()) {
    page.Failure(printed, file, QString::fromStdString(obstacle));
    return;
  }
  const auto busy = page.Busy(QString::fromUtf8("Bericht wird gedruckt …"));
  QString error;
  // Shows only outright failures; a PDF saved without page numbers has already been reported by
  // WritePdf.
  if (!WritePdf(page, file, layout, ranges, error)) page.Failure(printed, file, error);
}

}  // namespace merulin::report
