/*
 * Implements the root object's calls on its one book: opening and saving, making persons and
 * running windows. Windows and merged saves go through two process-wide callbacks, which can be
 * installed before a manager exists and serve every manager. Without a window runner the window
 * calls answer E_NOTIMPL, while Save without a saver falls back to writing the book whole. New
 * persons are filled from an init string by splitting it at ";" and then at "=".
 */
#include "CAddressManager.h"

#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "RecordObjects.h"
#include "com/Variant.h"
#include "corelet/CMonitor.h"
#include "corelet/CStringUtility.h"

namespace addressbook {

namespace {

// The callback lives inside the function so that it is constructed on first use, even when a
// setter runs during static initialisation of another source file.
CAddressManager::WindowRunner& Runner() {
  static CAddressManager::WindowRunner runner;
  return runner;
}

CAddressManager::BookSaver& Saver() {
  static CAddressManager::BookSaver saver;
  return saver;
}

// Cuts text at every separator and trims each piece; the piece after the
// last separator is kept only when it is not empty.
std::vector<std::string> Pieces(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A piece of nothing but blanks has no first character to keep, so it becomes empty here
    // instead of reaching substr with npos.
    const std::size_t first = piece.find_first_not_of(" \t\r\n\v\f");
    piece = first == std::string::npos ? std::string()
                                       : piece.substr(first, piece.find_last_not_of(" \t\r\n\v\f") - first + 1);
    if (end == std::string::npos) {
      if (!piece.empty()) out.push_back(std::move(piece));
      return out;
    }
    out.push_back(std::move(piece));
    // After a trailing separator start equals the text's length, which find and substr both
    // accept; the next round then yields an empty last piece and ends.
    start = end + 1;
  }
}

// The fields an init string may set, in the order keys are matched.
struct InitField {
  const char* key;
  void (CPerson::*set)(const std::string&);
};
constexpr InitField kInitFields[] = {
    {"Address", &CPerson::SetAddress},       {"FirstName", &CPerson::SetFirstName},
    {"LastName", &CPerson::SetLastName},     {"MiddleName", &CPerson::SetMiddleName},
    {"Name", &CPerson::SetName},             {"NickName", &CPerson::SetNickName},
    {"EMail", &CPerson::SetEMail},           {"Notes", &CPerson::SetNotes},
    {"Company", &CPerson::SetCompany},       {"JobTitle", &CPerson::SetJobTitle},
    {"Department", &CPerson::SetDepartment}, {"OfficeLocation", &CPerson::SetOfficeLocation},
};

}  // namespace

void CAddressManager::SetWindowRunner(WindowRunner runner) { Runner() = std::move(runner); }

void CAddressManager::SetBookSaver(BookSaver saver) { Saver() = std::move(saver); }

void CAddressManager::ApplyInit(CPerson& person, const std::string& init) {
  for (const std::string& piece : Pieces(init, ';')) {
    const std::vector<std::string> parts = Pieces(piece, '=');
    // Exactly a key and a value are needed: "FirstName=" gives one part, because the empty last
    // piece is dropped, and "LastName=a=b" gives three. Both are skipped, so a value cannot
    // contain "=" or ";".
    if (parts.size() != 2) continue;
    for (const InitField& field : kInitFields) {
      // Keys match in any case, and pieces apply from left to right, so "Name=One;name=Two" leaves
      // "Two".
      if (zel::CStringUtility::equalsNoCase(parts[0], field.key)) {
        (person.*field.set)(parts[1]);
        break;
      }
    }
  }
}

HRESULT CAddressManager::Open(BSTR BasePath, VARIANT* IsOpened) { return OpenFile(BookFile(TextIn(BasePath)), IsOpened); }

HRESULT CAddressManager::Save(BSTR BasePath, VARIANT* IsSaved) {
  const std::string file = BookFile(TextIn(BasePath));
  // The book's own file through the installed saver; another file (a
  // copy elsewhere) is written whole.
  if (Saver() && file == book_->GetFileName()) return IntOut(Saver()(*book_) ? 1 : 0, IsSaved);
  return SaveFile(file, IsSaved);
}

HRESULT CAddressManager::NewPerson(BSTR bstrInit, IZelPerson** pPerson) {
  if (pPerson == nullptr) return E_POINTER;
  *pPerson = nullptr;
  // Declared outside the try so that the handler can still name the person to remove; it stays
  // empty when making the id itself failed.
  std::string id;
  try {
    id = ids_.CreateId();
    CPerson* person = book_->NewPerson(id);
    if (person == nullptr) throw std::bad_alloc();
    ApplyInit(*person, TextIn(bstrInit));
    // A failed hand-out returns its own code without a log line, while an exception is logged and
    // becomes E_UNEXPECTED.
    const HRESULT h = CPersonObject::HandOut(book_->Share(id), pPerson);
    if (FAILED(h)) book_->DeletePerson(id);  // no caller holds it: it leaves again
    return h;
  } catch (const std::exception&) {
    // A half-made person leaves the book again.
    if (!id.empty()) book_->DeletePerson(id);
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CAddressManager::NewPerson - unexpected error");
    return E_UNEXPECTED;
  }
}

HRESULT CAddressManager::RunWindow(const std::string& presetId, VARIANT* pResult) {
  // This exit leaves pResult untouched.
  if (!Runner()) return E_NOTIMPL;
  const LONG code = Runner()(*this, presetId);
  return IntOut(code, pResult);
}

HRESULT CAddressManager::OpenWindow(VARIANT* pResult) { return RunWindow("", pResult); }

HRESULT CAddressManager::OpenDetailWindow(IZelPerson* pPerson, VARIANT* pResult) {
  try {
    std::string preset;
    if (pPerson != nullptr) {
      BSTR id = nullptr;
      if (SUCCEEDED(pPerson->get_PersonId(&id))) preset = TextIn(id);
      SysFreeString(id);
      // A person of another book is not an error: the window then opens without a preselection.
      if (book_->Lookup(preset) == nullptr) preset.clear();
    }
    return RunWindow(preset, pResult);
  } catch (const std::exception&) {
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CAddressManager::OpenDetailWindow - unexpected error");
    // An exception from the runner also ends here, so the caller gets a boolean false in place of
    // the window's integer end code.
    return FlagOut(false, pResult);
  }
}

}  // namespace addressbook
