// Reads a Windows bitmap file as a texture: a file header, then a core
// (12-byte) or information (40-byte) header; 1, 4, 8, 24 or 32 bits per
// pixel without compression, bottom-up or top-down. The image comes out as
// three bytes red, green, blue per pixel, the rows in the order of the file
// (a bottom-up file gives its bottom row first), without padding. Any other
// file, a truncated one, or one over kMaxSide pixels a side gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stereon {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
};

class CBmpReader {
 public:
  static constexpr int kMaxSide = 8192;
  static std::optional<RgbImage> Decode(const std::vector<std::uint8_t>& bytes);
  // Nothing when the file cannot be read or decoded.
  static std::optional<RgbImage> ReadFile(const std::string& path);
};

}  // namespace stereon
