// The transfer file format: frames, end frame and trailer, and the readers'
// refusal of every incomplete or altered file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "testsupport/Environment.h"
#include "transfer/CCrc32.h"
#include "transfer/ZFrameFile.h"

namespace freshet {
namespace {

// Packs generated content into a frame file and reads it back whole, cut, altered or built by
// hand, through the two readers CheckCRC32on and UncompressFrames. Pack makes the good file;
// BothRead sends changed bytes through both readers, so a test need only describe the bytes.
// Checksums are compared with zlib's own. The content has a fixed seed and only the byte values 0
// to 6, so runs repeat and the frames stay small.
std::string Random(std::size_t n, unsigned seed = 7) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(gen() % 7);  // compressible
  return s;
}

// The reference value comes from zlib directly, so an error in CCrc32 cannot hide in the
// expectation as well.
std::uint32_t ZlibCrc(const std::string& s) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

struct Packed {
  std::string dir, plain, z, bytes;
  std::uint32_t crc = 0;
};

Packed Pack(const std::string& content) {
  Packed p;
  p.dir = testsupport::CurrentTestDir();
  p.plain = p.dir + "/plain";
  p.z = p.dir + "/plain.z";
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this helper
  // returns a Packed.
  EXPECT_TRUE(testsupport::WriteFile(p.plain, content));
  std::uint64_t raw = 0, packed = 0;
  EXPECT_TRUE(CompressToFrames(p.plain, p.z, raw, packed, p.crc));
  EXPECT_EQ(raw, content.size());
  p.bytes = testsupport::ReadFile(p.z);
  EXPECT_LT(packed, p.bytes.size());
  return p;
}

// The unpacked content stays in p.dir + "/out", where a caller can read it after a true result.
bool BothRead(const Packed& p, const std::string& bytes) {
  const std::string path = p.dir + "/altered.z";
  testsupport::WriteFile(path, bytes);
  std::uint32_t crc = 0;
  const bool checked = CheckCRC32on(path, crc);
  const bool unpacked = UncompressFrames(p.dir + "/out", path);
  EXPECT_EQ(checked, unpacked) << "the two readers disagree";
  return checked && unpacked;
}

TEST(Crc32, PiecesEqualZlibAndTheSelfTestHolds) {
  const std::string s = Random(100000);
  CCrc32 crc;
  crc.Update(s.data(), 1000);
  crc.Update(s.data() + 1000, s.size() - 1000);
  EXPECT_EQ(crc.Value(), ZlibCrc(s));
  EXPECT_TRUE(crc.SelfTest());
  EXPECT_EQ(crc.Value(), ZlibCrc(s));  // unchanged by the self-test
}

TEST(ZFrame, EmptySourceGivesEightBytes) {
  Packed p = Pack("");
  // The end frame is FF FF with a raw length of 0, followed by the four CRC bytes, 0 for no data.
  // The length 8 is passed because the literal contains NUL bytes.
  EXPECT_EQ(p.bytes, std::string("\xFF\xFF\0\0\0\0\0\0", 8));
  EXPECT_EQ(p.crc, 0u);
  // Starts at 1, so the check below passes only if the reader really stores 0.
  std::uint32_t crc = 1;
  EXPECT_TRUE(CheckCRC32on(p.z, crc));
  EXPECT_EQ(crc, 0u);
  EXPECT_TRUE(UncompressFrames(p.dir + "/out", p.z));
  EXPECT_EQ(testsupport::ReadFile(p.dir + "/out"), "");
}

TEST(ZFrame, BlocksOf16392Bytes) {
  for (std::size_t n : {std::size_t{16392}, std::size_t{16393}, std::size_t{50000}}) {
    const std::string content = Random(n);
    Packed p = Pack(content);
    EXPECT_EQ(p.crc, ZlibCrc(content));
    // Walk the frames.
    std::vector<unsigned> raws;
    std::size_t pos = 0;
    for (;;) {
      // Each frame starts with two 16-bit numbers, low byte first: the packed length, then the raw
      // length. Only the packed length moves pos on to the next header.
      const unsigned c = static_cast<unsigned char>(p.bytes[pos]) |
                         static_cast<unsigned char>(p.bytes[pos + 1]) << 8;
      const unsigned r = static_cast<unsigned char>(p.bytes[pos + 2]) |
                         static_cast<unsigned char>(p.bytes[pos + 3]) << 8;
      pos += 4;
      if (c == 0xFFFF) break;
      raws.push_back(r);
      pos += c;
    }
    // After the end frame just the four CRC bytes may follow.
    EXPECT_EQ(pos + 4, p.bytes.size());
    if (n == 16392) {
      EXPECT_EQ(raws, (std::vector<unsigned>{16392}));
    } else if (n == 16393) {
      EXPECT_EQ(raws, (std::vector<unsigned>{16392, 1}));
    }
    std::uint32_t crc = 0;
    EXPECT_TRUE(CheckCRC32on(p.z, crc));
    EXPECT_EQ(crc, ZlibCrc(content));
    ASSERT_TRUE(UncompressFrames(p.dir + "/out", p.z));
    EXPECT_EQ(testsupport::ReadFile(p.dir + "/out"), content);
  }
}

TEST(ZFrame, AFileCutAnywhereFailsBothReaders) {
  // Two frames that compress well, so every cut can be tried.
  Packed p = Pack(std::string(16392, 'a') + Random(40));
  for (std::size_t cut = 0; cut < p.bytes.size(); ++cut)
    EXPECT_FALSE(BothRead(p, p.bytes.substr(0, cut))) << "cut at " << cut;
  EXPECT_TRUE(BothRead(p, p.bytes));
}

TEST(ZFrame, BadHeadersAndFlippedBytesFail) {
  // 3000 bytes fit in one frame, so the four bytes replaced in front of tail are the only data
  // header.
  Packed p = Pack(Random(3000));
  const std::string tail = p.bytes.substr(4);
  auto header = [](unsigned c, unsigned r) {
    return std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8),
                       static_cast<char>(r & 0xFF), static_cast<char>(r >> 8)};
  };
  // The true packed length is kept for the cases that falsify only the raw length.
  const unsigned c0 = static_cast<unsigned char>(p.bytes[0]) | static_cast<unsigned char>(p.bytes[1]) << 8;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"end frame with R = 1", header(0xFFFF, 1) + std::string(4, '\0')},
      {"C = 24001", header(24001, 3000) + tail},
      {"C = 0 only", header(0, 3000) + tail},
      {"R = 0 only", header(c0, 0) + tail},
      {"R too small", header(c0, 2999) + tail},
      {"flipped data byte", [&] { std::string b = p.bytes; b[10] ^= 0x01; return b; }()},
      {"flipped trailer byte", [&] { std::string b = p.bytes; b[b.size() - 2] ^= 0x40; return b; }()},
  };
  for (const auto& c : cases) EXPECT_FALSE(BothRead(p, c.bytes)) << c.what;
}

TEST(ZFrame, ARawLengthOf24000Passes) {
  Packed p = Pack(Random(24000));  // two frames, the writer's blocks
  EXPECT_TRUE(BothRead(p, p.bytes));
  // One hand-made frame of 24000 raw bytes.
  const std::string raw = Random(24000, 3);
  std::vector<unsigned char> packed(compressBound(24000));
  // compress2 reads len as the room in the buffer and overwrites it with the packed size, which
  // then goes into the header.
  uLongf len = packed.size();
  ASSERT_EQ(compress2(packed.data(), &len, reinterpret_cast<const Bytef*>(raw.data()), 24000, -1), Z_OK);
  std::string file{static_cast<char>(len & 0xFF), static_cast<char>(len >> 8),
                   static_cast<char>(24000 & 0xFF), static_cast<char>(24000 >> 8)};
  file.append(reinterpret_cast<const char*>(packed.data()), len);
  const std::uint32_t crc = ZlibCrc(raw);
  file += std::string("\xFF\xFF\0\0", 4);
  // The CRC is appended low byte first, as in the files Pack writes.
  for (int i = 0; i < 4; ++i) file += static_cast<char>(crc >> (8 * i));
  EXPECT_TRUE(BothRead(p, file));
  EXPECT_EQ(testsupport::ReadFile(p.dir + "/out"), raw);
}

TEST(ZFrame, FileCrcOfPlainFiles) {
  const std::string dir = testsupport::CurrentTestDir();
  for (std::size_t n : {std::size_t{0}, std::size_t{24000}, std::size_t{48000}}) {
    const std::string content = Random(n);
    testsupport::WriteFile(dir + "/f", content);
    std::uint32_t crc = 1;
    ASSERT_TRUE(FileCrc32(dir + "/f", crc));
    EXPECT_EQ(crc, ZlibCrc(content));
  }
  std::uint32_t crc = 0;
  EXPECT_FALSE(FileCrc32(dir + "/missing", crc));
}

}  // namespace
}  // namespace freshet
