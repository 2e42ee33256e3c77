// The postal-code table: the TRY text of the first three characters of a
// postal code. Not a catalogue part: the root hands out a new, empty table
// on every read of Plz2Trys and the client opens a file of its choice.
//
//   <any root> <PLZ2TRY NAME="123"> TRY </PLZ2TRY> ... </any root>
//
// Saved under the root "NAMES". Entries are plain records keyed by their
// name after the quote rule; the first definition of a key wins.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "corelet/CXmlHandler.h"
#include "corelet/CXmlString.h"
#include "presetto.h"

namespace presetto {

class CPlz2TryCollection : public com::ComObjectRoot,
                           public com::ComCoClass<CPlz2TryCollection, Plz2TryCollection::clsid>,
                           public com::DispatchImpl<IZelPlz2TryCollection>,
                           public zel::CXmlHandler {
 public:
  using Interfaces = com::InterfaceMap<IZelPlz2TryCollection>;

  // The TRY of the code's first three characters; empty for a shorter code
  // or an unknown key. Always S_OK.
  HRESULT GetWithPlz(BSTR PLZ, BSTR* pTry) override;
  // Missing or true vReset empties the table first; then the file is read.
  HRESULT Open(BSTR FileName, VARIANT vReset, VARIANT* IsOpened) override;
  HRESULT Save(BSTR FileName, VARIANT* IsSaved) override;

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  // One record: its key and its TRY text (the element "TRY").
  class Record : public zel::CXmlHandler {
   public:
    zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
    bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
    std::string name;
    zel::CXmlString tryText;
  };
  std::map<std::string, std::unique_ptr<Record>> records_;
};

}  // namespace presetto
