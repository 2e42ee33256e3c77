// What the document needs of a layer page to store a configuration's
// layers: the page reads and checks its rows first (Prepare), and only when
// every page agreed does any page write (StoreMainLayer into the material
// layer set for the main page, StoreLayer into a new sublayer for the
// others). The model objects come as IUnknown; the page finds out itself
// whether it got a project layer set or a catalogue structure.
#pragma once

#include <string>

struct IUnknown;

namespace guikit {

class ILayerPageStore {
 public:
  virtual ~ILayerPageStore() = default;
  // Reads and checks the page's rows; false refuses the store.
  virtual bool Prepare() = 0;
  virtual bool StoreMainLayer(IUnknown* layerSet) = 0;
  virtual bool StoreLayer(IUnknown* sublayer) = 0;
  // The name of the layer the page shows.
  virtual std::string GetLayerName() = 0;
};

}  // namespace guikit
