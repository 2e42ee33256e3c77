/*
 * Manages the wall, ceiling and roof structures of a catalogue in a tree of type, group and
 * structure. FillGrid() reads the collection into the grid; a selection there is looked up in the
 * collection again by name and becomes current_, on which Copy, Delete and Properties work. After
 * each change the handlers bring grid and collection into step and mark the part as modified.
 * Model calls report failure as ModelError, which the button handlers catch and log.
 */
#include "layers/CConfigWallstructureDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "guikit/Strings.h"
#include "hmqt/Runners.h"
#include "layers/CWallStructureConfigDlg.h"
#include "layers/CataloguePart.h"
#include "layers/ComValues.h"
#include "layers/StructureCheck.h"
#include "presetto.h"

using guikit::CResizeDialog;
using guikit::CTreeListNode;
using guikit::LoadString;

using merulin::Check;
using merulin::GetText;
using merulin::GetValue;
using merulin::Log;
using merulin::ModelError;

namespace {

// What the grid shows of one structure. u is filled even when noU names a defect; ColumnTexts()
// chooses between them.
struct StructureValues {
  std::string type, group, name, fire, description;
  double u, rw;
  std::string noU;  // the U-value defect, "" for none
  bool shipped;
};

com::ComPtr<IZelWallStructureGroup> GroupOf(IZelWallStructure* s) {
  com::ComPtr<IZelWallStructureGroup> group;
  Check(s->get_WallStructureGroup(&group));
  // A call that succeeds but gives no group counts as an error too, so callers can use the result
  // without a test.
  if (!group) throw ModelError(E_POINTER);
  return group;
}

// Throws ModelError on a null structure or a failed read. Type and group are trimmed because they
// serve as keys for the tree nodes; the name is taken as it is.
StructureValues Read(IZelWallStructure* s) {
  if (!s) throw ModelError(E_POINTER);
  StructureValues v;
  com::ComPtr<IZelWallStructureGroup> group = GroupOf(s);
  v.type = merulin::Trimmed(GetText(group.get(), &IZelWallStructureGroup::get_Type));
  v.group = merulin::Trimmed(GetText(group.get(), &IZelWallStructureGroup::get_Name));
  v.name = GetText(s, &IZelWallStructure::get_Name);
  v.u = merulin::ToReal(GetValue(s, &IZelWallStructure::get_UValue));
  v.noU = merulin::CheckStructure(s).Brief();
  v.rw = merulin::ToReal(GetValue(s, &IZelWallStructure::get_SoundReductionIndex));
  v.fire = GetText(s, &IZelWallStructure::get_FireResistanceClass);
  v.description = GetText(s, &IZelWallStructure::get_ReportText);
  // Only the first line fits the column: "a\nb" becomes "a". Without a line break find() gives
  // npos and the whole text stays.
  v.description = v.description.substr(0, v.description.find('\n'));
  v.shipped = merulin::ToFlag(GetValue(s, &IZelWallStructure::get_Default));
  return v;
}

// The order has to follow the columns U, Rw, Fire and Description in the grid's constructor. The
// first column shows the record's text and is not in this list.
std::vector<std::string> ColumnTexts(const StructureValues& v) {
  // A structure whose layers allow no U-value shows the dash and why, not
  // the U-value stored for it.
  const std::string u = v.noU.empty() ? merulin::Fixed2(v.u).toStdString()
                                      : std::string(merulin::kNoUValue) + " " + v.noU;
  return {u, merulin::Fixed2(v.rw).toStdString(), v.fire, v.description};
}

// InsertStructure() gives each structure image 2 or 3, so -1 marks types and groups. The test is
// needed because a group and a structure below the same type can have the same text.
bool IsGroupNode(const CTreeListNode* node) { return node && node->Data()->image == -1; }

}  // namespace

// ---- the grid

CConfigWallstructureGrid::CConfigWallstructureGrid(QWidget* parent)
    : CCatalogueGrid("ConfigWallstructureDlg", "ConfigWallstructure",
                     {{61505, "Wallstructure", 380, false},
                      {61506, "U", 80, true},
                      {61510, "Rw", 80, true},
                      {61511, "Fire", 100, true},
                      {61507, "Description", 260, false}},
                     parent) {}

// The owner is set before the handlers, since OnSelection() does nothing without one. A double
// click acts like the Properties button.
void CConfigWallstructureGrid::Initialize(CConfigWallstructureDlg* owner) {
  owner_ = owner;
  CCatalogueGrid::Initialize();
  SetSelectionHandler([this](CTreeListNode* node) { OnSelection(node); });
  SetDoubleClickHandler([this] {
    if (owner_) owner_->OnProperties();
  });
}

// The result is also the key of the root node. A type other than the three known ones keeps its
// own text and so gets a root of its own.
std::string CConfigWallstructureGrid::TypeText(const std::string& type) {
  if (type == "wall") return LoadString(61497).toStdString();
  if (type == "ceiling") return LoadString(61498).toStdString();
  if (type == "roof") return LoadString(61499).toStdString();
  return type;
}

// Gives the node below which a structure belongs, making type and group where they are missing. An
// empty group means the type node itself. Null comes back only when adding the group throws.
CTreeListNode* CConfigWallstructureGrid::FindOrInsertGroup(const std::string& type, const std::string& group) {
  const std::string text = TypeText(type);
  CTreeListNode* node = FindRoot(text);
  if (!node) {
    merulin::CatalogueRecord* record = MakeRecord(text, text);
    // A type is ticked even if its text is in the hidden list; OnCheckChanged() keeps it that way.
    record->checked = 1;
    node = AddRoot(record);
  }
  if (group.empty()) return node;
  for (const auto& child : node->Children())
    if (IsGroupNode(child.get()) && child->Data()->text == group) return child.get();
  try {
    return AddChild(node, MakeRecord(group, group));
  } catch (...) {
    Log(3, "CConfigWallstructureGrid::InsertSubgroup - unexpected error adding subgroup");
    return nullptr;
  }
}

// Lets no exception out, so one structure that cannot be read does not end the loop in FillGrid().
// It does not look for an entry of the same name: inserting twice gives two rows.
bool CConfigWallstructureGrid::InsertStructure(IZelWallStructure* structure) {
  try {
    const StructureValues v = Read(structure);
    CTreeListNode* parent = FindOrInsertGroup(v.type, v.group);
    if (!parent) return false;
    merulin::CatalogueRecord* record = MakeRecord(v.name, v.name);
    record->columns = ColumnTexts(v);
    // Indexes into Images(): yellow blocks for a shipped structure, green for one of the user's.
    record->image = v.shipped ? 2 : 3;
    AddChild(parent, record);
    return true;
  } catch (...) {
    Log(3, "CConfigWallstructureGrid::InsertStructure - unexpected error adding structure");
    return false;
  }
}

// Searches by the type, group and name the structure has now, not by those it had when inserted.
// The way through FindOrInsertGroup() adds a type or group that is not in the tree yet. Unlike
// InsertStructure() it passes on a ModelError from Read().
CTreeListNode* CConfigWallstructureGrid::FindStructure(IZelWallStructure* structure) {
  const StructureValues v = Read(structure);
  CTreeListNode* parent = FindOrInsertGroup(v.type, v.group);
  if (!parent) return nullptr;
  for (const auto& child : parent->Children())
    if (!IsGroupNode(child.get()) && child->Data()->text == v.name) return child.get();
  return nullptr;
}

bool CConfigWallstructureGrid::SelectStructure(IZelWallStructure* structure) {
  CTreeListNode* node = FindStructure(structure);
  if (!node) return false;
  SelectNode(node);
  return true;
}

// The depth decides: for type, group, structure the parent has a parent itself and its text is the
// group. A type row or an invalid row is logged and gives an empty text.
std::string CConfigWallstructureGrid::GetSubGroup(int row) const {
  const CTreeListNode* node = GetItemAt(row);
  if (!node || !node->Parent()) {
    Log(3, "CConfigWallstructureGrid::GetSubGroup - error getting item data");
    return {};
  }
  // A structure directly below its type has no group.
  return node->Parent()->Parent() ? node->Parent()->Data()->text : std::string();
}

// Works by row, so it also finds a structure whose group has changed in the model since it was
// inserted. RemoveStructure() would look below the new group.
bool CConfigWallstructureGrid::DeleteStructure(int row) {
  CTreeListNode* node = GetItemAt(row);
  if (!node) return false;
  RemoveNode(node);
  return true;
}

bool CConfigWallstructureGrid::RemoveStructure(IZelWallStructure* structure) {
  CTreeListNode* node = FindStructure(structure);
  if (!node) return false;
  RemoveNode(node);
  return true;
}

// Rewrites the record in place; tick, image and position stay. The name has to follow because
// OnSelection() looks the structure up by it. The repaint is asked for explicitly, since selecting
// the row that is selected already need not cause one.
bool CConfigWallstructureGrid::UpdateStructure(IZelWallStructure* structure, int row) {
  CTreeListNode* node = GetItemAt(row);
  if (!node) return false;
  const StructureValues v = Read(structure);
  auto* record = Record(node);
  record->text = v.name;
  record->name = v.name;
  record->columns = ColumnTexts(v);
  SelectNode(node);
  viewport()->update();
  return true;
}

// Replaces the base behaviour for types: their tick is put back at once and nothing is passed
// down. A group passes its state to its structures, a structure has nothing below it.
void CConfigWallstructureGrid::OnCheckChanged(int row) {
  CTreeListNode* node = GetItemAt(row);
  if (!node) return;
  if (!node->Parent()) {
    node->Data()->checked = 1;
    SetRowCheck(row, true);
    return;
  }
  if (!node->Children().empty()) SetCheckRecursive(node, node->Data()->checked);
}

void CConfigWallstructureGrid::OnSelection(CTreeListNode* node) {
  if (!owner_) return;
  const merulin::CatalogueRecord* record = Record(node);
  if (!record || IsGroupNode(node)) {
    // Types and groups are no structures: with no current one the dialog disables Delete, Copy and
    // Properties.
    owner_->SetCurrentStructure(nullptr);
    return;
  }
  com::ComPtr<IZelConfigManager> root;
  if (const auto& provide = merulin::LayerEnvironment().configManager) root.Attach(provide());
  com::ComPtr<IZelWallStructureCollection> structures;
  com::ComPtr<IZelWallStructure> structure;
  try {
    if (root) Check(root->get_WallStructures(&structures));
    // A name that is no longer in the collection leaves structure null instead of causing an
    // error.
    if (structures && merulin::IndexOf(structures.get(), record->name) >= 0)
      Check(structures->GetWithName(com::Bstr(record->name), &structure));
  } catch (const ModelError&) {
    structure.reset();
  }
  // The local reference ends with this method, so the dialog keeps one of its own in current_.
  owner_->SetCurrentStructure(structure.get());
}

// ---- the dialog

CConfigWallstructureDlg::CConfigWallstructureDlg(IZelWallStructureCollection* structures, QWidget* parent)
    : CMasterDataDlg(1056, "WallStructures", "CConfigWallstructureDlg", parent), structures_(structures) {
  setWindowTitle("Verwaltung: Wand-, Decken- und Dachaufbauten");
  grid_ = new CConfigWallstructureGrid(this);
  grid_->Initialize(this);
  grid_->setMinimumSize(740, 360);
  newButton_ = new QPushButton("&Neu", this);
  newButton_->setObjectName("1291");
  deleteButton_ = new QPushButton("&Löschen", this);
  deleteButton_->setObjectName("1292");
  copyButton_ = new QPushButton("&Kopieren", this);
  copyButton_->setObjectName("7");
  propertiesButton_ = new QPushButton("&Eigenschaften", this);
  propertiesButton_->setObjectName("6");
  auto* top = new QHBoxLayout;
  for (QPushButton* b : {newButton_, deleteButton_, copyButton_, propertiesButton_}) top->addWidget(b);
  top->addSpacing(16);
  top->addLayout(SearchRow(), 1);
  auto* note = new QLabel(
      "* der U-Wert des Aufbaus ist abhängig von seiner Verwendung. Die angegebenen Werte werden - wenn nicht anders "
      "angegeben - für Aussenwand an Aussenluft ermittelt.",
      this);
  note->setWordWrap(true);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(note, 1);
  bottom->addLayout(merulin::OkCancelHelpRow(this));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  layout->addLayout(bottom);
  resize(1060, 560);
  connect(newButton_, &QPushButton::clicked, this, [this] { OnNew(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(copyButton_, &QPushButton::clicked, this, [this] { OnCopy(); });
  connect(propertiesButton_, &QPushButton::clicked, this, [this] { OnProperties(); });
}

CConfigWallstructureDlg::~CConfigWallstructureDlg() = default;

void CConfigWallstructureDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  // What another program saved since this one read or wrote the part is
  // shown too.
  ReadCataloguePartChanges(this, "WallStructures", "CConfigWallstructureDlg::OnInitDialog");
  ResetSearch();
  // The three buttons that need a structure start disabled.
  SetCurrentStructure(nullptr);
  FillGrid();
}

// Adds to what the grid holds without emptying it, so it is meant for one call per dialog. A
// ModelError ends the loop, but the rows made so far stay and the result is true all the same.
bool CConfigWallstructureDlg::FillGrid() {
  try {
    const LONG n = merulin::CountOf(structures_.get());
    for (LONG i = 0; i < n; ++i) {
      com::ComPtr<IZelWallStructure> s;
      Check(structures_->GetAt(com::Variant(i), &s));
      grid_->InsertStructure(s.get());
    }
  } catch (const ModelError&) {
    Log(3, "CConfigWallstructureDlg::FillGrid - unexpected error");
  }
  return true;
}

// SortAll() selects the first row and reports it, which sets the buttons. The modified mark is
// cleared last, so that nothing done while filling counts as a change.
void CConfigWallstructureDlg::OnFirstPaint() {
  grid_->SortAll();
  keyword_->setFocus();
  SetModified(false);
}

void CConfigWallstructureDlg::SetCurrentStructure(IZelWallStructure* structure) {
  current_ = structure;
  // True until the model says otherwise: with no structure, or if the flag cannot be read, Delete
  // stays disabled. Copy and Properties are open to shipped structures too.
  bool shipped = true;
  try {
    if (structure) shipped = merulin::ToFlag(GetValue(structure, &IZelWallStructure::get_Default));
  } catch (const ModelError&) {
  }
  deleteButton_->setEnabled(structure && !shipped);
  copyButton_->setEnabled(structure != nullptr);
  propertiesButton_->setEnabled(structure != nullptr);
}

// Counts in the collection, not in the grid, so the structure has to be removed or moved there
// before the call. A group that is gone already is left alone. Errors go to the caller.
void CConfigWallstructureDlg::RemoveGroupIfEmpty(const std::string& group) {
  com::Variant count;
  Check(structures_->CountForGroup(com::Bstr(group), &count));
  if (merulin::ToWhole(count) != 0) return;
  com::ComPtr<IZelWallStructureGroupCollection> groups;
  Check(structures_->get_WallStructureGroups(&groups));
  if (!groups || merulin::IndexOf(groups.get(), group) < 0) return;
  com::ComPtr<IZelWallStructureGroup> old;
  Check(groups->GetWithName(com::Bstr(group), &old));
  com::Variant removed;
  Check(groups->Remove(old.get(), &removed));
}

void CConfigWallstructureDlg::OnNew() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    CWallStructureConfigDlg dlg(structures_.get(), nullptr, this);
    // The wait cursor covers only the building of the dialog, not the time the user spends in it.
    QApplication::restoreOverrideCursor();
    if (hmqt::ExecDialog(dlg) == QDialog::Accepted) {
      com::ComPtr<IZelWallStructure> made;
      // GetWallStructure() hands over a reference, so Attach() takes it without adding another.
      made.Attach(dlg.GetWallStructure());
      if (made) {
        grid_->InsertStructure(made.get());
        grid_->SelectStructure(made.get());
        SetModified(true);
      } else {
        Log(3, "CConfigWallstructureDlg::OnNew - no structure returned");
      }
    }
  } catch (const ModelError&) {
    Log(3, "CConfigWallstructureDlg::OnNew - unexpected error");
  }
  // Still set only if the constructor of the dialog threw before the restore above.
  if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void CConfigWallstructureDlg::OnCopy() {
  if (!current_) return;
  try {
    com::Variant missing;
    // VT_ERROR with DISP_E_PARAMNOTFOUND is the COM way to say that an optional argument was left
    // out.
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    com::ComPtr<IZelWallStructure> copy;
    Check(current_->Copy(missing, &copy));
    if (!copy) throw ModelError(E_POINTER);
    CWallStructureConfigDlg dlg(structures_.get(), copy.get(), this);
    if (hmqt::ExecDialog(dlg) == QDialog::Accepted) {
      grid_->InsertStructure(copy.get());
      grid_->SelectStructure(copy.get());
      SetModified(true);
    } else {
      // Copy() has put the new structure into the collection already, so cancelling has to take it
      // out again.
      com::Variant removed;
      Check(structures_->Remove(copy.get(), &removed));
    }
  } catch (const ModelError&) {
    Log(3, "CConfigWallstructureDlg::OnCopy - unexpected error");
  }
}

void CConfigWallstructureDlg::OnProperties() {
  if (!current_) return;
  try {
    // A reference of its own, because removing the row below reports a new selection and so
    // changes current_.
    com::ComPtr<IZelWallStructure> structure = current_;
    CWallStructureConfigDlg dlg(structures_.get(), structure.get(), this);
    if (hmqt::ExecDialog(dlg) != QDialog::Accepted) return;
    // A shipped structure can be opened, but neither the grid nor the modified mark changes after
    // it.
    if (merulin::ToFlag(GetValue(structure.get(), &IZelWallStructure::get_Default))) return;
    const int row = grid_->GetSelectedRow();
    // The old group comes from the tree, which still shows the state before the dialog; the model
    // has the new one by now.
    const std::string oldGroup = grid_->GetSubGroup(row);
    const std::string newGroup = GetText(GroupOf(structure.get()).get(), &IZelWallStructureGroup::get_Name);
    if (oldGroup != newGroup) {
      grid_->DeleteStructure(row);
      grid_->InsertStructure(structure.get());
      grid_->SelectStructure(structure.get());
      // Comes after the move, when the count no longer includes this structure. A structure
      // without a group leaves nothing to clean up.
      if (!oldGroup.empty()) RemoveGroupIfEmpty(oldGroup);
    } else {
      grid_->UpdateStructure(structure.get(), row);
    }
    SetModified(true);
  } catch (const ModelError&) {
    Log(3, "CConfigWallstructureDlg::OnProperties - unexpected error");
  }
}

void CConfigWallstructureDlg::OnDelete() {
  if (!current_) return;
  try {
    // Asked again although the button is disabled for shipped structures, so the rule does not
    // rest on the button alone.
    if (merulin::ToFlag(GetValue(current_.get(), &IZelWallStructure::get_Default))) {
      Log(4, "CConfigWallstructureDlg::OnDelete - try to delete default material");
      return;
    }
    if (MessageBox(LoadString(61475), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
      return;
    com::ComPtr<IZelWallStructure> structure = current_;
    // The local pointer keeps the structure alive from here on. current_ is set anew when the grid
    // reports the next selection.
    current_.reset();
    const std::string group = GetText(GroupOf(structure.get()).get(), &IZelWallStructureGroup::get_Name);
    // The group is read above and the row removed here while the structure is still in the
    // collection: both need its values, and the search for the row reads them from the model.
    grid_->RemoveStructure(structure.get());
    com::Variant removed;
    Check(structures_->Remove(structure.get(), &removed));
    if (!group.empty()) RemoveGroupIfEmpty(group);
    SetModified(true);
  } catch (const ModelError&) {
    Log(3, "CConfigWallstructureDlg::OnDelete - unexpected error");
  }
}

int CConfigWallstructureDlg::EntryCount() { return merulin::CountOf(structures_.get()); }

// Only the name is put into upper case, so keyword has to arrive in upper case. "WAND" finds
// "Aussenwand", "Wand" does not. A failed model call is passed on as ModelError.
bool CConfigWallstructureDlg::SelectIfMatches(int index, const QString& keyword) {
  com::ComPtr<IZelWallStructure> s;
  Check(structures_->GetAt(com::Variant(static_cast<LONG>(index)), &s));
  if (!QString::fromStdString(GetText(s.get(), &IZelWallStructure::get_Name)).toUpper().contains(keyword))
    return false;
  grid_->SelectStructure(s.get());
  return true;
}

// The result of SaveSettings() is not passed on: widths and ticks that cannot be written do not
// turn this into a failure.
bool CConfigWallstructureDlg::BeforeSave() {
  grid_->SaveSettings();
  return true;
}

// Lets go of the structure held from the collection; the next selection in the grid sets it again.
void CConfigWallstructureDlg::BeforeRestore() { current_.reset(); }

bool CConfigWallstructureDlg::OpenPart(const std::string& path, bool reset) {
  com::Variant opened;
  // Two conditions: the call has to succeed and the collection has to answer true. The answer is
  // looked at only after a successful call.
  return SUCCEEDED(structures_->Open(com::Bstr(path), com::Variant(reset), &opened)) && merulin::ToFlag(opened);
}
