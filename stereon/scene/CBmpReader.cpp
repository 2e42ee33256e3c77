/*
 * Turns the bytes of a bitmap file into tightly packed red, green, blue pixels. ReadFile loads the
 * whole file into memory and hands it to Decode, which does all the checking. Decode goes from the
 * headers to the colour table and then to the pixel rows, and each stage proves that the buffer is
 * long enough before it reads. Anything that fails a check ends in an empty optional, so a caller
 * never gets a partly filled image.
 */
#include "CBmpReader.h"

#include <fstream>
#include <iterator>

namespace stereon {

namespace {

// Little-endian, put together byte by byte so that neither the host's byte order nor alignment
// matters. There is no bounds check: the caller must know that at + 1 lies inside b.
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return U16(b, at) | (U16(b, at + 2) << 16);
}

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;

}  // namespace

std::optional<RgbImage> CBmpReader::Decode(const std::vector<std::uint8_t>& b) {
  // The 4 bytes past the file header are the header size field read below.
  if (b.size() < kFileHeader + 4 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const std::uint32_t pixelOffset = U32(b, 10);
  const std::uint32_t headerSize = U32(b, kFileHeader);
  // Once the whole header is known to be present, the fixed field offsets below need no further
  // checks; the last one ends at byte 50 of 54.
  if ((headerSize != kCoreHeader && headerSize != kInfoHeader) ||
      b.size() < kFileHeader + headerSize)
    return std::nullopt;

  // Wider than the 32-bit fields, so negating a height of -2147483648 cannot overflow.
  long long width, height;
  std::uint32_t bits, colours = 0;
  std::size_t paletteEntry;
  if (headerSize == kCoreHeader) {
    width = U16(b, 18);
    height = U16(b, 20);
    bits = U16(b, 24);
    paletteEntry = 3;
  } else {
    width = static_cast<std::int32_t>(U32(b, 18));
    height = static_cast<std::int32_t>(U32(b, 22));
    bits = U16(b, 28);
    if (U32(b, 30) != 0) return std::nullopt;  // compressed
    colours = U32(b, 46);
    paletteEntry = 4;
    // A top-down file: its rows are given in file order all the same.
    if (height < 0) height = -height;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  // The limit also bounds the output: 8192 x 8192 x 3 is 201326592 bytes.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;

  // The colour table of the indexed depths.
  std::vector<std::uint8_t> palette;
  if (bits <= 8) {
    const std::uint32_t full = 1u << bits;
    if (colours == 0 || colours > full) colours = full;
    const std::size_t start = kFileHeader + headerSize;
    if (b.size() < start + colours * paletteEntry) return std::nullopt;
    // Sized for every index the depth can express, not just for the colours present. An index past
    // the file's table then gives black instead of a read beyond the vector.
    palette.resize(full * 3, 0);
    for (std::uint32_t i = 0; i < colours; ++i) {
      const std::size_t at = start + i * paletteEntry;
      palette[i * 3] = b[at + 2];
      palette[i * 3 + 1] = b[at + 1];
      palette[i * 3 + 2] = b[at];
    }
  }

  // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
  // bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  // The offset is compared with the size first, so the subtraction cannot wrap below zero;
  // dividing avoids a product of stride and height.
  if (pixelOffset < kFileHeader + headerSize || pixelOffset > b.size() ||
      (b.size() - pixelOffset) / stride < static_cast<std::size_t>(height))
    return std::nullopt;

  RgbImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  std::uint8_t* out = image.rgb.data();
  for (long long row = 0; row < height; ++row) {
    const std::uint8_t* line = b.data() + pixelOffset + row * stride;
    for (long long x = 0; x < width; ++x, out += 3) {
      if (bits >= 24) {
        const std::uint8_t* p = line + x * (bits / 8);
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        continue;
      }
      const std::size_t bit = static_cast<std::size_t>(x) * bits;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 gives bit = 4 and a shift of
      // 0, the low half of the byte.
      const unsigned index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      out[0] = palette[index * 3];
      out[1] = palette[index * 3 + 1];
      out[2] = palette[index * 3 + 2];
    }
  }
  return image;
}

std::optional<RgbImage> CBmpReader::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return Decode(bytes);
}

}  // namespace stereon
