/*
 * Builds popup menus from an XML file and turns a chosen command id back into the name of a
 * method. CreatePopupMenu comes first: it loads the file and writes consecutive ids into its
 * string items, and the other lookups read those ids from the same tree in xml_. TrackSectionPopup
 * fills the menu from a named POPUP through FillSection and shows it, and GetMethodName finds the
 * METHOD text for the id it answers. CDropMenuButton shows small built-in menus instead, but
 * through the same replaceable Tracker.
 */
#include "guikit/CZelPopupMenu.h"

#include <QAction>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "corelet/CMonitor.h"
#include "corelet/CXmlStruct.h"

namespace guikit {

namespace {

using zel::CXmlItemHandle;
using zel::CXmlStruct;

bool Is(const CXmlStruct& xml, CXmlItemHandle item, const char* name) {
  return QString::fromStdString(xml.GetElementName(item)).compare(name, Qt::CaseInsensitive) == 0;
}

bool IsTrue(const CXmlStruct& xml, CXmlItemHandle item, const char* attribute) {
  return QString::fromStdString(xml.GetAttributValue(item, attribute)).compare("TRUE", Qt::CaseInsensitive) == 0;
}

// Looks at direct children and takes the first match; an item without such a child gives an empty
// string.
std::string ChildText(const CXmlStruct& xml, CXmlItemHandle item, const char* name) {
  for (CXmlItemHandle c = xml.GetChildItem(item); c; c = xml.GetNextSiblingItem(c))
    if (Is(xml, c, name)) return xml.GetElementValue(c);
  return {};
}

// An empty or non-numeric ID becomes 0, the same value the tracker answers when a menu is closed
// without a choice.
int Id(const CXmlStruct& xml, CXmlItemHandle item) {
  return static_cast<int>(std::strtol(xml.GetAttributValue(item, "ID").c_str(), nullptr, 10));
}

// An ITEM's entry: a separator, a command, or nothing for another type.
void AddItem(const CXmlStruct& xml, CXmlItemHandle item, QMenu& menu) {
  const std::string type = xml.GetAttributValue(item, "TYPE");
  if (type == "SEPARATOR") {
    menu.addSeparator();
  } else if (type == "STRING") {
    QAction* a = menu.addAction(QString::fromStdString(ChildText(xml, item, "STRING")));
    a->setData(Id(xml, item));
  }
}

// A submenu: hidden items skipped, a nested POPUP shown whatever its ADMIN.
void AddSubmenu(const CXmlStruct& xml, CXmlItemHandle popup, QMenu& parent) {
  QMenu* sub = parent.addMenu(QString::fromStdString(xml.GetAttributValue(popup, "NAME")));
  for (CXmlItemHandle c = xml.GetChildItem(popup); c; c = xml.GetNextSiblingItem(c)) {
    if (Is(xml, c, "ITEM")) {
      if (!IsTrue(xml, c, "ADMIN")) AddItem(xml, c, *sub);
    } else if (Is(xml, c, "POPUP")) {
      AddSubmenu(xml, c, *sub);
    }
  }
}

// The first POPUP in document order whose NAME is section.
CXmlItemHandle FindSection(const CXmlStruct& xml, CXmlItemHandle from, const std::string& section) {
  for (CXmlItemHandle c = from; c; c = xml.GetNextSiblingItem(c)) {
    if (Is(xml, c, "POPUP") && xml.GetAttributValue(c, "NAME") == section) return c;
    // Depth first: the whole subtree of a node is searched before its next sibling, so a nested
    // POPUP can be found as a section too.
    if (CXmlItemHandle found = FindSection(xml, xml.GetChildItem(c), section)) return found;
  }
  return {};
}

// Compares ids as text, which fits the plain decimal numbers CreatePopupMenu writes. An item whose
// ID was emptied there matches no command number.
CXmlItemHandle FindItemWithId(const CXmlStruct& xml, CXmlItemHandle from, const std::string& id) {
  for (CXmlItemHandle c = from; c; c = xml.GetNextSiblingItem(c)) {
    if (Is(xml, c, "ITEM") && xml.GetAttributValue(c, "ID") == id) return c;
    if (CXmlItemHandle found = FindItemWithId(xml, xml.GetChildItem(c), id)) return found;
  }
  return {};
}

}  // namespace

CZelPopupMenu::CZelPopupMenu() = default;
CZelPopupMenu::~CZelPopupMenu() = default;

// Returns a reference to the one shared function, so a caller can replace it and so change how
// both the XML menus and the drop buttons are shown. The default blocks in exec() until the menu
// closes and answers 0 if nothing was chosen.
std::function<int(QMenu&, const QPoint&)>& CZelPopupMenu::Tracker() {
  static std::function<int(QMenu&, const QPoint&)> tracker = [](QMenu& menu, const QPoint& at) {
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : 0;
  };
  return tracker;
}

// Numbers from firstId to lastId inclusive: with 100 and 101, three string items get 100, 101 and
// an empty ID. Running out of ids is logged once and still returns true. A file that cannot be
// read resets xml_, after which the lookups answer with their empty results.
bool CZelPopupMenu::CreatePopupMenu(const std::string& path, int firstId, int lastId) {
  path_ = path;
  firstId_ = nextId_ = firstId;
  lastId_ = lastId;
  xml_ = std::make_unique<CXmlStruct>();
  if (xml_->ReadDataFile(path, 0) != 0) {
    zel::CMonitor::getMonitor()->send(3, "CZelPopupMenu::CreatePopupMenu - error reading configfile: " + path);
    xml_.reset();
    return false;
  }
  // Every string item in document order, children before the next sibling.
  bool full = false;
  // A std::function and not a plain lambda, because it calls itself for the children.
  std::function<void(CXmlItemHandle)> number = [&](CXmlItemHandle item) {
    for (; item; item = xml_->GetNextSiblingItem(item)) {
      if (Is(*xml_, item, "ITEM") &&
          QString::fromStdString(xml_->GetAttributValue(item, "TYPE")).compare("STRING", Qt::CaseInsensitive) == 0) {
        if (!xml_->IsAttribut(item, "ID")) xml_->AddAttribut(item, "ID", "");
        // Tested before an id is taken, so lastId_ itself is still given out.
        if (nextId_ > lastId_ && !full) {
          full = true;
          zel::CMonitor::getMonitor()->send(
              4, "CZelPopupMenu::CreatePopupMenu - more items than command ids, numbering stopped: " + path);
        }
        // Past the range an item keeps no id of the file's: it runs nothing.
        if (full)
          xml_->SetAttributValue(item, "ID", std::string_view());
        else
          xml_->SetAttributValue(item, "ID", nextId_++);
      }
      number(xml_->GetChildItem(item));
    }
  };
  number(xml_->GetRootItem());
  return true;
}

bool CZelPopupMenu::FillSection(const std::string& section, QMenu& menu) const {
  // Cleared before the checks, so a false answer leaves an empty menu and not the previous
  // section's entries.
  menu.clear();
  if (!xml_) return false;
  const CXmlItemHandle popup = FindSection(*xml_, xml_->GetRootItem(), section);
  if (!popup) return false;
  for (CXmlItemHandle c = xml_->GetChildItem(popup); c; c = xml_->GetNextSiblingItem(c)) {
    // On the section's own level ADMIN hides a nested POPUP as well as an ITEM, unlike inside a
    // submenu.
    if (IsTrue(*xml_, c, "ADMIN")) continue;
    if (Is(*xml_, c, "ITEM"))
      AddItem(*xml_, c, menu);
    else if (Is(*xml_, c, "POPUP"))
      AddSubmenu(*xml_, c, menu);
  }
  return true;
}

int CZelPopupMenu::TrackSectionPopup(const std::string& section, const QPoint& at, QWidget* owner) {
  // An unknown or empty section answers 0 like a dismissed menu, without calling the tracker.
  if (!FillSection(section, menu_) || menu_.isEmpty()) return 0;
  // The owner handles the command id answered; the menu stays the
  // object's own (a parent would delete it with itself).
  (void)owner;
  return Tracker()(menu_, at);
}

// The first direct child marked DEFAULT decides; deeper levels are not searched. The answer is -1
// without a loaded file, a matching section or a marked child, but 0 if the marked item was left
// without an id.
int CZelPopupMenu::GetDefaultCommand(const std::string& section) const {
  if (!xml_) return -1;
  const CXmlItemHandle popup = FindSection(*xml_, xml_->GetRootItem(), section);
  if (!popup) return -1;
  for (CXmlItemHandle c = xml_->GetChildItem(popup); c; c = xml_->GetNextSiblingItem(c))
    if (IsTrue(*xml_, c, "DEFAULT")) return Id(*xml_, c);
  return -1;
}

std::string CZelPopupMenu::GetMethodName(int commandId) const {
  if (!xml_) return {};
  const CXmlItemHandle item = FindItemWithId(*xml_, xml_->GetRootItem(), std::to_string(commandId));
  return item ? ChildText(*xml_, item, "METHOD") : std::string();
}

// ---------------------------------------------------------------- drop button

CDropMenuButton::CDropMenuButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

// An id of 0 marks a separator, so no command may use it. An unknown menuId gives an empty list,
// which makes ShowMenu answer 0 without opening anything.
std::vector<std::pair<int, QString>> CDropMenuButton::MenuResource(int menuId) {
  switch (menuId) {
    case 1121:
      return {{32773, QString::fromUtf8("Material einfügen ...")}, {32775, "Schichtaufbau kopieren ..."}};
    case 1122:
      return {{32785, "2D - Proportionalansicht"}, {32786, "2D - Glaser-Diagramm"},
              {32787, "2D - Temperaturverlauf"},   {0, {}},
              {32792, "3D - Bauteilansicht"},      {0, {}},
              {32794, "Schallschutz"},             {32795, "Brandschutz"}};
    default:
      return {};
  }
}

int CDropMenuButton::ShowMenu(int menuId) {
  // The menu lives on the stack, so the tracker has to be finished with it when it returns.
  QMenu menu(this);
  for (const auto& [id, text] : MenuResource(menuId)) {
    if (id == 0)
      menu.addSeparator();
    else
      menu.addAction(text)->setData(id);
  }
  if (menu.isEmpty()) return 0;
  // The point is the button's lower left corner in screen coordinates, so the menu drops down
  // below it.
  return CZelPopupMenu::Tracker()(menu, mapToGlobal(QPoint(0, height())));
}

void CDropMenuButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString text = option.text;
  // The style draws the button without its caption; the text is drawn below in a rectangle that
  // leaves more room on the right, where the arrow stands.
  option.text.clear();
  p.drawControl(QStyle::CE_PushButton, option);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  const int right = width(), y0 = height() / 2 - 2;
  // Five rows, each a pixel shorter at both ends, form a triangle pointing down. At width 100 the
  // first runs from x 81 to 89 and the last is the single point 85.
  for (int i = 0; i < 5; ++i) p.drawLine(right - 19 + i, y0 + i, right - 10 - i - 1, y0 + i);
  if (!text.isEmpty())
    p.drawText(rect().adjusted(5, 4, -15, -4), Qt::AlignCenter, text);
}

}  // namespace guikit
