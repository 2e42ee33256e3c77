/*
 * Shows the document's text in a read-only editor whose font and colour persist in the profile.
 * The constructor loads the settings, applies them and fills the view; the destructor writes them
 * back. Later font changes go through ApplyFont, which updates both the widget and the copy that
 * is saved. Each refresh replaces the whole text, but waits while the user has a selection.
 */
#include "CVigiloView.h"

#include <QtWidgets/QFontDialog>

#include "hmqt/Runners.h"
#include "vigilo/core/CVigiloDoc.h"

namespace vigilo {

namespace {

constexpr const char* kSection = "Properties";

// Red sits in the lowest byte: 0x0000FF gives red and 0xFF0000 gives blue.
QColor FromColorRef(unsigned long v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

}  // namespace

CVigiloView::CVigiloView(CVigiloDoc& doc, hmqt::Profile profile, QWidget* parent)
    : QPlainTextEdit(parent), doc_(doc), profile_(std::move(profile)) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Read-only text stays selectable with mouse and keyboard.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  ReadFont();
  ApplyFont(font_);
  UpdateFromDocument();
}

CVigiloView::~CVigiloView() { WriteFont(); }

void CVigiloView::ReadFont() {
  // The members' current values serve as fallbacks, so a missing entry leaves the default in
  // place.
  font_.face = profile_.GetString(kSection, "FontType", font_.face);
  font_.size = static_cast<int>(profile_.GetDword(kSection, "FontSize", font_.size));
  font_.color = profile_.GetDword(kSection, "FontColor", static_cast<std::uint32_t>(font_.color));
  font_.italic = profile_.GetDword(kSection, "FontItalic", 0) != 0;
  font_.bold = profile_.GetDword(kSection, "FontBold", 0) != 0;
}

void CVigiloView::WriteFont() const {
  hmqt::Profile profile = profile_;
  profile.SetString(kSection, "FontType", font_.face);
  profile.SetDword(kSection, "FontSize", static_cast<std::uint32_t>(font_.size));
  profile.SetDword(kSection, "FontColor", static_cast<std::uint32_t>(font_.color));
  profile.SetDword(kSection, "FontItalic", font_.italic ? 1 : 0);
  profile.SetDword(kSection, "FontBold", font_.bold ? 1 : 0);
}

void CVigiloView::ApplyFont(const ViewFont& font) {
  font_ = font;
  QFont f(QString::fromStdString(font.face));
  // Qt needs a point size above zero, so 0 or less displays as 10 while font_ keeps the stored
  // number.
  f.setPointSize(font.size > 0 ? font.size : 10);
  f.setItalic(font.italic);
  f.setBold(font.bold);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::Text, FromColorRef(font.color));
  setPalette(p);
}

void CVigiloView::ChooseFont() {
  QFontDialog dialog(font(), this);
  dialog.setWindowTitle("Schriftart");
  ViewFont chosen = font_;
  if (hmqt::ExecDialog(dialog) == QDialog::Accepted) {
    const QFont f = dialog.selectedFont();
    chosen.face = f.family().toStdString();
    // pointSize() is -1 for a font sized in pixels; the previous size then stays.
    chosen.size = f.pointSize() > 0 ? f.pointSize() : chosen.size;
    chosen.bold = f.weight() >= QFont::Bold;
    chosen.italic = f.italic();
    // The font dialog has no colour: the colour chooser follows it.
    if (auto color = hmqt::ChooseColor(this, chosen.color)) chosen.color = *color;
  }
  // Also runs after Cancel, where it merely reapplies the current settings.
  ApplyFont(chosen);
}

void CVigiloView::UpdateFromDocument() {
  // Replacing the text would drop the selection. A skipped update loses nothing, since the next
  // one fetches the full text.
  if (textCursor().hasSelection()) return;
  // Text() reads the buffer under its lock. The buffer's lines end with
  // CR LF; the view breaks lines at LF alone.
  QString text = QString::fromUtf8(doc_.Text());
  text.remove(QLatin1Char('\r'));
  setPlainText(text);
}

void CVigiloView::CopyAll() {
  selectAll();
  copy();
  QTextCursor cursor = textCursor();
  // Moving the cursor clears the selection; left in place, it would make UpdateFromDocument return
  // early.
  cursor.movePosition(QTextCursor::Start);
  setTextCursor(cursor);
}

}  // namespace vigilo
