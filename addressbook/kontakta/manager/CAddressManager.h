// The address book's root object: it owns one book of persons for its whole
// lifetime, opens and saves the book file of a base folder, makes new
// persons from an init string, shows the book's windows and hands their
// help requests to the host as OnHtmlHelp.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "BookManager.h"
#include "CPersonCollection.h"
#include "addressbook.h"
#include "corelet/CUniqueId.h"
#include "kontakta.h"

namespace addressbook {

class CAddressManager : public CBookManager<CAddressManager, AddressManager::clsid> {
 public:
  // The help context the list control's own help requests go out with.
  static constexpr LONG kListHelpContext = 393417;

  // Runs the main window modally over the book, with the person of
  // presetId preselected ("" for none); gives the window's end code. The
  // window library installs it; without one the windows are not available.
  using WindowRunner = std::function<LONG(CAddressManager& manager, const std::string& presetId)>;
  static void SetWindowRunner(WindowRunner runner);
  // Saves the book into the file it was opened from or last saved to;
  // true when saved. The window library installs one that merges what
  // another program saved meanwhile; without one Save writes the book
  // whole.
  using BookSaver = std::function<bool(CPersonCollection& book)>;
  static void SetBookSaver(BookSaver saver);

  // The book file of a base folder.
  static std::string BookFile(const std::string& basePath) { return basePath + "/addressbook.cfg"; }

  HRESULT Open(BSTR BasePath, VARIANT* IsOpened) override;
  HRESULT Save(BSTR BasePath, VARIANT* IsSaved) override;
  HRESULT OpenWindow(VARIANT* pResult) override;
  HRESULT OpenDetailWindow(IZelPerson* pPerson, VARIANT* pResult) override;
  HRESULT NewPerson(BSTR bstrInit, IZelPerson** pPerson) override;

  // The list control's help request: the list's context, its command.
  void FireListHtmlHelp(LONG cmd) { FireHtmlHelp(kListHelpContext, cmd); }

  // Sets the fields an init string names ("Key=Value;Key=Value").
  static void ApplyInit(CPerson& person, const std::string& init);

 private:
  HRESULT RunWindow(const std::string& presetId, VARIANT* pResult);

  zel::CUniqueId ids_{0.5};
};

}  // namespace addressbook
