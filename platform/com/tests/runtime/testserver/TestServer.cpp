// The test server: HmTest.Counter (aggregatable, apartment-threaded) and
// HmTest.Holder (not aggregatable, no threading model, the version-
// independent ProgID carries itself as its text), which aggregates a
// counter created through CoCreateInstance.
#include "TestServer.h"

#include "Counter.h"

#include "com/coapi.h"
#include "com/module.h"
#include "com/object.h"

namespace {

using hmtest::CCounter;

class CHolder : public com::ComObjectRoot,
                public com::ComCoClass<CHolder, CLSID_TestHolder>,
                public IHolder {
 public:
  using Interfaces = com::InterfaceMap<IHolder>;
  static constexpr bool Aggregatable = false;

  HRESULT FinalConstruct() {
    return CoCreateInstance(CLSID_TestCounter, GetControllingUnknown(), CLSCTX_INPROC_SERVER,
                            IID_IUnknown, reinterpret_cast<void**>(&inner_));
  }
  void FinalRelease() {
    if (inner_ != nullptr) inner_->Release();
  }
  // The counter's interfaces come from the aggregated object.
  HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
    HRESULT h = Interfaces::Query(this, riid, ppv);
    if (h == E_NOINTERFACE && inner_ != nullptr) h = inner_->QueryInterface(riid, ppv);
    return h;
  }
  HRESULT get_HasInner(LONG* has) override {
    if (has == nullptr) return E_POINTER;
    *has = inner_ != nullptr;
    return S_OK;
  }

 private:
  IUnknown* inner_ = nullptr;
};

const com::ObjectEntry kObjects[] = {
    com::ObjectEntryOf<CCounter>({.progId = "HmTest.Counter.1",
                                  .viProgId = "HmTest.Counter",
                                  .text = "Counter Class"}),
    com::ObjectEntryOf<CHolder>({.progId = "HmTest.Holder.1",
                                 .viProgId = "HmTest.Holder",
                                 .text = "Holder Class",
                                 .viText = "HmTest.Holder",
                                 .threadingModel = nullptr}),
};

}  // namespace

HM_COM_MODULE(kObjects, (com::TypeLibRegistration{LIBID_TestServer, "HmTestLib",
                                                   "HmTest 1.0 Type Library"}))
