// The texture reader: the depths and headers it takes, row order, and the
// files it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CBmpReader.h"

namespace {

using stereon::CBmpReader;
using Bytes = std::vector<std::uint8_t>;

// Little-endian like the file format. The buffer must already have its final size, since nothing
// is appended.
void Put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
// The low half goes first, so the four bytes lie in the order the reader expects.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A 3 x 2 picture: bottom row red, green, blue; top row white, black, grey
// (the file's first row is the bottom one unless topDown).
struct Rgb {
  std::uint8_t r, g, b;
};
// Row 0 is the bottom row, so a bottom-up file can be written in array order.
const Rgb kPixels[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                           {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}};

// Builds a complete, valid file that the refusal cases then damage. topDown takes effect only with
// the information header and the default height of 2, because its rows are swapped as 1 - row.
Bytes MakeBmp(int bits, bool core, bool topDown = false, int width = 3, int height = 2) {
  const std::size_t header = core ? 12 : 40;
  const int colours = bits <= 8 ? (1 << bits) : 0;
  const std::size_t entry = core ? 3 : 4;
  // The row length is rounded up to 4 bytes as in the reader: 3 pixels at 1 bit still take 4
  // bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  const std::size_t offset = 14 + header + colours * entry;
  // The zero fill is relied on: it supplies the row padding, the value for no compression and a
  // colour count of 0, which the reader takes as a full palette.
  Bytes b(offset + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offset));
  Put32(b, 14, static_cast<std::uint32_t>(header));
  if (core) {
    Put16(b, 18, width);
    Put16(b, 20, height);
    Put16(b, 22, 1);
    Put16(b, 24, bits);
  } else {
    Put32(b, 18, static_cast<std::uint32_t>(width));
    // A negative height marks the top-down order.
    Put32(b, 22, static_cast<std::uint32_t>(topDown ? -height : height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
  }
  // Palette: index i is the i-th of the six colours (1 bit: red, green).
  const Rgb* flat = &kPixels[0][0];
  // Entries are stored blue, green, red. At 1 bit the loop ends after two colours; at 4 and 8 bits
  // the entries from 6 on stay black.
  for (int i = 0; i < colours && i < 6; ++i) {
    const std::size_t at = 14 + header + i * entry;
    b[at] = flat[i].b;
    b[at + 1] = flat[i].g;
    b[at + 2] = flat[i].r;
  }
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      const int picture = topDown ? 1 - row : row;  // which picture row lies here
      // At 1 bit only indices 0 and 1 exist, so the bottom row becomes red, green, red.
      const int index = (picture * 3 + x) % (bits == 1 ? 2 : 6);
      const Rgb& p = flat[index];
      std::uint8_t* line = b.data() + offset + row * stride;
      if (bits >= 24) {
        std::uint8_t* q = line + x * (bits / 8);
        q[0] = p.b, q[1] = p.g, q[2] = p.r;
      } else {
        const int bit = x * bits;
        // Several pixels share a byte, so each is or-ed into its place: at 4 bits, x = 1 with
        // index 1 has a shift of 0 and sets the low half to 1.
        line[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
      }
    }
  }
  return b;
}

// Needs an image of at least two pixels. The values come as int so that a failed comparison prints
// numbers rather than characters.
std::vector<int> FirstPixels(const stereon::RgbImage& image) {
  return {image.rgb[0], image.rgb[1], image.rgb[2], image.rgb[3], image.rgb[4], image.rgb[5]};
}

TEST(StereonBmpReader, DepthsAndHeaders) {
  struct Case {
    int bits;
    bool core;
    bool topDown;
    std::vector<int> first;  // the first two pixels given
  } cases[] = {
      {24, false, false, {255, 0, 0, 0, 255, 0}},
      {32, false, false, {255, 0, 0, 0, 255, 0}},
      {8, false, false, {255, 0, 0, 0, 255, 0}},
      {4, false, false, {255, 0, 0, 0, 255, 0}},
      {1, false, false, {255, 0, 0, 0, 255, 0}},
      {24, true, false, {255, 0, 0, 0, 255, 0}},
      {8, true, false, {255, 0, 0, 0, 255, 0}},
      // Top-down: the file's first row is the picture's top row.
      {24, false, true, {255, 255, 255, 0, 0, 0}},
  };
  // Red and green as the first two pixels also show that the channel order was turned round, as
  // the file holds blue first. The 18 bytes are 3 x 2 pixels of 3 bytes, so no padding is left.
  for (const Case& c : cases) {
    const auto image = CBmpReader::Decode(MakeBmp(c.bits, c.core, c.topDown));
    ASSERT_TRUE(image.has_value()) << c.bits << " core " << c.core;
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->rgb.size(), 18u);
    EXPECT_EQ(FirstPixels(*image), c.first) << c.bits << " core " << c.core;
  }
}

// Nearly every case starts from a file the reader accepts and alters one thing, so the refusal can
// be put down to that change.
TEST(StereonBmpReader, RefusedFiles) {
  Bytes truncated = MakeBmp(24, false);
  // One byte less leaves 23 of 24 pixel bytes: 23 / 12 gives one whole row where two are needed.
  truncated.resize(truncated.size() - 1);
  Bytes compressed = MakeBmp(8, false);
  Put32(compressed, 30, 1);  // BI_RLE8
  Bytes sixteen = MakeBmp(24, false);
  Put16(sixteen, 28, 16);
  Bytes v5 = MakeBmp(24, false);
  Put32(v5, 14, 124);
  Bytes notBm = MakeBmp(24, false);
  notBm[0] = 'X';
  Bytes headerOnly = MakeBmp(24, false);
  // 20 bytes are enough for the first check, which wants 18, but not for the 54 bytes of both
  // headers.
  headerOnly.resize(20);
  Bytes badOffset = MakeBmp(24, false);
  Put32(badOffset, 10, 0xFFFFFF00u);
  // The oversize file is complete, so only the side limit can refuse it; 8192 below is its
  // accepted neighbour.
  const std::pair<const char*, Bytes> cases[] = {
      {"truncated", truncated},
      {"compressed", compressed},
      {"16 bits", sixteen},
      {"unknown header", v5},
      {"not a bitmap", notBm},
      {"pixels beyond the end", badOffset},
      {"oversize", MakeBmp(24, false, false, 8193, 1)},
      {"no pixels", MakeBmp(24, false, false, 0, 0)},
      {"empty", Bytes{}},
      {"header only", headerOnly},
  };
  for (const auto& [name, bytes] : cases) EXPECT_FALSE(CBmpReader::Decode(bytes)) << name;
  // The largest side taken.
  EXPECT_TRUE(CBmpReader::Decode(MakeBmp(24, false, false, 8192, 1)));
  // A path that cannot be opened gives the same empty result as a file that cannot be decoded.
  EXPECT_FALSE(CBmpReader::ReadFile("/nonexistent/texture.bmp"));
}

}  // namespace
