// Device-independent bitmaps as the controls write them: "BM", a 40-byte
// information header, 32 bits per pixel without compression (BI_RGB, bytes
// blue, green, red, unused), pixel data at offset 54, rows bottom-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QImage;

namespace hmqt {

// The whole file; empty for a null image.
std::vector<std::uint8_t> EncodeBmp(const QImage& image);

// Replaces path whole (written to a temporary name in the same folder and
// renamed), so a failed write leaves the previous file. False on failure.
bool WriteBmp(const QImage& image, const std::string& path);

}  // namespace hmqt
