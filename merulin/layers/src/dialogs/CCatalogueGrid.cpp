/*
 * Shows catalogue entries as a tree with check boxes and keeps column widths and unticked entries
 * in the profile between runs. Initialize() has to run before records are made, because
 * MakeRecord() takes the tick from the list of hidden entries read there. Mouse and keyboard
 * events go through the base class first, then TellSelection() passes a changed selection to the
 * handler. SaveSettings() writes widths and unticked entries back.
 */
#include "layers/CCatalogueGrid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <functional>

#include "guikit/CRegAccess.h"
#include "guikit/Strings.h"

using guikit::CRegAccess;
using guikit::CTreeListCtrl;
using guikit::CTreeListNode;
using guikit::LoadString;

namespace merulin {

namespace {

// The application name is part of the place, so it has to be the same when settings are read and
// when they are written.
CRegAccess Profile() { return CRegAccess("Halvemark", QCoreApplication::applicationName().toStdString()); }

QPixmap Folder(bool open) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(QColor(128, 96, 0));
  g.setBrush(QColor(255, 220, 96));
  g.drawRect(1, 3, 6, 2);
  if (open) {
    g.drawRect(1, 5, 12, 8);
    g.setBrush(QColor(255, 236, 160));
    g.drawPolygon(QPolygon({QPoint(3, 8), QPoint(15, 8), QPoint(13, 13), QPoint(1, 13)}));
  } else {
    g.drawRect(1, 5, 13, 8);
  }
  return p;
}

QPixmap Blocks(const QColor& colour) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(colour.darker(160));
  g.setBrush(colour);
  g.drawRect(1, 8, 6, 6);
  g.drawRect(8, 8, 6, 6);
  g.drawRect(4, 1, 6, 6);
  return p;
}

}  // namespace

CCatalogueGrid::CCatalogueGrid(const char* section, const char* hiddenValue, std::vector<GridColumn> columns,
                               QWidget* parent)
    : CTreeListCtrl(parent), section_(section), hiddenValue_(hiddenValue), columns_(std::move(columns)) {
  setObjectName("4097");
}

// The order is fixed by GetItemImage() and by the image numbers in the records: 0 closed folder, 1
// open folder, 2 yellow blocks, 3 green, 4 blue, 5 red. New images go at the end. The pixmaps are
// drawn on the first call, which needs a running GUI application.
const QList<QPixmap>& CCatalogueGrid::Images() {
  static const QList<QPixmap> images{Folder(false),         Folder(true),          Blocks(QColor(240, 200, 0)),
                                     Blocks(QColor(0, 170, 0)), Blocks(QColor(40, 90, 220)), Blocks(QColor(210, 30, 30))};
  return images;
}

void CCatalogueGrid::Initialize() {
  const CRegAccess profile = Profile();
  QStringList titles;
  std::vector<int> widths;
  for (const GridColumn& c : columns_) {
    const QString title = LoadString(c.title);
    titles << title;
    // Without a stored width the title is not cut.
    const int fallback = std::max(c.width, fontMetrics().horizontalAdvance(title) + 16);
    // A stored width of 0 comes back as 5, so no column starts out invisible.
    widths.push_back(std::max(5, profile.GetProfileInt(section_, c.value, fallback)));
  }
  SetColumns(titles, widths);
  for (std::size_t c = 0; c < columns_.size(); ++c)
    SetColumnAlignment(static_cast<int>(c), columns_[c].right ? Qt::AlignRight : Qt::AlignLeft);
  SetCheckBoxes(true);
  SetImageList(Images());
  SetImageSize(16, 16);
  hidden_.RemoveAll();
  profile.GetProfileStringArray("ConfigManager", hiddenValue_, hidden_);
}

bool CCatalogueGrid::IsHidden(const std::string& text) const { return hidden_.Find(text, true) >= 0; }

// An entry starts unticked if either its text or its name is in the hidden list. Both are tried
// because SaveSettings() stores the name where there is one and the text otherwise. The caller
// gets a bare pointer and hands it to AddRoot() or AddChild().
CatalogueRecord* CCatalogueGrid::MakeRecord(const std::string& text, const std::string& name) const {
  auto* record = new CatalogueRecord;
  record->text = text;
  record->name = name;
  record->checked = IsHidden(text) || IsHidden(name) ? 0 : 1;
  return record;
}

// Null for a null node and for a node whose data is not a CatalogueRecord.
CatalogueRecord* CCatalogueGrid::Record(const CTreeListNode* node) {
  return node ? dynamic_cast<CatalogueRecord*>(node->Data()) : nullptr;
}

CTreeListNode* CCatalogueGrid::FindRoot(const std::string& text) const {
  for (int i = 0; i < GetRootCount(); ++i)
    if (GetRootItem(i)->Data()->text == text) return GetRootItem(i);
  return nullptr;
}

// Looks at the node itself and its direct children, not deeper.
CTreeListNode* CCatalogueGrid::FindItem(CTreeListNode* node, const std::string& text) {
  if (!node) return nullptr;
  if (node->Data()->text == text) return node;
  for (const auto& child : node->Children())
    if (child->Data()->text == text) return child.get();
  return nullptr;
}

CTreeListNode* CCatalogueGrid::AddRoot(CatalogueRecord* record) {
  // Read before the insert and put on the row afterwards, since the row number is known only then.
  const bool ticked = record->checked != 0;
  CTreeListNode* node = InsertRootItem(record);
  if (ticked) SetRowCheck(node->Row(), true);
  return node;
}

CTreeListNode* CCatalogueGrid::AddChild(CTreeListNode* parent, CatalogueRecord* record) {
  // The child gets a row at once only if its parent is open and has a row itself. Below a closed
  // parent it waits for the expansion.
  const bool shown = parent && !parent->IsCollapsed() && FindItemRow(parent) >= 0;
  CTreeListNode* node = InsertItem(parent, record, shown);
  viewport()->update();
  return node;
}

void CCatalogueGrid::RemoveNode(CTreeListNode* node) {
  if (!node) return;
  // Fetched first, because the node is gone after DeleteItem(). A parent left without children is
  // removed too, but the climb ends there: with type, group and one entry, the entry and the group
  // go and the type stays.
  CTreeListNode* parent = node->Parent();
  DeleteItem(node, FindItemRow(node));
  RenumberRows();
  if (parent && parent->Children().empty()) {
    DeleteItem(parent, FindItemRow(parent));
    RenumberRows();
  }
  TellSelection();
}

void CCatalogueGrid::SelectNode(CTreeListNode* node) {
  if (!node) return;
  SelectItem(node);
  TellSelection();
}

void CCatalogueGrid::SortAll() {
  for (int i = 0; i < GetRootCount(); ++i) {
    CTreeListNode* root = GetRootItem(i);
    const bool open = !root->IsCollapsed();
    // Sorting reorders the children: their rows are made again.
    if (open) Collapse(root);
    SortChildren(root, true);
    if (open) Expand(root, FindItemRow(root));
  }
  SetSelectedRow(GetRootCount() > 0 ? 0 : -1);
  // No row has the number -2 and it is not the -1 for no selection either, so the handler is told
  // even if row and node are the same as before.
  told_ = -2;
  TellSelection();
}

// Goes over the records, not the rows, so entries below closed nodes are saved too. The new list
// replaces the stored one. The result tells only whether that list was written, not the widths.
bool CCatalogueGrid::SaveSettings() {
  CRegAccess profile = Profile();
  for (std::size_t c = 0; c < columns_.size(); ++c)
    profile.WriteProfileInt(section_, columns_[c].value, GetColumnWidth(static_cast<int>(c)));
  std::vector<std::string> list;
  std::function<void(const CTreeListNode*)> walk = [&](const CTreeListNode* node) {
    if (node->Data()->checked == 0) {
      const CatalogueRecord* record = Record(node);
      list.push_back(record && !record->name.empty() ? record->name : node->Data()->text);
    }
    for (const auto& child : node->Children()) walk(child.get());
  };
  for (int i = 0; i < GetRootCount(); ++i) walk(GetRootItem(i));
  return profile.WriteProfileStringArray("ConfigManager", hiddenValue_, list);
}

// An image other than -1 in the record wins. With -1 the state decides: 2 for a node without
// children, 0 for a closed one, 1 for an open one.
int CCatalogueGrid::GetItemImage(const CTreeListNode* node) {
  if (!node || !node->Data()) return 0;
  if (node->Data()->image != -1) return node->Data()->image;
  if (node->Children().empty()) return 2;
  return node->IsCollapsed() ? 0 : 1;
}

void CCatalogueGrid::SetCheckRecursive(CTreeListNode* node, int state) {
  for (const auto& child : node->Children()) {
    child->Data()->checked = state;
    // Children of a closed node have no row to tick. Their record holds the state, and the descent
    // goes on below them all the same.
    if (!node->IsCollapsed()) {
      const int row = FindItemRow(child.get());
      if (row >= 0) SetRowCheck(row, state != 0);
    }
    SetCheckRecursive(child.get(), state);
  }
}

void CCatalogueGrid::OnCheckChanged(int row) {
  CTreeListNode* node = GetItemAt(row);
  if (node) SetCheckRecursive(node, node->Data()->checked);
}

void CCatalogueGrid::TellSelection() {
  const int row = GetSelectedRow();
  CTreeListNode* node = row >= 0 ? GetItemAt(row) : nullptr;
  // Row and node are both compared: if row 3 is deleted, the entry below moves up to row 3, the
  // number is the same but the node is not. Both are stored before the handler runs, so a nested
  // call does not report the same selection again.
  if (row == told_ && node == toldNode_) return;
  told_ = row;
  toldNode_ = node;
  if (onSelection_) onSelection_(node);
}

void CCatalogueGrid::mousePressEvent(QMouseEvent* event) {
  // The base class moves the selection, so it has to come before TellSelection(). The same goes
  // for the keys.
  CTreeListCtrl::mousePressEvent(event);
  TellSelection();
}

void CCatalogueGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click opens the row's entry; it does not expand or collapse.
  const HitTest hit = HitTestAt(event->position().toPoint());
  if (hit.row < 0 || hit.onCheckBox || hit.onButton) {
    CTreeListCtrl::mouseDoubleClickEvent(event);
    return;
  }
  // The double-click handler gets no argument and works on the current entry, so the row is
  // selected and reported first.
  SetSelectedRow(hit.row);
  TellSelection();
  if (onDoubleClick_)
    onDoubleClick_();
  else
    CTreeListCtrl::mouseDoubleClickEvent(event);
}

void CCatalogueGrid::keyPressEvent(QKeyEvent* event) {
  CTreeListCtrl::keyPressEvent(event);
  TellSelection();
}

}  // namespace merulin
