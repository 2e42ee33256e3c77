// The address book's help requests (its "?" button and "Hilfe zu
// Adressbuch": the event OnHtmlHelp of _IZelAddressManagerEvents, dispatch
// id 1) while one of its windows is open: each runs the given help. A host
// connects it to the book for the time of one window and lets go of it
// after (at the latest when it goes); it lives on the host's stack, the
// book's references to it only counted.
#pragma once

#include <functional>

#include "com/connection.h"
#include "com/oleauto.h"

namespace guikit {

class AddressBookHelp final : public IDispatch {
 public:
  // _IZelAddressManagerEvents
  static constexpr IID kEvents = {0xA9A8F08C, 0xD507, 0x4756, {0xB3, 0x5C, 0x56, 0xD7, 0x1B, 0xC1, 0xA4, 0x3C}};
  explicit AddressBookHelp(std::function<void()> help);
  AddressBookHelp(const AddressBookHelp&) = delete;
  AddressBookHelp& operator=(const AddressBookHelp&) = delete;
  ~AddressBookHelp();

  // False when the book offers no help events (its help then stays its own).
  bool Connect(IDispatch* book);
  void Disconnect();

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

 private:
  std::function<void()> help_;
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
  ULONG refs_ = 1;
};

}  // namespace guikit
