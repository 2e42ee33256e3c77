// The condensation verdict read from the real wall diagram control for the
// three walls of the standard-climate check (Rsi 0.25, Rse 0.04): a dry
// wall, a little condensate that dries out, and water that accumulates.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

#include "TestWalls.h"
#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/coapi.h"
#include "hmqt/ControlHost.h"
#include "lamello.h"
#include "testsupport/Environment.h"

namespace {

using Walls = std::vector<lamello::test::Layer>;

void Fill(_DLamelloClient& c, const Walls& layers) {
  const lamello::CDrawing climate;  // the standard climate
  c.put_Size(static_cast<SHORT>(layers.size()));
  c.put_Ri(0.25);
  c.put_Ra(0.04);
  c.put_Direction(1);
  c.put_HybridElement(-1, FALSE);
  c.put_DurationSummer(climate.evaporationClimate.hours);
  c.put_DurationWinter(climate.dewClimate.hours);
  c.put_InsideRelativeHumiditySummer(climate.evaporationClimate.insideHumidity);
  c.put_InsideRelativeHumidityWinter(climate.dewClimate.insideHumidity);
  c.put_InsideTemperatureSummer(climate.evaporationClimate.insideT);
  c.put_InsideTemperatureWinter(climate.dewClimate.insideT);
  c.put_OutsideRelativeHumiditySummer(climate.evaporationClimate.outsideHumidity);
  c.put_OutsideRelativeHumidityWinter(climate.dewClimate.outsideHumidity);
  c.put_OutsideTemperatureSummer(climate.evaporationClimate.outsideT);
  c.put_OutsideTemperatureWinter(climate.dewClimate.outsideT);
  for (SHORT i = 1; i <= static_cast<SHORT>(layers.size()); ++i) {
    const auto& l = layers[static_cast<std::size_t>(i - 1)];
    c.put_Name(i, com::Bstr(l.name));
    c.put_Thickness(i, l.d);
    c.put_Lambda(i, l.lambda);
    c.put_Mue(i, l.mue);
    c.put_Mue2(i, l.mue);
    c.put_Sd(i, l.Sd);
    c.put_Kind(i, static_cast<SHORT>(l.kind));
  }
  c.put_WinterDrawSteamDiffusion(TRUE);
}

TEST(VerdictOfTheControl, ThreeWallsGiveTextsOneTwoThree) {
  QCoreApplication::setApplicationName("MerulinVerdictTest");
  const std::string folder = testsupport::CurrentTestDir() + "/";
  com::SetProgramFolder(folder);
  std::filesystem::copy_file(LAMELLO_PATH, folder + "Lamello.so");
  CVokApp app(folder);
  ASSERT_TRUE(app.RegisterComponent("Lamello.so"));
  const std::pair<Walls, int> cases[] = {
      {lamello::test::MasonryWithExternalInsulation(), 1},
      {lamello::test::TimberFrameWithRetarder(), 2},
      {lamello::test::InsideInsulationWithoutRetarder(), 3},
  };
  CVokDoc doc;
  for (const auto& [layers, rule] : cases) {
    hmqt::ControlHost host;
    host.resize(600, 400);
    ASSERT_EQ(host.Create("LAMELLO.LamelloCtrl.1"), S_OK);
    _DLamelloClient c(host.dispatch());
    Fill(c, layers);
    IDispatch* control = host.dispatch();
    control->AddRef();  // the verdict releases the reference it is given
    EXPECT_EQ(doc.GetAnalyseText(control), CVokDoc::VerdictText(rule)) << layers[0].name;
  }
  com::SetProgramFolder("");
}

}  // namespace
