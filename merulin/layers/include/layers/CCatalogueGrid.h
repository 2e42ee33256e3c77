// What the two catalogue grids share (the material grid and the structure
// grid): a tree-list grid that is never edited in place and cannot be
// dragged, with one check box per row deciding which catalogue entries the
// layer and element pages offer, six item images (0/1 folder collapsed and
// expanded, 2 yellow, 3 green, 4 blue, 5 red blocks), column widths kept in
// a profile section and the texts of the cleared rows kept as a profile
// string list under "ConfigManager".
//
// Each record keeps beside its shown text the entry's catalogue name; the
// hidden-entry list stores that name (a numbered material is stored as its
// bare name, the form the layer pages compare), and a row is shown cleared
// when either its text or its name is in the list.
//
// Group searches look at a node and its direct children only, so a group
// name never matches an entry further down the tree.
#pragma once

#include <QList>
#include <QPixmap>

#include <functional>
#include <string>
#include <vector>

#include "corelet/CSortStringArray.h"
#include "guikit/CTreeListCtrl.h"

namespace merulin {

struct CatalogueRecord : guikit::CTreeListItemData {
  std::string name;  // the catalogue name (the text for group rows)
};

struct GridColumn {
  int title;          // string id
  const char* value;  // profile value of the width
  int width;          // default width
  bool right;         // right-aligned
};

class CCatalogueGrid : public guikit::CTreeListCtrl {
 public:
  CCatalogueGrid(const char* section, const char* hiddenValue, std::vector<GridColumn> columns,
                 QWidget* parent = nullptr);

  // Columns with their stored widths (5 at least), check boxes, images and
  // the hidden-entry list.
  void Initialize();
  // The grid's item images.
  static const QList<QPixmap>& Images();

  // A record checked unless its text or name is hidden; image -1 (folders).
  CatalogueRecord* MakeRecord(const std::string& text, const std::string& name) const;
  bool IsHidden(const std::string& text) const;
  // The first top-level node with the text, or null.
  guikit::CTreeListNode* FindRoot(const std::string& text) const;
  // node itself when its text equals text, else its first direct child
  // with that text, else null (compared with regard to case).
  static guikit::CTreeListNode* FindItem(guikit::CTreeListNode* node, const std::string& text);
  // A new top-level node, its row ticked when the record is.
  guikit::CTreeListNode* AddRoot(CatalogueRecord* record);
  // A new child; its row is shown when the parent is expanded.
  guikit::CTreeListNode* AddChild(guikit::CTreeListNode* parent, CatalogueRecord* record);
  // Deletes the node's row and node, then its parent when that was left
  // without children (one level only).
  void RemoveNode(guikit::CTreeListNode* node);
  // Expands the node's ancestors, selects its row and tells the selection.
  void SelectNode(guikit::CTreeListNode* node);
  // Sorts every top-level node's subtree (the top-level order stays),
  // selects the first top-level row and tells the selection.
  void SortAll();
  // Widths and the hidden-entry list (names of all cleared rows, depth
  // first) into the profile; the list write's result.
  bool SaveSettings();

  // Runs after each change of the selected row (null: no row or none).
  void SetSelectionHandler(std::function<void(guikit::CTreeListNode*)> handler) { onSelection_ = std::move(handler); }
  void SetDoubleClickHandler(std::function<void()> handler) { onDoubleClick_ = std::move(handler); }
  // The record of a node (null for none).
  static CatalogueRecord* Record(const guikit::CTreeListNode* node);

  // Hooks of the tree-list grid.
  int GetItemImage(const guikit::CTreeListNode* node) override;
  void OnItemClicked(const HitTest&) override {}
  bool IsReadOnly() override { return true; }
  bool CanDragItem(int) override { return false; }
  // A group's new state goes to all its descendants.
  void OnCheckChanged(int row) override;

 protected:
  void SetCheckRecursive(guikit::CTreeListNode* node, int state);
  void TellSelection();
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const char* section_;
  const char* hiddenValue_;
  std::vector<GridColumn> columns_;
  zel::CSortStringArray hidden_;
  std::function<void(guikit::CTreeListNode*)> onSelection_;
  std::function<void()> onDoubleClick_;
  int told_ = -2;
  guikit::CTreeListNode* toldNode_ = nullptr;
};

}  // namespace merulin
