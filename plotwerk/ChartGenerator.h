// The chart generator of the report templates: its version and bar charts
// as SVG text. Labels and values come as an array of variants or as one
// text separated by ";"; numbers are read and written in the C locale, and
// every text placed into the SVG is escaped.
#pragma once

#include <string>
#include <vector>

namespace plotwerk {

// The SVG of a bar chart: one bar per value (scaled to the largest
// magnitude; a chart of zeros draws no bars), its label below it and its
// value above it. Labels beyond the values are left out; missing labels
// are empty.
std::string BarChartSvg(const std::string& title, const std::vector<std::string>& labels,
                        const std::vector<double>& values);
// Text for XML content and attribute values.
std::string EscapeXml(const std::string& text);

}  // namespace plotwerk
