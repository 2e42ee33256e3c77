/*
 * Turns a Qt image into the bytes of an uncompressed 32-bit BMP and saves them on request.
 * EncodeBmp builds everything in one buffer: two headers written field by field through Put16 and
 * Put32, then the pixels. WriteBmp passes that buffer to saveFile and takes an empty one as having
 * no image.
 */
#include "hmqt/Bmp.h"

#include <QtGui/QImage>

#include <bit>
#include <cstring>
#include <string_view>

#include "corelet/CFileUtility.h"

namespace hmqt {

namespace {
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Low byte first whatever the host's byte order: 54 becomes 36 00 00 00 in hex. The buffer must
// already reach to at + 4, as nothing here grows it.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr std::size_t kOffset = kFileHeader + kInfoHeader;  // 54
}  // namespace

std::vector<std::uint8_t> EncodeBmp(const QImage& image) {
  if (image.isNull()) return {};
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);  // 0xffRRGGBB per pixel
  const std::uint32_t w = static_cast<std::uint32_t>(rgb.width());
  const std::uint32_t h = static_cast<std::uint32_t>(rgb.height());
  // Four bytes a pixel make each row a multiple of four, so BMP's row padding never arises; 2 x 3
  // pixels take 24 bytes, 78 with the headers.
  const std::size_t pixels = std::size_t(w) * h * 4;
  // Zero-filled, so the header fields not set below stay 0.
  std::vector<std::uint8_t> out(kOffset + pixels, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<std::uint32_t>(out.size()));
  Put32(out, 10, kOffset);
  Put32(out, 14, kInfoHeader);
  Put32(out, 18, w);
  Put32(out, 22, h);  // positive height: rows bottom-up
  Put16(out, 26, 1);  // planes
  Put16(out, 28, 32);
  Put32(out, 30, 0);  // BI_RGB
  Put32(out, 34, static_cast<std::uint32_t>(pixels));
  Put32(out, 38, 2835);  // 72 dpi in pixels per metre
  Put32(out, 42, 2835);
  std::uint8_t* at = out.data() + kOffset;
  // Starts with the image's last row, as the positive height demands; counting up would turn the
  // picture upside down.
  for (int y = static_cast<int>(h) - 1; y >= 0; --y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (std::uint32_t x = 0; x < w; ++x, at += 4) {
      // Blue, green, red and a zero byte: the pixel's value without its
      // alpha, little-endian.
      const std::uint32_t v = line[x] & 0x00FFFFFFu;
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &v, 4);
      } else {
        at[0] = static_cast<std::uint8_t>(v);
        at[1] = static_cast<std::uint8_t>(v >> 8);
        at[2] = static_cast<std::uint8_t>(v >> 16);
        at[3] = 0;
      }
    }
  }
  return out;
}

bool WriteBmp(const QImage& image, const std::string& path) {
  const std::vector<std::uint8_t> data = EncodeBmp(image);
  if (data.empty()) return false;
  return zel::CFileUtility::saveFile(
      path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace hmqt
