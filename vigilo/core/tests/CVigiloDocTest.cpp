// The message buffer: received lines, the level filter, the columns,
// trimming, Save and the "Properties" values.
#include "vigilo/core/CVigiloDoc.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "corelet/CMonitor.h"
#include "corelet/CRegistryKey.h"
#include "testsupport/Environment.h"
#include "vigilo/core/CCommandLine.h"

namespace {

using vigilo::CVigiloDoc;
using zel::CRegistryKey;

// The document keeps its "Properties" below this key; "Monitoring" lies beside it, below
// "Software\Halvemark\Test".
constexpr const char* kProfile = "Software\\Halvemark\\Test\\Vigilo";

// Builds a datagram in the fixed columns: the date with its blank takes 11 bytes, the time with
// its blank 9, so the level starts at byte 20. Padding to 30 puts the text at byte 30. A level
// word longer than 10 bytes would be cut, and an empty text would give exactly 30 bytes, which the
// document treats as a short line without columns.
std::string Line(const char* level, const std::string& text) {
  std::string line = "27.11.2007 13:05:09 ";
  line += level;
  line.resize(30, ' ');
  return line + text;
}

// Passes the byte count along, so zero bytes inside the string reach the document too.
void Append(CVigiloDoc& doc, const std::string& bytes) { doc.AppendMessage(bytes.data(), bytes.size()); }

// One datagram with the switches it meets. A size smaller than the datagram leaves bytes behind
// the count that must not show up in the buffer.
struct LineCase {
  const char* name;
  int priority;
  bool date, time, level;
  std::string datagram;
  std::size_t size;      // bytes handed over (npos: all of datagram)
  std::string expected;  // the buffer afterwards; "" when dropped
};

// A registry of each test's own: the document reads its columns, buffer
// size and priority from the profile at its start and writes them back at
// its end, so what one test set would be the next one's starting point when
// the program runs whole.
class OwnProfile {
 protected:
  // Runs before the test body makes its document, and the destructor runs after that document is
  // gone. The order matters because the document reads the profile in its constructor and writes
  // it in its destructor.
  OwnProfile() { testsupport::UseOwnRegistry(); }
  ~OwnProfile() { testsupport::UseProcessRegistry(); }
};

class VigiloDoc : public ::testing::Test, protected OwnProfile {};
class VigiloLines : public ::testing::TestWithParam<LineCase>, protected OwnProfile {};

// The document is cleared first, so that the banner does not stand below the expected line. The
// switches are set after construction because the constructor takes them from the profile. A
// filtered line returns before it is counted, hence an empty expectation also means no pending
// line.
TEST_P(VigiloLines, ShownAsTheColumnsAndTheFilterSay) {
  const LineCase& c = GetParam();
  CVigiloDoc doc(kProfile);
  doc.Clear();
  doc.SetWindowPriority(c.priority);
  doc.SetShowDate(c.date);
  doc.SetShowTime(c.time);
  doc.SetShowLevel(c.level);
  doc.AppendMessage(c.datagram.data(), c.size == std::string::npos ? c.datagram.size() : c.size);
  EXPECT_EQ(doc.Text(), c.expected);
  EXPECT_EQ(doc.PendingLines(), c.expected.empty() ? 0 : 1);
}

// Level 6, and a text whose first letter takes two bytes in UTF-8; the columns are counted in
// bytes, and the text after byte 30 must come through whole.
const std::string kInfo = Line("INFO:", "Öffne Projekt");
// Level 4, the highest number still shown at priority 4, since only a level greater than the
// priority is dropped.
const std::string kWarn = Line("WARNING:", "Kein Klima");

// Lines of up to 30 bytes pass even at priority 0, whatever letters they begin with. The strings
// with a zero byte need their explicit length, as the literal would otherwise end at that byte. In
// the case with controls in the columns, each control takes the place of one column byte:
// "27.11.200", LF and a blank are still 11 bytes, so the later columns do not shift. The last
// argument names each case in the test output; the names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Table, VigiloLines,
    ::testing::Values(
        LineCase{"InfoDroppedAtPriority4", 4, false, true, true, kInfo, std::string::npos, ""},
        LineCase{"WarningShownAtPriority4", 4, false, true, true, kWarn, std::string::npos,
                 "13:05:09 WARNING:  Kein Klima\r\n"},
        LineCase{"DebugShownAtPriority7", 7, false, true, true, Line("DEBUG:", "d"), std::string::npos,
                 "13:05:09 DEBUG:    d\r\n"},
        LineCase{"DefaultColumnsAreTimeLevelText", 6, false, true, true, kInfo, std::string::npos,
                 "13:05:09 INFO:     Öffne Projekt\r\n"},
        LineCase{"AllColumns", 6, true, true, true, kInfo, std::string::npos,
                 "27.11.2007 13:05:09 INFO:     Öffne Projekt\r\n"},
        LineCase{"TextOnly", 6, false, false, false, kInfo, std::string::npos, "Öffne Projekt\r\n"},
        LineCase{"ShortLineStartingDEShownWhole", 0, false, true, true, "DEBUG: 20 bytes long", std::string::npos,
                 "DEBUG: 20 bytes long\r\n"},
        LineCase{"ThirtyBytesShownWhole", 0, false, false, false, std::string(30, 'x'), std::string::npos,
                 std::string(30, 'x') + "\r\n"},
        LineCase{"EmptyDatagramAddsAnEmptyLine", 0, false, true, true, "", 0, "\r\n"},
        LineCase{"NoZeroByteReadOnlyWithinItsLength", 6, false, false, true, kInfo + "GARBAGE",
                 kInfo.size(), "INFO:     Öffne Projekt\r\n"},
        LineCase{"ZeroByteInsideEndsTheText", 6, false, false, true, kInfo + std::string("\0rest", 5),
                 std::string::npos, "INFO:     Öffne Projekt\r\n"},
        LineCase{"ShortWithZeroByte", 0, false, false, false, std::string("abc\0def", 7), std::string::npos,
                 "abc\r\n"},
        LineCase{"UnknownLettersCountAs7Dropped", 6, false, false, true, Line("XY:", "x"), std::string::npos,
                 ""},
        LineCase{"UnknownLettersCountAs7Shown", 7, false, false, true, Line("XY:", "x"), std::string::npos,
                 "XY:       x\r\n"},
        // A datagram is one entry whatever its sender put in: control
        // characters show as their pictures, the line breaks of Unicode as
        // the newline symbol, in every column.
        LineCase{"ForgedLineBreaksStayInTheirEntry", 6, false, true, true,
                 Line("INFO:", "real\r\n27.11.2007 13:05:10 ERROR:    forged"), std::string::npos,
                 "13:05:09 INFO:     real\u240d\u240a27.11.2007 13:05:10 ERROR:    forged\r\n"},
        LineCase{"EveryControlCharacterMadeVisible", 6, false, false, false,
                 Line("INFO:", "a\tb\x1b[31mc\x7f\x01\x1f"), std::string::npos,
                 "a\u2409b\u241b[31mc\u2421\u2401\u241f\r\n"},
        LineCase{"UnicodeLineBreaksMadeVisible", 6, false, false, false,
                 Line("INFO:", "a\u2028b\u2029c\u0085d\u009be"), std::string::npos,
                 "a\u2424b\u2424c\u2424d\ufffde\r\n"},
        LineCase{"ControlsInTheColumnsMadeVisible", 6, true, true, true,
                 "27.11.200\n 13:05:09\rINFO:     x", std::string::npos,
                 "27.11.200\u240a 13:05:09\u240dINFO:     x\r\n"},
        LineCase{"ShortLineWithLineBreaksMadeVisible", 0, false, false, false, "a\rb\nc", std::string::npos,
                 "a\u240db\u240ac\r\n"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// The words stand in the order of their levels, so the index is the expected result. "EX" shares
// only its first letter with "EM" and "ER" and therefore counts as unknown, and "short" ends
// before the level column begins.
TEST_F(VigiloDoc, LevelFromTheFirstTwoLettersOfTheLevelColumn) {
  const char* words[] = {"EMERGENCY:", "ALERT:", "CRITICAL:", "ERROR:", "WARNING:", "NOTICE:", "INFO:", "DEBUG:"};
  for (int level = 0; level < 8; ++level) EXPECT_EQ(CVigiloDoc::LevelOf(Line(words[level], "x")), level);
  EXPECT_EQ(CVigiloDoc::LevelOf(Line("EX", "x")), 7);
  EXPECT_EQ(CVigiloDoc::LevelOf(Line("em", "x")), 7);  // case counts
  EXPECT_EQ(CVigiloDoc::LevelOf("short"), 7);
}

TEST_F(VigiloDoc, NewestFirstBelowNothingButTheBanner) {
  CVigiloDoc doc(kProfile);
  EXPECT_EQ(doc.Text(), CVigiloDoc::Banner());
  // 5 line feeds, 24 blanks and the 8 letters of "Custodia" make the 37 bytes compared here.
  EXPECT_EQ(doc.Text().substr(0, 5 + 24 + 8), std::string(5, '\n') + std::string(24, ' ') + "Custodia");
  Append(doc, Line("INFO:", "first"));
  Append(doc, Line("ERROR:", "second"));
  // The banner was the first entry and so comes last; it has no CR LF of its own. The date is
  // missing because its column is off by default.
  EXPECT_EQ(doc.Text(), "13:05:09 ERROR:    second\r\n13:05:09 INFO:     first\r\n" + CVigiloDoc::Banner());
  EXPECT_EQ(doc.PendingLines(), 2);
  int refreshed = 0;
  // The handler is set only after both lines were added, so it counts the refreshes asked for
  // below and nothing earlier.
  doc.SetRefreshHandler([&] { ++refreshed; });
  EXPECT_TRUE(doc.RefreshIfPending());
  // The first call has set the pending count back to 0, so two lines cause one refresh and a
  // second call does nothing.
  EXPECT_FALSE(doc.RefreshIfPending());
  EXPECT_EQ(refreshed, 1);
  doc.Clear();
  EXPECT_EQ(doc.Text(), "");
  // Clear refreshes directly, without looking at the pending count, which is 0 here.
  EXPECT_EQ(refreshed, 2);
}

// The columns are chosen when a line is added and the buffer holds the finished text, so the older
// line keeps its time.
TEST_F(VigiloDoc, SwitchingTheTimeColumnOffChangesLaterLinesOnly) {
  CVigiloDoc doc(kProfile);
  doc.Clear();
  Append(doc, Line("INFO:", "before"));
  doc.SetShowTime(false);
  Append(doc, Line("INFO:", "after"));
  EXPECT_EQ(doc.Text(), "INFO:     after\r\n13:05:09 INFO:     before\r\n");
}

// Buffer size 100: 120 bytes stay, 121 are cut to the newest 100 before
// the next line goes in.
TEST_F(VigiloDoc, TrimmingBeyondOnePointTwoTimesTheSize) {
  // The limit is 100 * 1.2 = 120 and is checked before the new line goes in, so the buffer may
  // stand above its size between two messages.
  CVigiloDoc doc(kProfile);
  doc.SetBufferSize(100);
  doc.SetShowTime(false);
  doc.SetShowLevel(false);
  for (std::size_t total : {std::size_t{120}, std::size_t{121}}) {
    // Both passes share one document; clearing it makes the length start at 0 without the banner
    // or the lines of the pass before.
    doc.Clear();
    // Lines of 10 bytes ("nnnnnnnn\r\n"); for 121 one of them has 11.
    for (std::size_t i = 0; i < 12; ++i)
      Append(doc, std::to_string(10000000 + i) + (i == 0 && total == 121 ? "r" : ""));
    // The case is only meaningful with exactly 120 or 121 bytes, so a wrong length stops the test
    // here.
    ASSERT_EQ(doc.Length(), total);
    const std::string before = doc.Text();
    Append(doc, "new");
    // At 121 bytes the oldest line of 11 goes first, leaving 110, then the next of 10, leaving
    // 100; a third would go below the size and stays. At 120 bytes nothing is cut.
    EXPECT_EQ(doc.Text(), "new\r\n" + (total > 120 ? before.substr(0, 100) : before)) << total;
  }
}

// Trimming first drops the 30 bytes of "o", leaving 105. Dropping the 6 bytes of the next line
// would leave 99, below the size, so that line is shortened instead: 5 bytes too many leave room
// for 1, which is only half of the "ü". The cut moves back to 0, and 99 bytes remain.
TEST_F(VigiloDoc, TrimmingNeverSplitsACharacter) {
  CVigiloDoc doc(kProfile);
  doc.SetBufferSize(100);
  doc.Clear();
  // Newest first: three lines of 30 bytes and one of 9 (99 bytes), then
  // "üzz" whose "ü" takes bytes 99 and 100, then an older line: 135 bytes.
  for (const std::string& line : {std::string(28, 'o'), std::string("üzz"), std::string(7, 'b'),
                                  std::string(28, 'a'), std::string(28, 'a'), std::string(28, 'a')})
    Append(doc, line);
  const std::string before = doc.Text();
  ASSERT_EQ(before.size(), 135u);
  // 0xC3 is the first byte of "ü" in UTF-8. It shows that the character really lies across the
  // cut; without that the test would prove nothing.
  ASSERT_EQ(static_cast<unsigned char>(before[99]), 0xC3);
  Append(doc, "new");
  // The cut at 100 would keep half of "ü": the character goes whole.
  EXPECT_EQ(doc.Text(), "new\r\n" + before.substr(0, 99));
}

TEST_F(VigiloDoc, SaveWithAnEmptyBufferAsksNothing) {
  CVigiloDoc doc(kProfile);
  // The banner counts as content, so only a cleared document has nothing to save.
  doc.Clear();
  bool asked = false;
  EXPECT_EQ(doc.Save([&] { asked = true; return std::optional<std::string>("x.txt"); }),
            CVigiloDoc::SaveResult::NothingToSave);
  EXPECT_FALSE(asked);
}

TEST_F(VigiloDoc, LaterSavesRewriteTheChosenFileWithTheNewestBuffer) {
  const std::string dir = testsupport::CurrentTestDir();
  CVigiloDoc doc(kProfile);
  int asked = 0;
  auto prompt = [&] {
    ++asked;
    return std::optional<std::string>(dir + "/log.txt");
  };
  // A cancelled question leaves the file name empty. This prompt is a separate one and does not
  // add to the count.
  EXPECT_EQ(doc.Save([] { return std::optional<std::string>(); }), CVigiloDoc::SaveResult::Cancelled);
  EXPECT_EQ(doc.FileName(), "");
  EXPECT_EQ(doc.SaveAs(prompt), CVigiloDoc::SaveResult::Saved);
  EXPECT_EQ(testsupport::ReadFile(dir + "/log.txt"), doc.Text());
  Append(doc, Line("ERROR:", "eins"));
  EXPECT_EQ(doc.Save(prompt), CVigiloDoc::SaveResult::Saved);
  Append(doc, Line("ERROR:", "zwei"));
  EXPECT_EQ(doc.Save(prompt), CVigiloDoc::SaveResult::Saved);
  // Only SaveAs has asked; both later saves found the name it had set.
  EXPECT_EQ(asked, 1);
  // Equality with the whole buffer shows that each save replaces the file rather than adding to
  // it.
  EXPECT_EQ(testsupport::ReadFile(dir + "/log.txt"), doc.Text());
  // 9 bytes of time, 10 of level, 4 of text and CR LF make 25; the last two are the start of the
  // older line.
  EXPECT_EQ(doc.Text().substr(0, 27), "13:05:09 ERROR:    zwei\r\n13");
}

TEST_F(VigiloDoc, AFileThatCannotBeWrittenIsReportedAndTheBufferStays) {
  const std::string dir = testsupport::CurrentTestDir();
  CVigiloDoc doc(kProfile);
  Append(doc, Line("ERROR:", "bleibt"));
  const std::string text = doc.Text();
  // The folders in this path do not exist, which is what makes the write fail.
  const std::string path = dir + "/missing/folder/log.txt";
  EXPECT_EQ(doc.SaveAs([&] { return std::optional<std::string>(path); }), CVigiloDoc::SaveResult::Failed);
  EXPECT_EQ(doc.FailedFile(), path);
  EXPECT_EQ(doc.Text(), text);
  // Saved once, a failed "Speichern unter" keeps that file: the next
  // save writes there without asking.
  const std::string good = dir + "/log.txt";
  ASSERT_EQ(doc.SaveAs([&] { return std::optional<std::string>(good); }), CVigiloDoc::SaveResult::Saved);
  EXPECT_EQ(doc.SaveAs([&] { return std::optional<std::string>(path); }), CVigiloDoc::SaveResult::Failed);
  EXPECT_EQ(doc.FileName(), good);
  Append(doc, Line("ERROR:", "danach"));
  // This prompt would cancel if it were asked, so the result Saved proves that the remembered name
  // was used.
  EXPECT_EQ(doc.Save([] { return std::optional<std::string>(); }), CVigiloDoc::SaveResult::Saved);
  EXPECT_EQ(testsupport::ReadFile(good), doc.Text());
}

TEST_F(VigiloDoc, PropertiesAreReadAtCreationAndWrittenAtTheEnd) {
  CRegistryKey properties = CRegistryKey::FullPath(std::string(kProfile) + "\\Properties");
  {
    // The inner block ends the document's life, and its destructor writes the values that are read
    // back below.
    CVigiloDoc doc(kProfile);
    EXPECT_EQ(doc.BufferSize(), 30000);
    EXPECT_TRUE(doc.ShowLevel());
    EXPECT_TRUE(doc.ShowTime());
    EXPECT_FALSE(doc.ShowDate());
    EXPECT_EQ(doc.WindowPriority(), 6);
    doc.SetBufferSize(500);
    doc.SetShowDate(true);
    doc.SetShowLevel(false);
  }
  // Starts at a value the document never stores here, so a read that left it alone would be
  // noticed.
  int value = -1;
  EXPECT_TRUE(properties.get("MessageBufferSize", value));
  EXPECT_EQ(value, 500);
  // "ShowFilter" is the stored name of the level column's switch; it does not turn the filter on
  // or off.
  EXPECT_TRUE(properties.get("ShowFilter", value));
  EXPECT_EQ(value, 0);
  CVigiloDoc again(kProfile);
  EXPECT_EQ(again.BufferSize(), 500);
  EXPECT_TRUE(again.ShowDate());
  EXPECT_FALSE(again.ShowLevel());
  EXPECT_TRUE(again.ShowTime());
}

TEST_F(VigiloDoc, WindowPriorityComesFromTheMonitoringValuesAsStored) {
  // Must come before the document is made: "Monitoring" is resolved below the key given here, and
  // the priority is read only once, in the constructor.
  zel::CMonitor::getMonitor()->initialize("Software\\Halvemark\\Test");
  CRegistryKey::FullPath("Software\\Halvemark\\Test\\Monitoring").set("WindowPriority", 9);
  CVigiloDoc doc(kProfile);
  // 9 lies above the highest level, 7, and is not brought into range; with it no line is filtered.
  EXPECT_EQ(doc.WindowPriority(), 9);
  // The monitor is shared by the whole program, so the binding is undone for later tests. The
  // document is still alive here, but its destructor writes through a full path.
  zel::CMonitor::getMonitor()->cleanup();
}

// Both limits belong to the accepted range, so each is tried together with its neighbour outside.
TEST_F(VigiloDoc, BufferSizesTheDialogAccepts) {
  EXPECT_FALSE(CVigiloDoc::IsValidBufferSize(49));
  EXPECT_TRUE(CVigiloDoc::IsValidBufferSize(50));
  EXPECT_TRUE(CVigiloDoc::IsValidBufferSize(200000));
  EXPECT_FALSE(CVigiloDoc::IsValidBufferSize(200001));
}

// In the case with "-x" the key-like argument follows a flag other than "i" and is ignored. A
// final "-i" with nothing behind it leaves the default.
TEST(VigiloCommandLine, RegistryKeyFromTheFlagI) {
  const struct {
    std::vector<std::string> args;
    const char* key;
  } cases[] = {{{}, "HALVEMARK\\Xq"},
               {{"-i", "Halvemark\\Merulin"}, "Halvemark\\Merulin"},
               {{"/i", "Halvemark\\Merulin"}, "Halvemark\\Merulin"},
               {{"-I", "Halvemark\\Merulin"}, "HALVEMARK\\Xq"},  // the letter's case counts
               {{"-i", "A\\B", "-i", "C\\D"}, "C\\D"},          // a later one replaces the key
               {{"bare", "-x", "Halvemark\\Merulin"}, "HALVEMARK\\Xq"},
               {{"-i"}, "HALVEMARK\\Xq"}};
  for (const auto& c : cases) {
    const vigilo::CCommandLine line(c.args);
    EXPECT_EQ(line.RegistryKey(), c.key);
    EXPECT_EQ(line.MonitorKey(), std::string("Software\\") + c.key);
    EXPECT_EQ(line.ProfileKey(), std::string("Software\\") + c.key + "\\Vigilo");
  }
}

// "Vigilo --help" prints the usage, which names the one command that shows
// Merulin's lines; the key it gives is Merulin's (the monitor key that
// Merulin's own monitor log is bound to, compared as the registry compares
// keys, without regard to case).
TEST(VigiloCommandLine, HelpNamesTheCommandForMerulinsLines) {
  // "--help" counts even where a key is expected, and "-H" does not ask for help because case
  // matters.
  const struct {
    std::vector<std::string> args;
    bool help;
  } cases[] = {{{"--help"}, true}, {{"-h"}, true},           {{"-?"}, true},
               {{"/?"}, true},     {{"-i", "--help"}, true}, {{"-i", "Halvemark\\Merulin"}, false},
               {{"-H"}, false},    {{}, false}};
  for (const auto& c : cases) EXPECT_EQ(vigilo::CCommandLine(c.args).HelpAsked(), c.help) << ::testing::PrintToString(c.args);
  const std::string usage = vigilo::CCommandLine::Usage();
  const std::string command = "Vigilo -i 'Halvemark\\Merulin'";
  // The two blanks before and the line break behind make sure that the command stands complete at
  // the end of its line, ready to be copied.
  ASSERT_NE(usage.find("  " + command + "\n"), std::string::npos) << usage;
  // The key as the shell hands it over.
  const vigilo::CCommandLine line({"-i", "Halvemark\\Merulin"});
  std::string key = line.MonitorKey();
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char can hold.
  for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(key, "SOFTWARE\\HALVEMARK\\MERULIN");
}

}  // namespace
