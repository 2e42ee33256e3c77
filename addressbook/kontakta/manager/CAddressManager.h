// The address book's root object: it owns one book of persons for its whole
// lifetime, opens and saves the book file of a base folder, makes new
// persons from an init string, shows the book's windows and hands their
// help requests to the host as OnHtmlHelp.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CPersonCollection.h"
#include "addressbook.h"
#include "com/ComPtr.h"
#include "com/connection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "corelet/CUniqueId.h"
#include "kontakta.h"

namespace addressbook {

class CAddressManager : public com::ComObjectRoot,
                        public com::ComCoClass<CAddressManager, AddressManager::clsid>,
                        public com::DispatchImpl<IZelAddressManager>,
                        public CProxy__IZelAddressManagerEvents,
                        public com::ConnectionPointContainerImpl<CAddressManager, CProxy__IZelAddressManagerEvents> {
 public:
  using Interfaces = com::InterfaceMap<IZelAddressManager, IConnectionPointContainer>;
  static constexpr bool Aggregatable = false;

  // The help context the list control's own help requests go out with.
  static constexpr LONG kListHelpContext = 393417;

  // Runs the main window modally over the book, with the person of
  // presetId preselected ("" for none); gives the window's end code. The
  // window library installs it; without one the windows are not available.
  using WindowRunner = std::function<LONG(CAddressManager& manager, const std::string& presetId)>;
  static void SetWindowRunner(WindowRunner runner);

  // The book file of a base folder.
  static std::string BookFile(const std::string& basePath) { return basePath + "/addressbook.cfg"; }

  HRESULT get_Persons(IZelPersonCollection** pVal) override;
  HRESULT Open(BSTR BasePath, VARIANT* IsOpened) override;
  HRESULT Save(BSTR BasePath, VARIANT* IsSaved) override;
  HRESULT OpenWindow(VARIANT* pResult) override;
  HRESULT OpenDetailWindow(IZelPerson* pPerson, VARIANT* pResult) override;
  HRESULT NewPerson(BSTR bstrInit, IZelPerson** pPerson) override;

  // In-process use by the windows.
  CPersonCollection& Book() { return *book_; }
  const std::shared_ptr<CPersonCollection>& ShareBook() const { return book_; }
  // A window's help request: (context, command) to every sink.
  void FireHtmlHelp(LONG data, LONG cmd);
  // The list control's help request: the list's context, its command.
  void FireListHtmlHelp(LONG cmd) { FireHtmlHelp(kListHelpContext, cmd); }

  // Sets the fields an init string names ("Key=Value;Key=Value").
  static void ApplyInit(CPerson& person, const std::string& init);

 private:
  HRESULT RunWindow(const std::string& presetId, VARIANT* pResult);

  std::shared_ptr<CPersonCollection> book_ = std::make_shared<CPersonCollection>();
  com::ComPtr<IZelPersonCollection> persons_;
  zel::CUniqueId ids_{0.5};
};

}  // namespace addressbook
