// The windowless wall structure object: its answers for bad indexes and
// failed calculations, the per-face results, and PrintToFile.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>

#include <cmath>
#include <sys/stat.h>

#include "CWallStructure.h"
#include "LogCapture.h"
#include "TestWalls.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "testsupport/Environment.h"

namespace {

using lamello::CWallStructure;

struct Made {
  // gtest's ASSERT macros return from the function, which a constructor does not allow, so a
  // failed creation is only recorded here and the test runs on.
  Made() {
    com::ComObject<CWallStructure>* p = nullptr;
    EXPECT_EQ(com::ComObject<CWallStructure>::CreateInstance(&p), S_OK);
    wall = p;
  }
  // The masonry wall through the interface.
  void Fill() {
    const auto layers = lamello::test::MasonryWithExternalInsulation();
    // The size goes first, because the setters below address layers by index. A failing ASSERT
    // leaves only Fill, not the test that called it.
    ASSERT_EQ(wall->put_Size(static_cast<SHORT>(layers.size())), S_OK);
    wall->put_Ri(0.25);
    wall->put_Ra(0.04);
    // The interface counts layers from 1 and the vector from 0, hence i - 1. Index 0 is not a
    // layer of the list and is left alone.
    for (SHORT i = 1; i <= static_cast<SHORT>(layers.size()); ++i) {
      const auto& l = layers[static_cast<std::size_t>(i - 1)];
      wall->put_Name(i, com::Bstr(l.name));
      wall->put_Thickness(i, l.d);
      wall->put_Lambda(i, l.lambda);
      wall->put_Mue(i, l.mue);
      wall->put_Mue2(i, l.mue);
      wall->put_Kind(i, static_cast<SHORT>(l.kind));
    }
  }
  com::ComPtr<com::ComObject<CWallStructure>> wall;
};

TEST(WallStructure, AnswersForIndexesAndFailedCalculations) {
  lamello::test::LogCapture log;
  Made m;
  // Marker values: a getter that fails must not write its out parameter, so 123 and 7 have to
  // survive the three calls below.
  DOUBLE value = 123;
  SHORT kind = 7;
  // No record: the calculation fails, the value stays.
  EXPECT_EQ(m.wall->get_DewInWall(&value), S_FALSE);
  EXPECT_EQ(m.wall->get_Evaporated(&value), S_FALSE);
  EXPECT_EQ(m.wall->get_State(&kind), S_FALSE);
  EXPECT_EQ(value, 123);
  EXPECT_EQ(kind, 7);

  m.Fill();
  struct Case {
    const char* what;
    HRESULT got;
    HRESULT expected;
  };
  // The calls run here, in the order written, and the loop below only compares their answers. Four
  // layers are set, yet index 5 is accepted and 6 is refused. Direction goes to 2 and back to 0.
  const Case cases[] = {
      {"Kind(6)", m.wall->get_Kind(6, &kind), E_INVALIDARG},
      {"Kind(-1)", m.wall->get_Kind(-1, &kind), E_INVALIDARG},
      {"put Lambda(-1)", m.wall->put_Lambda(-1, 1.0), E_INVALIDARG},
      {"Thickness(5)", m.wall->get_Thickness(5, &value), S_OK},
      {"Temperature(9, 0)", m.wall->get_Temperature(9, 0, &value), E_INVALIDARG},
      {"put Temperature", m.wall->put_Temperature(1, 0, 3.0), E_NOTIMPL},
      {"Size 0", m.wall->put_Size(0), E_INVALIDARG},
      {"Direction 3", m.wall->put_Direction(3), E_INVALIDARG},
      {"Direction 2", m.wall->put_Direction(2), S_OK},
      {"Direction 0", m.wall->put_Direction(0), S_OK},
      {"Sd(-1)", m.wall->get_Sd(-1, &value), E_INVALIDARG},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  const auto lines = log.Lines();
  // Compares the whole text at level 3, so the expected messages must repeat the logged spelling
  // letter for letter.
  auto has = [&](const std::string& text) {
    for (const auto& l : lines)
      if (l.level == 3 && l.text == text) return true;
    return false;
  };
  EXPECT_TRUE(has("CLamelloCtrl::SetSize - zero or less than zero stuctures ar not allowed"));
  EXPECT_TRUE(has("CWallStructure::get_Sd - index not in range"));
  SHORT size = 0;
  m.wall->get_Size(&size);
  EXPECT_EQ(size, 4);  // the refused Size left the layers
}

TEST(WallStructure, KindGettersAndFaceResults) {
  Made m;
  m.Fill();
  LONG v = 0;
  // Any nonzero value switches the diagram on, and the getter does not return the number put: 5
  // reads back as 1.
  m.wall->put_DrawCondensation(5);
  m.wall->get_DrawCondensation(&v);
  EXPECT_EQ(v, 1);
  // Glaser reads back as -1 when on. Choosing it switches condensation off, as the 0 read below
  // shows.
  m.wall->put_DrawGlaser(1);
  m.wall->get_DrawGlaser(&v);
  EXPECT_EQ(v, -1);
  m.wall->get_DrawCondensation(&v);
  EXPECT_EQ(v, 0);
  m.wall->put_CornerTemperature(1);
  m.wall->get_CornerTemperature(&v);
  EXPECT_EQ(v, 1);
  // Before any put the colour switch reads -1; a put of 0 reads back as 0.
  m.wall->get_Color(&v);
  EXPECT_EQ(v, -1);
  m.wall->put_Color(0);
  m.wall->get_Color(&v);
  EXPECT_EQ(v, 0);

  DOUBLE rh = 0, p1 = 0, ps1 = 0;
  ASSERT_EQ(m.wall->get_RelativeHumidity(1, 0, &rh), S_OK);
  m.wall->get_PartialPressure(1, 0, &p1);
  m.wall->get_SaturationPressure(1, 0, &ps1);
  // Humidity is in percent, rounded to one decimal: a ratio of 0.50036 gives floor(500.36 + 0.5) =
  // 500, times 0.1 is 50.0.
  EXPECT_DOUBLE_EQ(rh, std::floor(p1 / ps1 * 1000 + 0.5) * 0.1);
  EXPECT_GT(rh, 40);
  // A Kind put invalidates: the next read recalculates.
  com::Bstr before;
  m.wall->get_AnalyseText(&before);
  m.wall->put_Thickness(3, 10);
  DOUBLE dew = 0;
  m.wall->get_DewInWall(&dew);
  // The expected amount comes from a separate model with the same change, where layers[2] is the
  // interface's layer 3.
  lamello::CDrawing reference;
  auto layers = lamello::test::MasonryWithExternalInsulation();
  layers[2].d = 10;
  lamello::test::Fill(reference, layers);
  EXPECT_DOUBLE_EQ(dew, reference.DewInWall());
}

// Checks the type as well as the value. VARIANT_TRUE is -1, so comparing boolVal with a C++ true
// (1) would fail.
bool IsBool(const VARIANT& v, bool value) {
  return v.vt == VT_BOOL && v.boolVal == (value ? VARIANT_TRUE : VARIANT_FALSE);
}

TEST(WallStructure, PrintToFile) {
  lamello::test::LogCapture log;
  const std::string dir = testsupport::MakeTestDir("print-to-file");
  Made m;
  com::Variant result;
  // No layers.
  EXPECT_EQ(m.wall->PrintToFile(com::Variant(LONG{400}), com::Variant(LONG{600}), com::Bstr(dir + "/none"),
                                com::Variant(LONG{1}), &result),
            S_OK);
  // A refused print still returns S_OK; the failure shows only in the result variant and the log.
  EXPECT_TRUE(IsBool(result, false));
  EXPECT_TRUE(log.Has(3, "CWallStructure::PrintToFile - no layers are set"));

  m.Fill();
  m.wall->put_DrawGlaser(1);
  struct Case {
    std::string name;
    LONG type;
    bool ok;
    std::string file;  // written, "" for none
    const char* format;
  };
  // Type 1 writes png and 2 writes bmp. The extension is added only where the name lacks it, so
  // "wall" becomes "wall.png" and "named.png" stays.
  const Case cases[] = {
      {dir + "/wall", 1, true, dir + "/wall.png", "png"},
      {dir + "/named.png", 1, true, dir + "/named.png", "png"},
      {dir + "/wall", 2, true, dir + "/wall.bmp", "bmp"},
      {dir + "/other", 3, false, "", nullptr},
  };
  for (const Case& c : cases) {
    com::Variant r;
    ASSERT_EQ(m.wall->PrintToFile(com::Variant(LONG{400}), com::Variant(LONG{600}), com::Bstr(c.name), com::Variant(c.type), &r),
              S_OK);
    EXPECT_TRUE(IsBool(r, c.ok)) << c.name;
    if (c.file.empty()) continue;
    QImageReader reader(QString::fromStdString(c.file));
    // format() is empty when no image can be read, so this also fails for a missing file.
    EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.file;
    // QSize takes width before height: the first argument of PrintToFile (400) is the height, the
    // second (600) the width.
    EXPECT_EQ(reader.size(), QSize(600, 400)) << c.file;
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/named.png.png")));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/other")));
  EXPECT_TRUE(log.Has(3, "CWallStructure::PrintToFile - unsupported file format"));

  // An unwritable folder: FALSE, the writer's reason, no file.
  if (geteuid() != 0) {
    const std::string locked = dir + "/locked";
    // Mode 0500 lets the owner list and enter the folder but not create files in it. Root ignores
    // these bits, hence the user check around this block.
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    com::Variant r;
    ASSERT_EQ(m.wall->PrintToFile(com::Variant(LONG{400}), com::Variant(LONG{600}), com::Bstr(locked + "/wall"),
                                  com::Variant(LONG{1}), &r),
              S_OK);
    EXPECT_TRUE(IsBool(r, false));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(locked + "/wall.png")));
    bool logged = false;
    // rfind from position 0 tests for the prefix, which is 53 characters long; a longer text means
    // that a reason follows it.
    for (const auto& l : log.Lines())
      logged |= l.level == 3 && l.text.rfind("CWallStructure::PrintToFile - writing bitmap failed: ", 0) == 0 &&
                l.text.size() > 53;
    EXPECT_TRUE(logged);
    // Gives the write permission back, so that entries in the folder can be created and deleted
    // again.
    chmod(locked.c_str(), 0700);
  }
}

}  // namespace
