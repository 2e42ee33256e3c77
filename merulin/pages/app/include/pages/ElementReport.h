// The values of one element configuration as the element pages show them,
// gathered for a report: the layers of every section (the main layer and
// the inhomogeneous parts with their shares), the EN ISO 6946 result of
// the calculator the pages use, the country's requirement as the U-value
// dialog judges it, the Glaser check, the corner check and the three
// diagrams of the wall diagram control, which is fed exactly as the main
// page feeds it. Nothing is computed here that the pages do not compute.
// Whether the element has a U-value is decided as for the element list
// (ElementUValue): where a layer's thickness or λ is not above 0, "thermal"
// holds "noU" (the reason) and no U-value, resistance or verdict, and that
// layer's row its "defect"; an element without layers has no layer rows
// and "noU" "keine Schichten".
#pragma once

#include <string>

struct IDispatch;
class CVokDoc;

namespace merulin {

struct ElementReportInput {
  std::string country;        // "GERMANY" or "AUSTRIA"
  std::string pictureFolder;  // where the diagram pictures are written; "" writes none
};

// The element's values as a JSON object (text). An element that cannot be
// read gives {"error": "<German sentence>"}; missing parts are left out
// rather than written as zeros.
std::string ElementReportJson(CVokDoc& document, IDispatch* element, const ElementReportInput& input);

}  // namespace merulin
