// The condensation verdict read from the real wall diagram control for the
// three walls of the standard-climate check (Rsi 0.25, Rse 0.04): a dry
// wall, a little condensate that dries out, and water that accumulates.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

#include "HostFill.h"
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
    lamello::test::FillAsHost(c, layers, lamello::CDrawing());  // the standard climate
    c.put_WinterDrawSteamDiffusion(TRUE);
    IDispatch* control = host.dispatch();
    control->AddRef();  // the verdict releases the reference it is given
    EXPECT_EQ(doc.GetAnalyseText(control), CVokDoc::VerdictText(rule)) << layers[0].name;
  }
  com::SetProgramFolder("");
}

}  // namespace
