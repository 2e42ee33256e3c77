// The root object of the book of the user's contacts: its persons come from
// vCard files through an update in its window and are kept between runs in
// the cache file "outlookcache.cfg" of the host's base folder. It answers
// the address manager's interface; new persons are not supported, and a
// person's detail window, for a host that asks for one, is the contact's
// own file opened by the desktop (Merulin asks for none).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "BookManager.h"
#include "postelle.h"

namespace postelle {

class COutlookManager : public addressbook::CBookManager<COutlookManager, OutlookManager::clsid> {
 public:

  // The registry section of the window's settings.
  static constexpr const char* kSettings = "InterfaceSettings";

  // Runs the window modally over the book; its end code. The window
  // library installs it; without one OpenWindow answers E_NOTIMPL.
  using WindowRunner = std::function<LONG(COutlookManager& manager)>;
  static void SetWindowRunner(WindowRunner runner);
  // Opens a contact's file with the desktop's program for it (never a
  // command line); the window library installs it, tests replace it.
  using Opener = std::function<bool(const std::string& path)>;
  static void SetOpener(Opener opener);

  // The cache file of a base folder.
  static std::string CacheFile(const std::string& basePath) { return basePath + "/outlookcache.cfg"; }
  // The contacts location the settings name: "" (the default folder) while
  // DefaultFolder is 1 or no folder was chosen, else FolderId.
  static std::string ChosenLocation();

  HRESULT Open(BSTR BasePath, VARIANT* IsOpened) override;
  HRESULT Save(BSTR BasePath, VARIANT* IsSaved) override;
  HRESULT OpenWindow(VARIANT* pResult) override;
  HRESULT OpenDetailWindow(IZelPerson* pPerson, VARIANT* pResult) override;
  HRESULT NewPerson(BSTR bstrInit, IZelPerson** pPerson) override;
};

}  // namespace postelle
