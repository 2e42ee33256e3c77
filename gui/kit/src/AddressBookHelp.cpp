/*
 * Registers an object as the event sink of an address book and runs a callback when the book fires
 * event 1. Connect must succeed before events arrive and is refused while a connection exists;
 * Disconnect, also run by the destructor, ends the registration and makes Connect possible again.
 */
#include "guikit/AddressBookHelp.h"

#include <utility>

namespace guikit {

AddressBookHelp::AddressBookHelp(std::function<void()> help) : help_(std::move(help)) {}

AddressBookHelp::~AddressBookHelp() { Disconnect(); }

bool AddressBookHelp::Connect(IDispatch* book) {
  if (!book || point_) return false;
  IConnectionPointContainer* container = nullptr;
  if (FAILED(book->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) || !container)
    return false;
  const HRESULT found = container->FindConnectionPoint(kEvents, &point_);
  // The container serves only to look the point up; point_ holds a reference of its own, kept
  // until Disconnect.
  container->Release();
  if (FAILED(found) || !point_) {
    point_ = nullptr;
    return false;
  }
  // Advise hands back the cookie that Unadvise needs; when it fails, point_ is reset so that
  // Connect can be tried again.
  if (FAILED(point_->Advise(static_cast<IDispatch*>(this), &cookie_))) {
    point_->Release();
    point_ = nullptr;
    return false;
  }
  return true;
}

void AddressBookHelp::Disconnect() {
  if (!point_) return;
  point_->Unadvise(cookie_);
  point_->Release();
  point_ = nullptr;
}

HRESULT AddressBookHelp::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kEvents) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT AddressBookHelp::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

HRESULT AddressBookHelp::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  if (id != 1) return DISP_E_MEMBERNOTFOUND;
  if (help_) help_();
  return S_OK;
}

}  // namespace guikit
