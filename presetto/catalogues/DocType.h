// The document types (part "DocTypes"): a document type's name and its file
// extension (kept as given, with or without a leading dot). The name can be
// changed through the entry's interface (the catalogue's rename).
//
//   <DOCTYPE NAME="..."> FILEEXTENSION </DOCTYPE>
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_DOCTYPE_FIELDS(X) X("FILEEXTENSION", String, FileExtension, 2, "")

namespace presetto {

class CDocType : public CatalogueEntry<CDocType, DocType, IZelDocType> {
  PRESETTO_FIELDS(PRESETTO_DOCTYPE_FIELDS)
};
PRESETTO_COLLECTION(DocType, "DOCTYPES", "DOCTYPE", true);

}  // namespace presetto
