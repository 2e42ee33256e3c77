// What the two address managers share: the one book of persons the manager
// owns for its whole life (handed out as the same collection object on
// every call), opening and saving its file, and the OnHtmlHelp event to
// every connected sink. T is the manager class, clsid its class id.
#pragma once

#include <memory>
#include <string>

#include "CPersonCollection.h"
#include "RecordObjects.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/connection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "kontakta.h"

namespace addressbook {

template <class T, CLSID clsid>
class CBookManager : public com::ComObjectRoot,
                     public com::ComCoClass<T, clsid>,
                     public com::DispatchImpl<IZelAddressManager>,
                     public CProxy__IZelAddressManagerEvents,
                     public com::ConnectionPointContainerImpl<T, CProxy__IZelAddressManagerEvents> {
 public:
  using Interfaces = com::InterfaceMap<IZelAddressManager, IConnectionPointContainer>;
  static constexpr bool Aggregatable = false;

  HRESULT get_Persons(IZelPersonCollection** pVal) override {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    if (!persons_) {
      const HRESULT h = CPersonCollectionObject::HandOutBook(book_, &persons_);
      if (FAILED(h)) return h;
    }
    return persons_->QueryInterface(IZelPersonCollection::iid, reinterpret_cast<void**>(pVal));
  }

  // In-process use by the windows.
  CPersonCollection& Book() { return *book_; }
  const std::shared_ptr<CPersonCollection>& ShareBook() const { return book_; }
  // A window's help request: (context, command) to every sink.
  void FireHtmlHelp(LONG data, LONG cmd) {
    com::Variant vData(data);
    com::Variant vCmd(cmd);
    Fire_OnHtmlHelp(vData, vCmd);
  }

 protected:
  // Loads the file, or writes a new one where none is; VT_I4 1 or 0.
  HRESULT OpenFile(const std::string& file, VARIANT* out) { return IntOut(book_->OpenOrCreate(file) ? 1 : 0, out); }
  HRESULT SaveFile(const std::string& file, VARIANT* out) { return IntOut(book_->Save(file) ? 1 : 0, out); }

  std::shared_ptr<CPersonCollection> book_ = std::make_shared<CPersonCollection>();

 private:
  com::ComPtr<IZelPersonCollection> persons_;
};

}  // namespace addressbook
