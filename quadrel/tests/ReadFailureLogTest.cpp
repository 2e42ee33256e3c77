// Every reader of the model's files says why a read failed, in the one
// form the project file's reader uses: the file, the line and column, and
// the parser's reason, after the class and method that read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ProjectSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"
#include "testsupport/Environment.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

std::string GlobalId(IZelBuilding* b) {
  BSTR id = nullptr;
  EXPECT_EQ(b->get_GlobalId(&id), S_OK);
  std::string text = com::BstrToUtf8(id);
  SysFreeString(id);
  return text;
}

TEST(QuadrelReadFailure, EveryReaderLogsFileLineColumnAndReason) {
  ComPtr<IZelProject> versioned = qt::NewProject();
  BSTR version = nullptr;
  ASSERT_EQ(versioned->get_Version(&version), S_OK);
  const std::string major = com::BstrToUtf8(version).substr(0, com::BstrToUtf8(version).find('.'));
  SysFreeString(version);
  // Each file passes the version and building-id checks that come before
  // an import's read: the header line of this model's version, the
  // building's id on the second line.
  const std::string head = "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"" + major + ".0\"?>\n" +
                           "<BUILDING ID=\"b-1\">\n";
  const struct {
    const char* name;
    std::string content;
    const char* where;  // line, column and reason
  } files[] = {
      {"mismatched.xml", head + "<NAME>Haus</NAMEX>\n</BUILDING>\n", "line 3, column 13: mismatched tag"},
      {"truncated.xml", head + "<NAME>Haus</NAME>\n", "line 4, column 1: no element found"},
      {"token.xml", head + "<NAME>a & b</NAME>\n</BUILDING>\n", "line 3, column 10: not well-formed (invalid token)"},
  };
  // Each reader: what it reads the file with, and the class and method
  // its line names.
  const struct {
    const char* who;
    std::function<HRESULT(IZelProject*, IZelBuilding*, BSTR, VARIANT*)> read;
  } readers[] = {
      {"CProject::Open", [](IZelProject* p, IZelBuilding*, BSTR f, VARIANT* ok) { return p->Open(f, ok); }},
      {"CProject::ImportBuilding",
       [](IZelProject* p, IZelBuilding*, BSTR f, VARIANT* ok) { return p->ImportBuilding(f, Variant(), ok); }},
      {"CProject::ImportBuildingEx",
       [](IZelProject* p, IZelBuilding*, BSTR f, VARIANT* ok) {
         return p->ImportBuildingEx(f, Variant(), Variant(true), Variant(), Variant(), ok);
       }},
      {"CProject::MergeBuilding",
       [](IZelProject* p, IZelBuilding* b, BSTR f, VARIANT* ok) {
         return p->MergeBuilding(f, Bstr(GlobalId(b)).get(), Variant("EG"), Variant(), Variant(), ok);
       }},
      {"CBuilding::ImportBuildingCfg",
       [](IZelProject*, IZelBuilding* b, BSTR f, VARIANT* ok) { return b->ImportBuildingCfg(f, Variant(), ok); }},
      {"CBuilding::ImportBuildingCfgEx",
       [](IZelProject*, IZelBuilding* b, BSTR f, VARIANT* ok) {
         return b->ImportBuildingCfgEx(f, Variant(LONG{0xFF}), Variant(), ok);
       }},
      {"CSite::importTerminals",
       [](IZelProject*, IZelBuilding* b, BSTR f, VARIANT* ok) { return b->ImportTerminals(f, Variant(), ok); }},
  };
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  const std::string dir = testsupport::CurrentTestDir();
  for (const auto& file : files) {
    const std::string path = dir + "/" + file.name;
    testsupport::WriteFile(path, file.content);
    for (const auto& reader : readers) {
      SCOPED_TRACE(std::string(reader.who) + " " + file.name);
      ComPtr<IZelProject> p = qt::NewProject();
      ComPtr<IZelBuilding> b;
      ASSERT_EQ(p->NewBuilding(Bstr("Haus").get(), &b), S_OK);
      log.lines();  // what making them logged
      Variant ok;
      ASSERT_EQ(reader.read(p.get(), b.get(), Bstr(path).get(), &ok), S_OK);
      EXPECT_EQ(ok.vt, VT_BOOL);
      EXPECT_EQ(ok.boolVal, VARIANT_FALSE);
      const std::string expected = std::string("3 ") + reader.who + " - cannot read " + path + ": " + file.where;
      const std::vector<std::string> lines = log.lines();
      EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1) << ::testing::PrintToString(lines);
    }
  }
}

}  // namespace
