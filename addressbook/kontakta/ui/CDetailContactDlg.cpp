/*
 * Shows a person's contact notes as rows of a list and holds changes back until they are saved. A
 * row carries the note's id, date, kind and shortened text; the full text lies in noteTexts_ under
 * the same id, and deleted ids gather in deletedNotes_. The list reports user actions to Events,
 * which passes them to the page's handlers; these change the rows and the two arrays, not the
 * person. SaveData then carries rows and deletions over to the person's contacts by id. Initialise
 * must have succeeded before, otherwise SaveData writes nothing.
 */
#include "CDetailContactDlg.h"

#include <exception>

#include "CContactDataDlg.h"
#include "DialogUnits.h"
#include "KontaktaStrings.h"
#include "corelet/CMonitor.h"
#include "hmqt/Runners.h"

using guikit::CResizeDialog;

namespace kontakta {

using namespace addressbook;

namespace {

constexpr LONG kDataTypeDate = 128, kDataTypeBStr = 256, kDataTypeStrictOption = 4096;
constexpr LONG kSortRequired = 129, kReadonly = 256;

// The handlers catch their exceptions and log them here, so that none travels back into the list
// control that called them.
void Unexpected(const char* where) {
  zel::CMonitor::getMonitor()->send(zel::LEVEL_WARNING, std::string("CDetailContactDlg::") + where +
                                                            " - unexpected error");
}

// A cell without a value becomes the note dialog's empty date. Any other cell is read as a date
// without a check, which fits column 0 because FillRow writes it as VT_DATE.
double DateOf(const VARIANT& v) { return v.vt == VT_EMPTY ? CContactDataDlg::kEmptyDate : v.date; }

}  // namespace

// Keeps a plain pointer to the page, so no event may arrive once the page is gone.
class CDetailContactDlg::Events : public _DTabuloEventsSink {
 public:
  explicit Events(CDetailContactDlg* page) : page_(page) {}
  HRESULT EntryNew(BOOL* result) override {
    page_->OnEntryNew(result);
    return S_OK;
  }
  HRESULT ItemDblClick(LONG row, LONG, BOOL* result) override {
    page_->OnItemDblClick(row, result);
    return S_OK;
  }
  HRESULT EntryDelete(LONG row, BOOL* result) override {
    page_->OnEntryDelete(row, result);
    return S_OK;
  }
  // The new value is not needed here: SaveData reads the cells themselves, so the page only has to
  // be marked as changed.
  HRESULT ItemEditEnd(LONG, LONG, VARIANT, BOOL*) override {
    page_->OnItemEditEnd();
    return S_OK;
  }

 private:
  CDetailContactDlg* page_;
};

CDetailContactDlg::CDetailContactDlg(CPerson* person, QWidget* parent)
    : CResizeDialog(207, parent), person_(person), list_(this, 984), events_(new Events(this)) {
  setWindowFlags(Qt::Widget);
  setFont(DialogFont());
  resize(DluSize(386, 257));
  list_.Host()->setGeometry(Dlu(7, 7, 372, 243));
}

// Destroys the list while the page's members still exist. Left to themselves they would go in
// reverse order, events_ before list_.
CDetailContactDlg::~CDetailContactDlg() { list_.Destroy(); }

std::string CDetailContactDlg::ShortText(const std::string& text) {
  const std::size_t feed = text.find('\n');
  if (feed == std::string::npos) return text;
  // The character before the line feed is the carriage return of CR LF.
  return text.substr(0, feed == 0 ? 0 : feed - 1) + " ...";
}

int CDetailContactDlg::KindOf(const std::string& text) {
  // Compares with the displayed texts, so these must differ from one another for a kind to survive
  // the way into the cell and back.
  for (int k = 0; k < 5; ++k)
    if (Text(IDS_KIND_FIRST + k).toStdString() == text) return k;
  return -1;
}

void CDetailContactDlg::Initialise() {
  CTabulo::Settings settings;
  settings.editRow = false;
  settings.buttonUp = settings.buttonDown = false;
  // On failure initialised_ stays false, and a later SaveData reports success without touching the
  // person's notes.
  if (FAILED(list_.Create(settings, events_.get()))) {
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CDetailContactDlg::Initialise - no list control");
    SetModified(false);
    return;
  }
  // The order of these calls fixes the column numbers used everywhere else: 0 date, 1 kind, 2
  // text.
  list_.AddColumn(Text(61631), 80, kDataTypeDate, kSortRequired);
  com::ComPtr<ITabuColumn> kinds = list_.AddColumn(Text(61632), 100, kDataTypeStrictOption, kSortRequired);
  // Read-only because the cell holds just the shortened text; SaveData takes the text from
  // noteTexts_, so an edit here would be lost.
  list_.AddColumn(Text(61633), 350, kDataTypeBStr, kReadonly);
  if (kinds) {
    std::vector<QString> texts;
    for (int k = 0; k < 5; ++k) texts.push_back(Text(IDS_KIND_FIRST + k));
    const com::Variant list = CTabulo::TextArray(texts);
    kinds->put_ComboList(list);
  }
  list_.RestoreProfile("DetailContactDlg");
  CContactCollection* notes = person_->GetContacts();
  for (long i = 0; i < notes->GetCount(); ++i) {
    const CContact* note = notes->GetItem(i);
    com::ComPtr<ITabuRow> row = list_.AddRow();
    // Sorting moves rows, so the id and not the position ties a row to its note.
    CTabulo::SetRowId(row.get(), note->GetId());
    FillRow(row.get(), note->GetTimestamp().GetDATE(), note->GetType(), note->GetText());
    noteTexts_.AddTextKey(note->GetId(), note->GetText());
  }
  if (notes->GetCount() > 0) {
    // Sorted before selecting, so that the selection falls on the row that ends up on top.
    list_.SortColumn(0, true);
    list_.SetSelectedRow(0);
  }
  initialised_ = true;
  SetModified(false);
}

void CDetailContactDlg::FillRow(ITabuRow* row, double date, int kind, const std::string& text) {
  com::Variant when;
  when.vt = VT_DATE;
  when.date = date;
  CTabulo::SetValue(row, 0, when);
  // A kind outside 0 to 4, such as the -1 of a note without one, leaves the cell as it is.
  if (kind >= 0 && kind <= 4) CTabulo::SetText(row, 1, Text(IDS_KIND_FIRST + kind).toStdString());
  CTabulo::SetText(row, 2, ShortText(text));
}

void CDetailContactDlg::OnEntryNew(BOOL* result) {
  try {
    // Starts with the empty date, no kind and no text. Unless the dialog ends with 1, neither a
    // row nor an id is made.
    CContactDataDlg dialog(zel::CDateTime(CContactDataDlg::kEmptyDate), -1, std::string(), this);
    if (hmqt::ExecDialog(dialog) == 1) {
      com::ComPtr<ITabuRow> row = list_.AddRow();
      const std::string id = ids_.CreateId();
      CTabulo::SetRowId(row.get(), id);
      FillRow(row.get(), dialog.timestamp.GetDATE(), dialog.kind, dialog.text);
      noteTexts_.AddTextKey(id, dialog.text);
      SetModified(true);
    }
  } catch (const std::exception&) {
    Unexpected("OnEntryNew");
  }
  if (result != nullptr) *result = TRUE;
}

void CDetailContactDlg::OnItemDblClick(LONG rowIndex, BOOL* result) {
  try {
    com::ComPtr<ITabuRow> row = list_.GetRow(rowIndex);
    if (row) {
      const std::string id = CTabulo::RowId(row.get());
      // Date and kind come from the cells and not from the stored note, so that changes not yet
      // saved appear in the dialog.
      const double date = DateOf(CTabulo::Value(row.get(), 0));
      const int kind = KindOf(CTabulo::TextValue(row.get(), 1));
      const long entry = noteTexts_.Find(id, true);
      const std::string text = entry >= 0 ? noteTexts_.GetKeyAt(entry) : std::string();
      CContactDataDlg dialog(zel::CDateTime(date), kind, text, this);
      if (hmqt::ExecDialog(dialog) == 1) {
        FillRow(row.get(), dialog.timestamp.GetDATE(), dialog.kind, dialog.text);
        // SetKey fails for an id that has no text yet; the text is then added.
        if (!noteTexts_.SetKey(id, dialog.text)) noteTexts_.AddTextKey(id, dialog.text);
        SetModified(true);
      }
    }
  } catch (const std::exception&) {
    Unexpected("OnItemDblClick");
  }
  if (result != nullptr) *result = TRUE;
}

void CDetailContactDlg::OnEntryDelete(LONG rowIndex, BOOL* result) {
  // Set first, because the returns below leave early and have to give the same answer.
  if (result != nullptr) *result = TRUE;
  try {
    // The question's caption is the server's name.
    if (hmqt::AskQuestion(this, "Kontakta", Text(IDS_DELETE_NOTE).toStdString(),
                          QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok)
      return;
    com::ComPtr<ITabuRow> row = list_.GetRow(rowIndex);
    if (!row) return;
    // The id has to be taken before the row is deleted. SaveData goes through the remaining rows
    // only, so it needs this list to know what to remove.
    deletedNotes_.Add(CTabulo::RowId(row.get()));
    list_.DeleteRow(rowIndex);
    SetModified(true);
  } catch (const std::exception&) {
    Unexpected("OnEntryDelete");
  }
}

bool CDetailContactDlg::SaveData() {
  if (!initialised_) return true;
  list_.StoreProfile("DetailContactDlg");
  CContactCollection* notes = person_->GetContacts();
  const LONG count = list_.GetRowCount();
  for (LONG i = 0; i < count; ++i) {
    com::ComPtr<ITabuRow> row = list_.GetRow(i);
    if (!row) continue;
    const std::string id = CTabulo::RowId(row.get());
    const double date = DateOf(CTabulo::Value(row.get(), 0));
    const int kind = KindOf(CTabulo::TextValue(row.get(), 1));
    const long entry = noteTexts_.Find(id, true);
    const std::string text = entry >= 0 ? noteTexts_.GetKeyAt(entry) : std::string();
    CContact* note = notes->Lookup(id);
    // A row added on this page has an id the collection does not know yet, and its note is made
    // here under that id.
    if (note == nullptr) note = notes->NewContact(id);
    if (note == nullptr) continue;
    note->SetTimestamp(zel::CDateTime(date));
    note->SetType(kind);
    // Always the full text, never the shortened one from column 2.
    note->SetText(text);
  }
  for (long i = 0; i < deletedNotes_.GetSize(); ++i) notes->DeleteContact(deletedNotes_.GetAt(i));
  return true;
}

}  // namespace kontakta
