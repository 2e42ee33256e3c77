/*
 * Builds the whole chart as one string: first the sizes, then the largest finite magnitude, then
 * title and base line, and last a bar, a number and a label for each value. Nothing is kept
 * between calls. Caller text goes through EscapeXml, while numbers are formatted here and need no
 * escaping.
 */
#include "ChartGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plotwerk {

namespace {

// to_chars ignores the locale, so the decimal mark stays a point. Six significant digits turn
// 0.1234567 into 0.123457. It writes no terminating zero, hence the string is built from the
// pointer pair.
std::string Number(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string EscapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string BarChartSvg(const std::string& title, const std::vector<std::string>& labels,
                        const std::vector<double>& values) {
  const int barWidth = 40, gap = 20, top = 40, plot = 200;
  // Five values give 5 * 60 + 20 = 320; up to three fit the minimum of 200.
  const int width = std::max(200, static_cast<int>(values.size()) * (barWidth + gap) + gap);
  const int height = top + plot + 40;
  double largest = 0;
  for (double v : values)
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\">\n";
  svg += "<text x=\"" + std::to_string(width / 2) + "\" y=\"20\" text-anchor=\"middle\" font-size=\"14\">" +
         EscapeXml(title) + "</text>\n";
  const int base = top + plot;
  svg += "<line x1=\"0\" y1=\"" + std::to_string(base) + "\" x2=\"" + std::to_string(width) + "\" y2=\"" +
         std::to_string(base) + "\" stroke=\"black\"/>\n";
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = std::isfinite(values[i]) ? values[i] : 0;
    // Negative values also rise from the base line. The 20 units held back leave room for the
    // number above the tallest bar, and the test on largest avoids 0 / 0.
    const int h = largest > 0 ? static_cast<int>(std::lround(std::fabs(v) / largest * (plot - 20))) : 0;
    const int x = gap + static_cast<int>(i) * (barWidth + gap);
    if (h > 0)
      svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(base - h) + "\" width=\"" +
             std::to_string(barWidth) + "\" height=\"" + std::to_string(h) + "\" fill=\"#4a78b0\"/>\n";
    // Prints the original value, so a NaN, drawn without a bar, still shows as nan.
    svg += "<text x=\"" + std::to_string(x + barWidth / 2) + "\" y=\"" + std::to_string(base - h - 4) +
           "\" text-anchor=\"middle\" font-size=\"10\">" + Number(values[i]) + "</text>\n";
    const std::string label = i < labels.size() ? labels[i] : std::string();
    svg += "<text x=\"" + std::to_string(x + barWidth / 2) + "\" y=\"" + std::to_string(base + 16) +
           "\" text-anchor=\"middle\" font-size=\"10\">" + EscapeXml(label) + "</text>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace plotwerk
