/*
 * Answers the host's calls on the contacts book. Open and Save turn the base folder into the path
 * of the cache file and leave the rest to SaveFile and OpenFile, while OpenDetailWindow reads the
 * vCard source anew and looks the person up by id to find its file. The window and the file opener
 * are callbacks shared by the whole process and empty until installed, so both are tested before
 * use.
 */
#include "COutlookManager.h"

#include <exception>

#include "CVCardReader.h"
#include "RecordObjects.h"
#include "com/Variant.h"
#include "corelet/CMonitor.h"
#include "guikit/CRegAccess.h"

using guikit::CRegAccess;

namespace postelle {

using namespace addressbook;

namespace {

COutlookManager::WindowRunner& Runner() {
  static COutlookManager::WindowRunner runner;
  return runner;
}

COutlookManager::Opener& OpenerInForce() {
  static COutlookManager::Opener opener;
  return opener;
}

void Log(zel::typLogLevels level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text); }

}  // namespace

void COutlookManager::SetWindowRunner(WindowRunner runner) { Runner() = std::move(runner); }
void COutlookManager::SetOpener(Opener opener) { OpenerInForce() = std::move(opener); }

std::string COutlookManager::ChosenLocation() {
  const CRegAccess settings("Halvemark", "Postelle");
  // DefaultFolder counts as 1 while it is not written, so a FolderId alone does not change the
  // location.
  const std::string folder = settings.GetProfileString(kSettings, "FolderId", "");
  if (settings.GetProfileInt(kSettings, "DefaultFolder", 1) != 0 || folder.empty()) return {};
  return folder;
}

HRESULT COutlookManager::Open(BSTR BasePath, VARIANT* IsOpened) { return OpenFile(CacheFile(TextIn(BasePath)), IsOpened); }

HRESULT COutlookManager::Save(BSTR BasePath, VARIANT* IsSaved) { return SaveFile(CacheFile(TextIn(BasePath)), IsSaved); }

HRESULT COutlookManager::OpenWindow(VARIANT* pResult) {
  if (!Runner()) return E_NOTIMPL;
  const LONG code = Runner()(*this);
  return IntOut(code, pResult);
}

// The result is FALSE on every path, even after the file was opened; what failed is told by the
// log alone.
HRESULT COutlookManager::OpenDetailWindow(IZelPerson* pPerson, VARIANT* pResult) {
  try {
    if (pPerson != nullptr) {
      BSTR text = nullptr;
      std::string id;
      // The id stays empty when the call fails; SysFreeString accepts null, so the text is freed
      // either way.
      if (SUCCEEDED(pPerson->get_PersonId(&text))) id = TextIn(text);
      SysFreeString(text);
      CVCardSource source;
      std::string reason;
      if (!source.Open(ChosenLocation(), reason)) {
        Log(zel::LEVEL_ERROR, "COutlookManager::OpenDetailWindow - Could not find default contacts folder.");
      } else {
        // Points into the items of source, so it must not outlive it. Groups and cut cards are
        // passed over even when their id matches.
        const CContactItem* found = nullptr;
        for (const CContactItem& item : source.Items())
          if (item.isContact && item.entryId == id) {
            found = &item;
            break;
          }
        if (found == nullptr)
          Log(zel::LEVEL_WARNING, "COutlookManager::FindContact - no item for id " + id);
        else if (!OpenerInForce() || !OpenerInForce()(found->file))
          Log(zel::LEVEL_ERROR, "COutlookManager::OpenDetailWindow - Unable to open Kontaktdatei " + found->file);
      }
    }
  } catch (const std::exception&) {
    Log(zel::LEVEL_ERROR, "COutlookManager::OpenDetailWindow - unexpected error");
  }
  return FlagOut(false, pResult);
}

HRESULT COutlookManager::NewPerson(BSTR, IZelPerson** pPerson) {
  // The out pointer is cleared and the answer is still S_OK, so a caller has to test the pointer,
  // not the result.
  if (pPerson == nullptr) return E_POINTER;
  *pPerson = nullptr;
  Log(zel::LEVEL_WARNING, "COutlookManager::NewPerson - currently not supported");
  return S_OK;
}

}  // namespace postelle
