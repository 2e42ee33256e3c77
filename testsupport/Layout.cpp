/*
 * Inspects a live widget tree and reports in words where a text does not fit its widget, a child
 * leaves its parent, siblings overlap or something covers a group box's title. Walk goes down from
 * the window and, with CheckText, appends to one shared vector, which stays empty when nothing is
 * found. LayoutFaults judges the present size, LayoutFaultsAtSizes adds the smallest one, and
 * LooksRight turns the outcome into a GoogleTest result. Geometry is only meaningful once posted
 * layout events are delivered, so Settle runs before each look.
 */
#include "testsupport/Layout.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace testsupport {

namespace {

QString TextOf(const QWidget& w) {
  if (auto* l = qobject_cast<const QLabel*>(&w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(&w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(&w)) return g->title();
  return {};
}

// The widget's own class (also where it declares no meta-object of its own).
QString ClassOf(const QWidget& w) {
  int status = 0;
  // The demangled name is a malloc'ed buffer, hence the std::free below, which also accepts the
  // null of a failure.
  char* real = abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status);
  const QString name = status == 0 && real ? QString::fromLatin1(real) : QString::fromLatin1(w.metaObject()->className());
  std::free(real);
  return name;
}

std::string Name(const QWidget& w) {
  QString name = ClassOf(w);
  if (!w.objectName().isEmpty()) name += " #" + w.objectName();
  QString text = TextOf(w);
  if (!text.isEmpty()) {
    if (text.size() > 40) text = text.left(40) + "...";
    name += " \"" + text + "\"";
  }
  return name.toStdString();
}

std::string Size(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

std::string Rect(const QRect& r) {
  return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + Size(r.size()) + ")";
}

// Widgets made of inner parts that lay themselves out (and elide where
// they are meant to): judged from the outside only.
bool Composite(const QWidget& w) {
  // QScrollArea is itself a QAbstractScrollArea, so it has to be let through before the test
  // below; otherwise Walk would never reach the widgets inside it.
  if (qobject_cast<const QScrollArea*>(&w)) return false;
  // A list or view made by hand that scrolls its parts with scroll bars of
  // its own, as an item view does.
  for (QObject* o : w.children())
    if (qobject_cast<QScrollBar*>(o)) return true;
  return qobject_cast<const QAbstractScrollArea*>(&w) || qobject_cast<const QComboBox*>(&w) ||
         qobject_cast<const QAbstractSpinBox*>(&w) || qobject_cast<const QTabBar*>(&w) ||
         qobject_cast<const QMenuBar*>(&w) || qobject_cast<const QLineEdit*>(&w) ||
         qobject_cast<const QAbstractSlider*>(&w) || w.inherits("QWebEngineView") ||
         w.inherits("QCalendarWidget") || w.inherits("QPrintPreviewWidget");
}

// Helpers that float over others by design.
bool Floating(const QWidget& w) {
  return qobject_cast<const QRubberBand*>(&w) || qobject_cast<const QFocusFrame*>(&w) ||
         qobject_cast<const QSizeGrip*>(&w);
}

// A box drawn around other widgets: a group box, or a plain frame without
// children of its own (a rectangle or a line).
bool Box(const QWidget& w) {
  if (qobject_cast<const QGroupBox*>(&w)) return true;
  // Comparing the meta-object keeps out subclasses that declare their own, such as QLabel, which a
  // qobject_cast to QFrame would accept.
  return w.metaObject() == &QFrame::staticMetaObject;
}

// Turns a text with mnemonics into what is drawn. Doubled ampersands are parked as character 1
// while the single ones are removed: "&Save && Close" becomes "Save & Close".
QString Plain(QString text) {
  text.replace("&&", QString(QChar(1)));
  text.remove('&');
  text.replace(QChar(1), "&");
  return text;
}

// The group box's title rectangle, in the box's own coordinates.
QRect TitleRect(const QGroupBox& g) {
  // QGroupBox::initStyleOption is protected, so the option is filled by hand. The style places the
  // title by these values; a check box, for example, takes room beside it.
  QStyleOptionGroupBox option;
  option.initFrom(&g);
  option.text = g.title();
  option.lineWidth = 1;
  option.midLineWidth = 0;
  option.textAlignment = g.alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (g.isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
  if (g.isFlat()) option.features |= QStyleOptionFrame::Flat;
  return g.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &g);
}

// Adds at most one fault for the widget: the size its text needs against the room it has. A widget
// with the property "elides" set to true is passed over.
void CheckText(const QWidget& w, std::vector<std::string>& faults) {
  if (w.property("elides").toBool()) return;
  const QFontMetrics fm(w.font());
  const auto fault = [&](const QSize& need, const QRect& room) {
    faults.push_back(Name(w) + ": text needs " + Size(need) + " but has " + Size(room.size()));
  };
  if (auto* l = qobject_cast<const QLabel*>(&w)) {
    const QString text = l->text();
    if (text.isEmpty() || !l->pixmap().isNull()) return;
    // contentsRect() leaves out the frame but not the label's own margin, which therefore comes
    // off on all four sides.
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const bool rich =
        l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    QSize need;
    // Font metrics would measure the tags as text, so rich text is laid out in a document without
    // margin. With word wrap the width is set to the room's, and too much text shows up as height;
    // without it, idealWidth() gives the width needed.
    if (rich) {
      QTextDocument doc;
      doc.setDefaultFont(l->font());
      doc.setDocumentMargin(0);
      doc.setHtml(text);
      if (l->wordWrap()) doc.setTextWidth(room.width());
      need = QSize(int(std::ceil(l->wordWrap() ? doc.size().width() : doc.idealWidth())),
                   int(std::ceil(doc.size().height())));
    } else {
      int flags = int(l->alignment());
      if (l->wordWrap()) flags |= Qt::TextWordWrap;
      // A label treats an ampersand as a mnemonic only when it has a buddy; otherwise the
      // character is drawn and counts towards the width.
      const QString shown = l->buddy() ? Plain(text) : text;
      need = fm.boundingRect(room, flags, shown).size();
    }
    if (need.width() > room.width() || need.height() > room.height()) fault(need, room);
    return;
  }
  if (auto* g = qobject_cast<const QGroupBox*>(&w)) {
    if (g->title().isEmpty()) return;
    // The style sizes the title to its text: it must lie inside the box.
    const QRect title = TitleRect(*g);
    if (!g->rect().contains(title)) fault(title.size(), g->rect());
    return;
  }
  auto* b = qobject_cast<const QAbstractButton*>(&w);
  // Tool buttons are passed over because in their default style an icon takes the place of the
  // text.
  if (!b || qobject_cast<const QToolButton*>(b) || b->text().isEmpty()) return;
  QStyleOptionButton option;
  option.initFrom(b);
  option.text = b->text();
  option.icon = b->icon();
  option.iconSize = b->iconSize();
  // The style knows where each kind of button puts its contents. Whatever is neither a check box
  // nor a radio button is measured as a push button.
  QStyle::SubElement element = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(b)) element = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(b)) element = QStyle::SE_RadioButtonContents;
  QRect room = b->style()->subElementRect(element, &option, b);
  // A button of 100x30 has 80x22 left for its text here.
  if (element == QStyle::SE_PushButtonContents && w.inherits("CDropMenuButton"))
    room = b->rect().adjusted(5, 4, -15, -4);  // the drop-down arrow's room at the right
  QSize need(fm.horizontalAdvance(Plain(b->text())), fm.height());
  // The icon stands beside the text with a gap of 4, so an icon 16 wide adds 20.
  if (!b->icon().isNull() && element == QStyle::SE_PushButtonContents)
    need.rwidth() += b->iconSize().width() + 4;
  if (need.width() > room.width() || need.height() > room.height()) fault(need, room);
}

// Where a widget shows something, in its parent's coordinates: a label
// only where its text is drawn (a person does not see a label's empty
// room), any other widget all over.
QRect Drawn(const QWidget& w) {
  auto* l = qobject_cast<const QLabel*>(&w);
  // For these labels the plain measurement below would not tell what is drawn, so the whole widget
  // counts.
  if (!l || l->text().isEmpty() || !l->pixmap().isNull() || l->wordWrap() || l->frameShape() != QFrame::NoFrame ||
      Qt::mightBeRichText(l->text()))
    return w.geometry();
  const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
  const QRect text = QFontMetrics(l->font()).boundingRect(room, int(l->alignment()), l->text());
  // Clipped to the label, then moved into the parent's coordinates. A left-aligned text 50 wide in
  // a label 200 wide leaves the rest of the label free for a sibling.
  return text.intersected(l->rect()).translated(l->pos());
}

void Walk(const QWidget& parent, const QWidget& window, std::vector<std::string>& faults) {
  std::vector<const QWidget*> shown;
  for (QObject* o : parent.children()) {
    auto* c = qobject_cast<QWidget*>(o);
    // Child windows have positions of their own on the screen. isVisibleTo() asks whether the
    // child would show along with the window, so hidden pages and their contents stay out.
    if (!c || c->isWindow() || !c->isVisibleTo(&window) || c->size().isEmpty()) continue;
    shown.push_back(c);
  }
  const auto* area = qobject_cast<const QAbstractScrollArea*>(parent.parentWidget());
  // Contents may reach beyond a viewport, since scrolling brings them in; only the test against
  // the parent's rectangle is dropped, overlaps still count.
  const bool scrolled = area && area->viewport() == &parent;  // a scroll area's contents
  // Pages of a stack share one rectangle, and a scroll area arranges its viewport and bars itself,
  // so overlaps among these children are no faults.
  const bool stacked = qobject_cast<const QStackedWidget*>(&parent) ||
                       qobject_cast<const QStackedLayout*>(parent.layout()) ||
                       qobject_cast<const QAbstractScrollArea*>(&parent);
  const QRect inside(QPoint(0, 0), parent.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const QWidget& c = *shown[i];
    CheckText(c, faults);
    if (!scrolled && !Floating(c) && !inside.contains(c.geometry()))
      faults.push_back(Name(c) + " " + Rect(c.geometry()) + " lies outside its parent " + Name(parent) + " " +
                       Rect(inside));
    if (!stacked && !Floating(c))
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        const QWidget& d = *shown[j];
        if (Floating(d) || !Drawn(c).intersects(Drawn(d))) continue;
        // A box excuses an overlap only when it holds the sibling entirely. In a box at (0,0
        // 100x100), a button at (10,20 50x20) is held, while one at (80,20 50x20) crosses the edge
        // and is reported.
        const QWidget* box = Box(c) && c.geometry().contains(d.geometry())   ? &c
                             : Box(d) && d.geometry().contains(c.geometry()) ? &d
                                                                             : nullptr;
        if (box) {
          // A group box around a sibling: the sibling keeps off its title.
          const QWidget* held = box == &c ? &d : &c;
          if (auto* g = qobject_cast<const QGroupBox*>(box); g && !g->title().isEmpty()) {
            // TitleRect answers in the box's coordinates, while the sibling's geometry is in the
            // parent's, so the title is moved by the box's position.
            const QRect title = TitleRect(*g).translated(g->pos());
            if (title.intersects(held->geometry()))
              faults.push_back(Name(*held) + " covers the title of " + Name(*g));
          }
          continue;
        }
        faults.push_back(Name(c) + " " + Rect(c.geometry()) + " overlaps " + Name(d) + " " + Rect(d.geometry()));
      }
    // A group box's own children keep off its title too.
    if (auto* g = qobject_cast<const QGroupBox*>(&parent); g && !g->title().isEmpty() && !Floating(c))
      if (TitleRect(*g).intersects(c.geometry())) faults.push_back(Name(c) + " covers the title of " + Name(*g));
    // A composite child has had its outside judged above; its inner parts are not visited.
    if (!Composite(c)) Walk(c, window, faults);
  }
}

void Settle() {
  // Layout requests go first because carrying them out resizes widgets and can post further
  // events, which the second call then delivers.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::sendPostedEvents();
}

}  // namespace

std::vector<std::string> LayoutFaults(QWidget& window) {
  Settle();
  std::vector<std::string> faults;
  Walk(window, window, faults);
  return faults;
}

// Looks at the window at its current size and, unless that is fixed or already the smallest, at
// its smallest size too. The window is shown for this if it was hidden; size and visibility are
// put back afterwards.
std::vector<std::string> LayoutFaultsAtSizes(QWidget& window) {
  const bool wasShown = window.isVisible();
  if (!wasShown) window.show();
  Settle();
  const QSize standard = window.size();
  std::vector<std::string> faults;
  for (const std::string& f : LayoutFaults(window)) faults.push_back("at " + Size(standard) + ": " + f);
  QSize smallest = window.minimumSize();
  // The larger value counts in each direction: a minimum of 200x50 with a hint of 120x80 gives
  // 200x80. Without a layout or a hint of its own, a widget's hint is invalid and is ignored.
  if (window.minimumSizeHint().isValid()) smallest = smallest.expandedTo(window.minimumSizeHint());
  const bool fixed = window.minimumSize() == window.maximumSize();
  if (smallest.isEmpty() && !fixed) {
    // A program's window the user can shrink to nothing; a plain widget a
    // test hosts a control in is looked at as it is.
    if (qobject_cast<QDialog*>(&window) || qobject_cast<QMainWindow*>(&window))
      faults.push_back(Name(window) + " can be made any size: it has neither a layout nor a minimum size");
  } else if (!fixed && smallest != standard) {
    window.resize(smallest);
    Settle();
    // Read back after the resize, so that the faults name the size the window really took.
    const QSize now = window.size();
    for (const std::string& f : LayoutFaults(window)) faults.push_back("at " + Size(now) + ": " + f);
    window.resize(standard);
    Settle();
  }
  if (!wasShown) window.hide();
  return faults;
}

::testing::AssertionResult LooksRight(QWidget& window) {
  const std::vector<std::string> faults = LayoutFaultsAtSizes(window);
  if (faults.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  // All faults go into one message, a line each, so a single failed assertion shows the whole
  // list.
  result << Name(window) << " \"" << window.windowTitle().toStdString() << "\":";
  for (const std::string& f : faults) result << "\n  " << f;
  return result;
}

}  // namespace testsupport
