// Reading and writing documents through nested handlers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "XmlTestModel.h"
#include "corelet/CXmlTreeBuilder.h"
#include "corelet/FileFailures.h"
#include "testsupport/Environment.h"

using namespace zel;
using namespace xmltest;

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;


// A building with two walls, one of them with two layers, holding every
// kind of value.
void fill(Building& b) {
  b.Name = "Haus \"M\xC3\xBCller\" & S\xC3\xB6hne <Nord>";
  b.Description = "Zeile 1\r\nZeile 2\n\tEinzug '\xE2\x82\xAC'";
  auto wall = std::make_unique<Wall>();
  wall->Id = "W-1 \"&<>\"";
  wall->Name = "Au\xC3\x9F" "enwand";
  for (int i = 0; i < 2; ++i) {
    auto layer = std::make_unique<Layer>();
    layer->Id = "L" + std::to_string(i);
    layer->Name = i ? "Putz" : "Ziegel";
    layer->Thickness = i ? 0.1 : 1.0 / 3;
    layer->Count = i ? -2147483647 - 1 : 12;
    layer->Active = i == 1;
    layer->Changed = CDateTime(2007, 11, 27, 13, 45, 10);
    wall->Layers.push_back(std::move(layer));
  }
  b.Walls.push_back(std::move(wall));
  b.Walls.push_back(std::make_unique<Wall>());
}

void expectSame(const Building& a, const Building& b) {
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Description, b.Description);
  ASSERT_EQ(a.Walls.size(), b.Walls.size());
  for (std::size_t w = 0; w < a.Walls.size(); ++w) {
    const Wall& x = *a.Walls[w];
    const Wall& y = *b.Walls[w];
    EXPECT_EQ(x.Id, y.Id);
    EXPECT_EQ(x.Name, y.Name);
    ASSERT_EQ(x.Layers.size(), y.Layers.size());
    for (std::size_t l = 0; l < x.Layers.size(); ++l) {
      const Layer& p = *x.Layers[l];
      const Layer& q = *y.Layers[l];
      EXPECT_EQ(p.Id, q.Id);
      EXPECT_EQ(p.Name, q.Name);
      EXPECT_EQ(p.Thickness, q.Thickness);
      EXPECT_EQ(p.Count, q.Count);
      EXPECT_EQ(p.Active, q.Active);
      EXPECT_EQ(p.Changed.get().GetDATE(), q.Changed.get().GetDATE());
    }
  }
}

// The first line of a document and the version its header holds, found
// the way the project reads it: the first match of a double quote, digits,
// any one character, digits and a double quote.
std::string headerVersion(const std::string& document, std::string* firstLine = nullptr) {
  const std::string line = document.substr(0, document.find('\n'));
  if (firstLine) *firstLine = line;
  const auto digitsFrom = [&](std::size_t i) {
    std::size_t j = i;
    while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
    return j;
  };
  for (std::size_t q = line.find('"'); q != std::string::npos; q = line.find('"', q + 1)) {
    // Digits, one character, digits: the first run may give back its last
    // digit to the middle character.
    const std::size_t end1 = digitsFrom(q + 1);
    for (std::size_t mid = end1; mid > q + 1; --mid) {
      if (mid >= line.size()) continue;
      const std::size_t end2 = digitsFrom(mid + 1);
      if (end2 > mid + 1 && end2 < line.size() && line[end2] == '"') return line.substr(q + 1, end2 - q - 1);
    }
  }
  return {};
}

class TreeBuilder : public ::testing::Test {
 protected:
  std::string dir = testsupport::MakeTestDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

}  // namespace

TEST_F(TreeBuilder, NestedHandlersRoundTripThroughAFile) {
  Building written;
  fill(written);
  const std::string path = dir + "/house.vep";
  ASSERT_TRUE(CXmlTreeBuilder(&written, "2.1").WriteDataFile(path, "PROJECT", true, true));
  Building read;
  ASSERT_TRUE(CXmlTreeBuilder(&read, "1.0").ReadDataFile(path, true));
  expectSame(written, read);
  // The text of a name keeps its own form in the file: escaped, UTF-8.
  const std::string file = ReadFile(path);
  EXPECT_NE(file.find("<NAME>Haus &quot;M\xC3\xBCller&quot; &amp; S\xC3\xB6hne &lt;Nord&gt;</NAME>"),
            std::string::npos);
  EXPECT_NE(file.find("encoding='UTF-8'"), std::string::npos);
}

TEST_F(TreeBuilder, NestedHandlersRoundTripThroughAString) {
  Building written;
  fill(written);
  std::string text;
  ASSERT_TRUE(CXmlTreeBuilder(&written, "2.1").WriteDataString(text, "PROJECT", true, true));
  Building read;
  ASSERT_TRUE(CXmlTreeBuilder(&read, "1.0").ReadDataString(text, true));
  expectSame(written, read);
}

TEST_F(TreeBuilder, HeaderLineHoldsTheVersionFirst) {
  for (const char* version : {"2.1", "1.0"}) {
    Building b;
    fill(b);
    const std::string path = dir + "/v" + version + ".xml";
    ASSERT_TRUE(CXmlTreeBuilder(&b, version).WriteDataFile(path, "PROJECT"));
    const std::string file = ReadFile(path);
    std::string line;
    EXPECT_EQ(headerVersion(file, &line), version);
    EXPECT_LT(line.size(), 1024u);
    EXPECT_NE(line.find(std::string("\"") + version + "\""), std::string::npos);
    // The handler's output begins on the second line.
    EXPECT_EQ(file.compare(line.size(), 10, "\n<PROJECT>"), 0) << file;
    std::string text;
    ASSERT_TRUE(CXmlTreeBuilder(&b, version).WriteDataString(text, "PROJECT"));
    EXPECT_EQ(text, file);
  }
}

TEST_F(TreeBuilder, VersionThatCannotStandInTheHeaderFailsTheWrite) {
  Building b;
  std::string text;
  EXPECT_FALSE(CXmlTreeBuilder(&b, "2\"1").WriteDataString(text, "PROJECT"));
  EXPECT_FALSE(CXmlTreeBuilder(&b, "2.1\n").WriteDataString(text, "PROJECT"));
  EXPECT_FALSE(CXmlTreeBuilder(&b, "?>").WriteDataString(text, "PROJECT"));
}

TEST_F(TreeBuilder, UnknownElementsAreSkippedWithAllTheirChildren) {
  // The unknown elements hold elements whose names the handlers know; none
  // of them may be taken, and what follows them is read.
  const std::string text =
      "<PROJECT>\n"
      "<FUTURE a=\"1\"><NAME>wrong</NAME><WALL ID=\"X\"><NAME>wrong</NAME></WALL>text</FUTURE>\n"
      "<NAME>right</NAME>\n"
      "<WALL ID=\"W1\"><EXTRA><LAYER ID=\"bad\"/></EXTRA><LAYER ID=\"L1\"><NAME>n</NAME>"
      "<COUNT><DEEP><COUNT>9</COUNT></DEEP>5</COUNT></LAYER></WALL>\n"
      "</PROJECT>\n";
  Building b;
  ASSERT_TRUE(CXmlTreeBuilder(&b, "1.0").ReadDataString(text));
  EXPECT_EQ(b.Name, "right");
  ASSERT_EQ(b.Walls.size(), 1u);
  EXPECT_EQ(b.Walls[0]->Id, "W1");
  ASSERT_EQ(b.Walls[0]->Layers.size(), 1u);
  EXPECT_EQ(b.Walls[0]->Layers[0]->Id, "L1");
  // A value element's own child elements are skipped; its text is taken.
  EXPECT_EQ(b.Walls[0]->Layers[0]->Count, 5);
}

TEST_F(TreeBuilder, RefusedChildIsDroppedAndTheRestIsRead) {
  const std::string text =
      "<P><WALL ID=\"W\"><LAYER ID=\"a\"><NAME>x</NAME><LAYER/></LAYER><NAME>after</NAME></WALL></P>";
  // Wall refuses its layers through the null handler.
  struct Refusing : Building {
    CXmlHandler* startElement(const StartElementEvent& e) override {
      CXmlHandler* h = Building::startElement(e);
      if (!Walls.empty()) Walls.back()->failCreate = true;
      return h;
    }
  } r;
  ASSERT_TRUE(CXmlTreeBuilder(&r, "1.0").ReadDataString(text));
  ASSERT_EQ(r.Walls.size(), 1u);
  EXPECT_TRUE(r.Walls[0]->Layers.empty());
  EXPECT_EQ(r.Walls[0]->Name, "after");
}

TEST_F(TreeBuilder, EmptyValueElements) {
  Layer l;
  l.Name = "old";
  l.Thickness = 2.5;
  l.Count = 3;
  struct Root : CXmlHandler {
    Layer* layer;
    explicit Root(Layer* l) : layer(l) {}
    CXmlHandler* startElement(const StartElementEvent&) override { return layer; }
    bool streamElement(std::ostream&, const std::string&, int) override { return true; }
  } root(&l);
  ASSERT_TRUE(CXmlTreeBuilder(&root, "1.0")
                  .ReadDataString("<R><LAYER><NAME/><THICKNESS></THICKNESS><COUNT> </COUNT></LAYER></R>"));
  EXPECT_EQ(l.Name, "");        // an empty text is a text
  EXPECT_EQ(l.Thickness, 2.5);  // an empty number leaves the value
  EXPECT_EQ(l.Count, 3);
}

TEST_F(TreeBuilder, SpecialCharactersInTextAndAttributesSurvive) {
  const std::string nasty = "& < > \" ' \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xE2\x82\xAC\ttab\nline\r\n ]]> end";
  Building b;
  auto wall = std::make_unique<Wall>();
  wall->Id = nasty;  // an attribute
  wall->Name = nasty;
  b.Walls.push_back(std::move(wall));
  b.Name = nasty;
  std::string text;
  ASSERT_TRUE(CXmlTreeBuilder(&b, "1.0").WriteDataString(text, "PROJECT"));
  Building r;
  ASSERT_TRUE(CXmlTreeBuilder(&r, "1.0").ReadDataString(text)) << text;
  EXPECT_EQ(r.Name, nasty);
  ASSERT_EQ(r.Walls.size(), 1u);
  EXPECT_EQ(r.Walls[0]->Id, nasty);
  EXPECT_EQ(r.Walls[0]->Name, nasty);
}

TEST_F(TreeBuilder, Windows1252FileReadsRight) {
  // ä ö ü ß € „ “ in Windows-1252, lines ended by CR LF.
  const std::string path = dir + "/cp1252.xml";
  WriteFile(path,
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<PROJECT>\r\n"
            "<NAME>\xE4\xF6\xFC\xDF \x80 \x84x\x93</NAME>\r\n<WALL ID=\"\xC4\x80\"><NAME>a\r\nb</NAME></WALL>\r\n"
            "</PROJECT>\r\n");
  Building b;
  ASSERT_TRUE(CXmlTreeBuilder(&b, "1.0").ReadDataFile(path));
  EXPECT_EQ(b.Name, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xE2\x82\xAC \xE2\x80\x9Ex\xE2\x80\x9C");
  ASSERT_EQ(b.Walls.size(), 1u);
  EXPECT_EQ(b.Walls[0]->Id, "\xC3\x84\xE2\x82\xAC");
  EXPECT_EQ(b.Walls[0]->Name, "a\nb");  // CR LF reads as a line feed
}

TEST_F(TreeBuilder, Iso88591FileReadsRight) {
  const std::string path = dir + "/latin1.xml";
  WriteFile(path,
            "<?xml version='1.0' encoding='ISO-8859-1'?>\n<PROJECT><NAME>Stra\xDF" "e \xE4\x80</NAME></PROJECT>");
  Building b;
  ASSERT_TRUE(CXmlTreeBuilder(&b, "1.0").ReadDataFile(path));
  // In ISO-8859-1, 0x80 is the control character U+0080.
  EXPECT_EQ(b.Name, "Stra\xC3\x9F" "e \xC3\xA4\xC2\x80");
}

TEST_F(TreeBuilder, InvalidUtf8InAnUndeclaredDocumentFails) {
  Building b;
  EXPECT_FALSE(CXmlTreeBuilder(&b, "1.0").ReadDataString("<PROJECT><NAME>M\xE4rz</NAME></PROJECT>"));
  EXPECT_FALSE(CXmlTreeBuilder(&b, "1.0").ReadDataString("<?xml version='1.0'?><P><NAME>\xC0\xAF</NAME></P>"));
  EXPECT_TRUE(CXmlTreeBuilder(&b, "1.0").ReadDataString("<PROJECT><NAME>M\xC3\xA4rz</NAME></PROJECT>"));
  EXPECT_EQ(b.Name, "M\xC3\xA4rz");
}

TEST_F(TreeBuilder, BrokenDocumentsFailTheRead) {
  Building good;
  fill(good);
  std::string text;
  ASSERT_TRUE(CXmlTreeBuilder(&good, "2.1").WriteDataString(text, "PROJECT"));
  const std::string broken[] = {
      "",
      "   ",
      "<PROJECT>",
      "<PROJECT><NAME>x</PROJECT>",
      "<PROJECT></PROJECT><SECOND/>",
      "<PROJECT><NAME a='1' a='2'>x</NAME></PROJECT>",
      "<PROJECT>&undefined;</PROJECT>",
      "<PROJECT><NAME>&#1;</NAME></PROJECT>",
      "<?xml version='1.0' encoding='EBCDIC-XY'?><P/>",
      "not xml at all",
      text.substr(0, text.size() / 2),
      text.substr(0, text.size() - 3),
  };
  for (const std::string& doc : broken) {
    Building b;
    EXPECT_FALSE(CXmlTreeBuilder(&b, "1.0").ReadDataString(doc)) << doc;
  }
  const std::string path = dir + "/truncated.vep";
  WriteFile(path, text.substr(0, text.size() - 20));
  Building b;
  EXPECT_FALSE(CXmlTreeBuilder(&b, "1.0").ReadDataFile(path));
  EXPECT_FALSE(CXmlTreeBuilder(&b, "1.0").ReadDataFile(dir + "/missing.vep"));
  EXPECT_FALSE(CXmlTreeBuilder(&b, "1.0").ReadDataFile(dir));
  // A named pipe without a writer is refused at once instead of waiting
  // for one (a hang here fails the test by its time limit).
  const std::string pipe = dir + "/pipe.vep";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(CXmlTreeBuilder(&b, "1.0").ReadDataFile(pipe));
}

// Long tokens (a wall id of 3 MB, then a name of 5 MB text) are read
// whole through the file reader, whose chunks grow while a token stays
// open, and the elements after them are read too.
TEST_F(TreeBuilder, LongTokensReadWholeFromAFile) {
  const std::string longId(3u << 20, 'i');
  const std::string longName(5u << 20, 'n');
  const std::string path = dir + "/long.vep";
  WriteFile(path, "<?xml version='1.0' encoding='UTF-8'?><PROJECT><WALL ID=\"" + longId + "\"><NAME>" +
                      longName + "</NAME></WALL><WALL ID=\"w2\"/><NAME>after</NAME></PROJECT>\n");
  Building b;
  ASSERT_TRUE(CXmlTreeBuilder(&b, "1.0").ReadDataFile(path));
  ASSERT_EQ(b.Walls.size(), 2u);
  EXPECT_EQ(b.Walls[0]->Id.get(), longId);
  EXPECT_EQ(b.Walls[0]->Name.get(), longName);
  EXPECT_EQ(b.Walls[1]->Id.get(), "w2");
  EXPECT_EQ(b.Name.get(), "after");
}

// A failed read tells where and why: line and column from 1, the parser's
// message; a file that cannot be opened has line 0.
TEST_F(TreeBuilder, FailedReadTellsLineColumnAndMessage) {
  const std::string path = dir + "/bad.vep";
  WriteFile(path, "<?xml version='1.0'?>\n<PROJECT>\n  <NAME>a</NAM>\n</PROJECT>\n");
  Building b;
  CXmlTreeBuilder builder(&b, "1.0");
  EXPECT_FALSE(builder.ReadDataFile(path));
  EXPECT_EQ(builder.ReadErrorLine(), 3u);
  EXPECT_EQ(builder.ReadErrorColumn(), 12u);  // the name of the wrong end tag
  EXPECT_EQ(builder.ReadErrorMessage(), "mismatched tag");
  EXPECT_FALSE(builder.ReadDataString("<P>\n<Q>"));
  EXPECT_EQ(builder.ReadErrorLine(), 2u);
  EXPECT_EQ(builder.ReadErrorMessage(), "no element found");
  EXPECT_FALSE(builder.ReadDataFile(dir + "/missing.vep"));
  EXPECT_EQ(builder.ReadErrorLine(), 0u);
  EXPECT_FALSE(builder.ReadErrorMessage().empty());
  EXPECT_TRUE(builder.ReadDataString("<P/>"));
  EXPECT_EQ(builder.ReadErrorMessage(), "");
}

// The last failed file read of the thread is kept for whoever shows it,
// whichever builder read: the file, line, column and message; a string
// read leaves it, a successful file read clears it.
TEST_F(TreeBuilder, LastFailedFileReadIsKeptForTheMessage) {
  const std::string path = dir + "/cut.vep";
  WriteFile(path, "<?xml version='1.0'?>\n<PROJECT>\n  <NAME>a</NA");
  {
    Building b;
    EXPECT_FALSE(CXmlTreeBuilder(&b, "1.0").ReadDataFile(path));
  }
  const FileReadFailure failure = lastFileReadFailure();
  EXPECT_EQ(failure.path, path);
  EXPECT_EQ(failure.line, 3u);
  EXPECT_GT(failure.column, 1u);
  EXPECT_FALSE(failure.message.empty());
  Building b;
  EXPECT_FALSE(CXmlTreeBuilder(&b, "1.0").ReadDataString("<P>"));
  EXPECT_EQ(lastFileReadFailure().path, path);
  WriteFile(path, "<P/>");
  EXPECT_TRUE(CXmlTreeBuilder(&b, "1.0").ReadDataFile(path));
  EXPECT_EQ(lastFileReadFailure().path, "");
  EXPECT_EQ(lastFileReadFailure().line, 0u);
}

// Documents are bounded in depth, skipped elements included: an element
// at the deepest level is read; one level deeper fails where it starts,
// with the reason as the message. The log text names the source, and
// leaves out line and column where the source could not be opened.
TEST_F(TreeBuilder, DepthIsBoundedAndFailuresReadAsOneText) {
  const auto nested = [](unsigned levels) {
    std::string doc;  // one start tag a line: the line is the level
    for (unsigned i = 1; i <= levels; ++i) doc += (i == 1 ? "<P>" : "<X>") + std::string("\n");
    for (unsigned i = levels; i >= 1; --i) doc += i == 1 ? "</P>" : "</X>";
    return doc;
  };
  Building b;
  CXmlTreeBuilder builder(&b, "1.0");
  EXPECT_TRUE(builder.ReadDataString(nested(CXmlTreeBuilder::kMaxDepth)));
  EXPECT_FALSE(builder.ReadDataString(nested(CXmlTreeBuilder::kMaxDepth + 1)));
  EXPECT_EQ(builder.ReadErrorLine(), CXmlTreeBuilder::kMaxDepth + 1);
  EXPECT_EQ(builder.ReadErrorColumn(), 1u);
  EXPECT_EQ(builder.ReadErrorMessage(), "elements nested deeper than 1024 levels");
  EXPECT_EQ(builder.ReadErrorText("a.vep"),
            "cannot read a.vep: line 1025, column 1: elements nested deeper than 1024 levels");
  // Elements being skipped count like any other.
  std::string deepWall = "<P>";
  for (unsigned i = 2; i < CXmlTreeBuilder::kMaxDepth; ++i) deepWall += "<X>";
  EXPECT_FALSE(builder.ReadDataString(deepWall + "<WALL><NAME>n</NAME></WALL>"));
  EXPECT_EQ(builder.ReadErrorMessage(), "elements nested deeper than 1024 levels");
  EXPECT_FALSE(builder.ReadDataString("<P>\n<Q>"));
  EXPECT_EQ(builder.ReadErrorText("the text"), "cannot read the text: line 2, column 4: no element found");
  EXPECT_FALSE(builder.ReadDataFile(dir + "/missing.vep"));
  EXPECT_EQ(builder.ReadErrorText(dir + "/missing.vep"),
            "cannot read " + dir + "/missing.vep: missing, unreadable or not a regular file");
}

// A reader that refuses an element stops the read there; the reason is the
// message, and what was read before stays.
TEST_F(TreeBuilder, ARefusedElementFailsTheReadWithItsReason) {
  struct Refusing : CXmlHandler {
    CXmlRefusal refusal{"WALL refused here"};
    int seen = 0;
    CXmlHandler* startElement(const StartElementEvent& event) override {
      ++seen;
      return getString(event) == "WALL" ? static_cast<CXmlHandler*>(&refusal) : gSwallowTagSet;
    }
    bool streamElement(std::ostream&, const std::string&, int) override { return true; }
  } reader;
  CXmlTreeBuilder builder(&reader, "1.0");
  EXPECT_FALSE(builder.ReadDataString("<P>\n<A/>\n  <WALL/>\n<B/>\n</P>"));
  EXPECT_EQ(reader.seen, 2);
  EXPECT_EQ(builder.ReadErrorText("w.vep"), "cannot read w.vep: line 3, column 3: WALL refused here");
}

TEST_F(TreeBuilder, ExternalEntitiesAreNotLoaded) {
  const std::string secret = dir + "/secret.txt";
  WriteFile(secret, "SECRET");
  const std::string doc = "<?xml version='1.0'?><!DOCTYPE P [<!ENTITY e SYSTEM 'file://" + secret +
                          "'>]><P><NAME>[&e;]</NAME></P>";
  Building b;
  CXmlTreeBuilder(&b, "1.0").ReadDataString(doc);
  EXPECT_EQ(b.Name->find("SECRET"), std::string::npos);
}

TEST_F(TreeBuilder, EntityAmplificationIsRefused) {
  std::string doc = "<?xml version='1.0'?><!DOCTYPE P [<!ENTITY a0 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'>";
  for (int i = 1; i <= 9; ++i) {
    doc += "<!ENTITY a" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) doc += "&a" + std::to_string(i - 1) + ";";
    doc += "'>";
  }
  doc += "]><P><NAME>&a9;</NAME></P>";
  Building b;
  EXPECT_FALSE(CXmlTreeBuilder(&b, "1.0").ReadDataString(doc));
}

TEST_F(TreeBuilder, FailedEndElementOrExceptionStopsTheRead) {
  struct Stopper : CXmlHandler {
    int seen = 0;
    bool throwIt = false;
    CXmlHandler* startElement(const StartElementEvent&) override {
      ++seen;
      if (throwIt) throw std::runtime_error("no");
      return this;
    }
    bool endElement() override { return false; }
    bool streamElement(std::ostream&, const std::string&, int) override { return true; }
  } s;
  EXPECT_FALSE(CXmlTreeBuilder(&s, "1.0").ReadDataString("<R><A/><B/></R>"));
  EXPECT_EQ(s.seen, 1);
  s.throwIt = true;
  EXPECT_FALSE(CXmlTreeBuilder(&s, "1.0").ReadDataString("<R><A/><B/></R>"));
}

TEST_F(TreeBuilder, FailingWriterLeavesTheOldFile) {
  const std::string path = dir + "/keep.vep";
  WriteFile(path, "old content");
  Building b;
  fill(b);
  b.failWrite = true;
  EXPECT_FALSE(CXmlTreeBuilder(&b, "2.1").WriteDataFile(path, "PROJECT"));
  EXPECT_EQ(ReadFile(path), "old content");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  std::string text;
  EXPECT_FALSE(CXmlTreeBuilder(&b, "2.1").WriteDataString(text, "PROJECT"));
  EXPECT_NE(text.find("<NAME>"), std::string::npos);  // what was written until then
}

TEST_F(TreeBuilder, UnwritableFolderLeavesTheOldFile) {
  const std::string folder = dir + "/locked";
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/keep.vep";
  WriteFile(path, "old content");
  ::chmod(folder.c_str(), 0500);
  if (::access(folder.c_str(), W_OK) == 0) {
    ::chmod(folder.c_str(), 0700);
    GTEST_SKIP() << "running with rights that ignore folder permissions";
  }
  Building b;
  fill(b);
  EXPECT_FALSE(CXmlTreeBuilder(&b, "2.1").WriteDataFile(path, "PROJECT"));
  ::chmod(folder.c_str(), 0700);
  EXPECT_EQ(ReadFile(path), "old content");
}

TEST_F(TreeBuilder, WriteErrorMidFileLeavesTheOldFile) {
  // A file size limit makes the write fail part way, as a full disk would.
  const std::string path = dir + "/keep.vep";
  WriteFile(path, "old content");
  Building b;
  fill(b);
  for (int i = 0; i < 200; ++i) b.Walls.push_back(std::make_unique<Wall>());
  bool written = true;
  ASSERT_TRUE(testsupport::WithFileSizeLimit(
      512, [&] { written = CXmlTreeBuilder(&b, "2.1").WriteDataFile(path, "PROJECT"); }));
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile(path), "old content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(TreeBuilder, MissingFolderFailsTheWrite) {
  Building b;
  EXPECT_FALSE(CXmlTreeBuilder(&b, "2.1").WriteDataFile(dir + "/no/such/folder/x.vep", "PROJECT"));
  // No folder is made on the way and nothing is left in the one that exists.
  EXPECT_FALSE(std::filesystem::exists(dir + "/no"));
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(TreeBuilder, WithoutRootHandlerNothingIsReadOrWritten) {
  std::string text;
  EXPECT_FALSE(CXmlTreeBuilder(nullptr, "1.0").ReadDataString("<R/>"));
  EXPECT_FALSE(CXmlTreeBuilder(nullptr, "1.0").WriteDataString(text, "R"));
}
