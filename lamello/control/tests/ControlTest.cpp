// The wall diagram control as a host sees it: registration, filling in the
// host's order through _DLamelloClient, the index rules, the results, the
// output (bitmap, printer, clipboard), the data tip, the property page and
// the corner run that never processes events.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <dlfcn.h>
#include <fstream>
#include <sys/stat.h>

#include "CDataTip.h"
#include "CLamelloCtrl.h"
#include "CLamelloPropPage.h"
#include "LogCapture.h"
#include "RuntimeSupport.h"
#include "HostFill.h"
#include "TestWalls.h"
#include "com/Bstr.h"
#include "com/coapi.h"
#include "hmqt/Bmp.h"
#include "hmqt/ControlHost.h"
#include "hmqt/PropertyPage.h"
#include "hmqt/Runners.h"
#include "lamello/LamelloStrings.h"
#include "testsupport/Environment.h"

namespace {

using lamello::CDrawing;
using lamello::CLamelloCtrl;
using Walls = std::vector<lamello::test::Layer>;
using lamello::test::FillAsHost;

std::string Clsid(const CLSID& c) { return com::GuidToString(c); }
bool KeyExists(const std::string& key) {
  return registry::Registry::Default().KeyExists(registry::Hive::ClassesRoot, key);
}
// An empty name reads the key's default value. A missing key or value leaves the result empty, so
// the comparison fails with readable text.
std::string Text(const std::string& key, const char* name = "") {
  std::string out;
  registry::Registry::Default().GetString(registry::Hive::ClassesRoot, key, name, out);
  return out;
}

// Registers the built module before each test, so a test that unregisters it does not disturb the
// next one.
class Registered : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the registration because TearDown runs even when the assertion below fails, and
    // its CoUninitialize needs this partner.
    CoInitialize(nullptr);
    const hmtest::RunResult r = hmtest::Regsvr({"-s", HM_LAMELLO_PATH});
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  void TearDown() override { CoUninitialize(); }
};

// Checks the keys written by the fixture's registration, then unregisters and expects the class
// keys and ProgIDs to be gone.
TEST_F(Registered, RegsvrWritesAndRemovesEveryKey) {
  const std::string ctrl = "CLSID\\" + Clsid(Lamello::clsid);
  const std::string page = "CLSID\\" + Clsid(lamello::CLSID_LamelloPropPage);
  const std::string wall = "CLSID\\" + Clsid(WallStructure::clsid);
  EXPECT_EQ(Clsid(Lamello::clsid), "{B455F186-DF7F-4D2E-B697-EE69ACE0CD27}");
  EXPECT_EQ(Clsid(lamello::CLSID_LamelloPropPage), "{4F655CBD-B032-4E02-9F39-C36A22EEE4AB}");
  EXPECT_EQ(Clsid(WallStructure::clsid), "{DF43F7FB-DC3D-4481-A533-76E321E420BF}");
  EXPECT_EQ(Text("LAMELLO.LamelloCtrl.1\\CLSID"), Clsid(Lamello::clsid));
  EXPECT_EQ(Text(ctrl), "Lamello Control");
  EXPECT_EQ(Text(ctrl + "\\MiscStatus\\1"), "131473");
  EXPECT_EQ(Text(ctrl + "\\Version"), "1.0");
  EXPECT_TRUE(KeyExists(ctrl + "\\Insertable"));
  EXPECT_EQ(Text(ctrl + "\\TypeLib"), "{F2622206-E5A0-400D-B826-D5299F7833F4}");
  EXPECT_EQ(Text(page), "Lamello Property Page");
  EXPECT_EQ(Text("LAMELLO.LamelloPropPage.1\\CLSID"), Clsid(lamello::CLSID_LamelloPropPage));
  EXPECT_EQ(Text(wall), "WallStructure Class");
  EXPECT_EQ(Text(wall + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(Text("Lamello.WallStructure\\CurVer"), "Lamello.WallStructure.1");

  const hmtest::RunResult r = hmtest::Regsvr({"-u", "-s", HM_LAMELLO_PATH});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The version-independent ProgID is on the list too, so a leftover of either form is noticed.
  for (const std::string& key :
       {ctrl, page, wall, std::string("LAMELLO.LamelloCtrl.1"), std::string("LAMELLO.LamelloPropPage.1"),
        std::string("Lamello.WallStructure.1"), std::string("Lamello.WallStructure")})
    EXPECT_FALSE(KeyExists(key)) << key;
}

// Loads the module directly and asks its exported DllGetClassObject, without going through the
// registry lookup.
TEST_F(Registered, ClassObjects) {
  void* lib = dlopen(HM_LAMELLO_PATH, RTLD_NOW);
  ASSERT_NE(lib, nullptr);
  auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(dlsym(lib, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);
  const CLSID unknown{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  void* p = nullptr;
  EXPECT_EQ(get(unknown, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
  IClassFactory* first = nullptr;
  IClassFactory* second = nullptr;
  ASSERT_EQ(get(WallStructure::clsid, IID_IClassFactory, reinterpret_cast<void**>(&first)), S_OK);
  ASSERT_EQ(get(WallStructure::clsid, IID_IClassFactory, reinterpret_cast<void**>(&second)), S_OK);
  // Both requests must hand out the same factory. Each one still gives its own reference, hence
  // the two Release calls.
  EXPECT_EQ(first, second);
  first->Release();
  second->Release();
  // The factory's code lives in the library, so unloading has to wait until both references are
  // released.
  dlclose(lib);
}

// Fills the control through its dispatch client and a plain CDrawing with the same wall, then
// compares the results, so no expected numbers need to be kept here.
TEST_F(Registered, ResultsEqualTheLibrarysForTheThreeWalls) {
  const Walls walls[] = {lamello::test::MasonryWithExternalInsulation(), lamello::test::TimberFrameWithRetarder(),
                         lamello::test::InsideInsulationWithoutRetarder()};
  for (const Walls& layers : walls) {
    hmqt::ControlHost host;
    host.resize(600, 400);
    ASSERT_EQ(host.Create("LAMELLO.LamelloCtrl.1"), S_OK);
    _DLamelloClient c(host.dispatch());
    CDrawing reference;
    lamello::test::Fill(reference, layers);
    FillAsHost(c, layers, reference);
    c.put_WinterDrawSteamDiffusion(TRUE);
    // The starting value -1 makes an out parameter that was never written stand out from a result
    // of 0.
    DOUBLE dew = -1, evaporated = -1;
    SHORT state = -1;
    com::Bstr text;
    c.get_DewInWall(&dew);
    c.get_Evaporated(&evaporated);
    c.get_State(&state);
    c.get_AnalyseText(&text);
    EXPECT_DOUBLE_EQ(dew, reference.DewInWall()) << layers[0].name;
    EXPECT_DOUBLE_EQ(evaporated, reference.Evaporated());
    EXPECT_EQ(state, reference.State());
    EXPECT_EQ(text.str(), reference.AnalyseText());

    // After kind 4 the corner verdict.
    c.put_CornerTemperature(TRUE);
    // The reference needs this explicit call, while the control is only switched to the corner
    // kind and must reach the same verdict by itself.
    ASSERT_TRUE(reference.CalculateCorner());
    c.get_State(&state);
    c.get_AnalyseText(&text);
    EXPECT_EQ(state, reference.State());
    EXPECT_EQ(text.str(), reference.AnalyseText());
    EXPECT_NE(text.str().find("DIN 4108-2"), std::string::npos);
    host.Destroy();
  }
}

// Walks through the control's index and range rules on one instance. The steps build on each
// other, so their order matters: later checks expect the three layers and the values left by
// earlier ones.
TEST_F(Registered, IndexRulesAndPuts) {
  lamello::test::LogCapture log;
  hmqt::ControlHost host;
  ASSERT_EQ(host.Create("LAMELLO.LamelloCtrl.1"), S_OK);
  _DLamelloClient c(host.dispatch());
  // Three layers make five records, 0 to 4. Records 0 and 4 are the surfaces, which the next
  // checks expect with kinds 8 and 9 and a thickness of 20.
  c.put_Size(3);
  SHORT kind = -1, size = 0;
  DOUBLE d = 0;
  c.get_Size(&size);
  EXPECT_EQ(size, 3);
  c.get_Kind(0, &kind);
  EXPECT_EQ(kind, 8);
  c.get_Kind(4, &kind);
  EXPECT_EQ(kind, 9);
  for (SHORT i : {0, 4}) {
    c.get_Thickness(i, &d);
    EXPECT_EQ(d, 20) << i;
  }
  // Out of range, also negative: the log line and 0.
  for (SHORT i : {5, -1}) {
    // Presetting 7 shows that the get really writes 0 for a bad index instead of leaving the
    // variable alone.
    d = 7;
    c.get_Lambda(i, &d);
    EXPECT_EQ(d, 0) << i;
    EXPECT_TRUE(log.Has(3, "CLamelloCtrl::GetLambda - index out of range")) << i;
  }
  c.get_Lambda(4, &d);
  EXPECT_EQ(d, 1.0);
  com::Bstr name;
  c.get_Name(9, &name);
  // For a bad index the name itself carries the message.
  EXPECT_EQ(name.str(), "CLamelloCtrl::GetName - index out of range");

  // A second Size put clears every layer value.
  c.put_Thickness(2, 175);
  c.put_Size(3);
  c.get_Thickness(2, &d);
  EXPECT_EQ(d, 0);
  // A negative Size is refused and changes nothing.
  c.put_Size(-2);
  c.get_Size(&size);
  EXPECT_EQ(size, 3);
  EXPECT_TRUE(log.Has(3, "CLamelloCtrl::SetSize - a negative number of layers is not allowed"));

  // HybridElement(-1): sets all, reads record 0.
  BOOL hybrid = FALSE;
  c.put_HybridElement(-1, TRUE);
  // Index -1 is read as record 0; the others sample both surfaces and one layer in between.
  for (SHORT i : {-1, 0, 2, 4}) {
    c.get_HybridElement(i, &hybrid);
    EXPECT_EQ(hybrid, TRUE) << i;
  }
  c.get_HybridElement(5, &hybrid);
  EXPECT_EQ(hybrid, FALSE);
  EXPECT_TRUE(log.Has(3, "CLamelloCtrl::GetHybridElement - index 5 out of range (max: 5)"));

  // Direction: 3 ignored, 2 (downward) stored; -1 stored and then every
  // put ignored.
  SHORT direction = 0;
  c.put_Direction(3);
  c.get_Direction(&direction);
  EXPECT_EQ(direction, 1);
  c.put_Direction(2);
  c.get_Direction(&direction);
  EXPECT_EQ(direction, 2);
  // Has to be the last direction step: once -1 is stored, the following put of 0 no longer takes
  // effect.
  c.put_Direction(-1);
  c.put_Direction(0);
  c.get_Direction(&direction);
  EXPECT_EQ(direction, -1);

  // SummerDrawSteamDiffusion keeps the kind.
  BOOL on = FALSE;
  c.put_DrawGlaser(TRUE);
  c.put_SummerDrawSteamDiffusion(TRUE);
  c.get_SummerDrawSteamDiffusion(&on);
  EXPECT_EQ(on, FALSE);
  c.get_DrawGlaser(&on);
  EXPECT_EQ(on, TRUE);

  // Read-only members refuse a put.
  IDispatch* dispatch = host.dispatch();
  // These casts are unchecked and hold only because the host's dispatch pointer is the control's
  // own object. They reach the server interface directly, past the client wrapper.
  auto* server = static_cast<_DLamelloServer*>(static_cast<_DLamello*>(dispatch));
  EXPECT_EQ(server->put_State(1), CTL_E_SETNOTSUPPORTED);
  EXPECT_EQ(server->put_DewInWall(1), CTL_E_SETNOTSUPPORTED);
  EXPECT_NE(c.put_AnalyseText(com::Bstr("x")), S_OK);
  host.Destroy();
}

// Creates the control without a registry or host, first to ask an empty model for a result, then
// to carry its properties through a bag into a second instance.
TEST(LamelloControl, EmptyModelAndBag) {
  lamello::test::LogCapture log;
  com::ComObject<CLamelloCtrl>* p = nullptr;
  ASSERT_EQ(com::ComObject<CLamelloCtrl>::CreateInstance(&p), S_OK);
  com::ComPtr<com::ComObject<CLamelloCtrl>> ctrl(p);
  ctrl->InitNew();
  // The 5 must be overwritten: without layers the control answers 0 and logs the reason.
  DOUBLE dew = 5;
  ctrl->get_DewInWall(&dew);
  EXPECT_EQ(dew, 0);
  EXPECT_TRUE(log.Has(4, "CDrawing::calculate - no layers given"));

  ctrl->put_Caption(com::Bstr("Wand"));
  ctrl->put_BorderStyle(1);
  ctrl->put_Size(2);  // not kept in the bag
  EXPECT_EQ(ctrl->IsDirty(), S_OK);
  hmqt::PropertyBag bag;
  ctrl->Save(bag, TRUE);
  EXPECT_EQ(bag.version, 0x00010000u);
  // The bag keeps its entries in order, so the names are checked by position. The Size put above
  // must not add a fourth entry.
  ASSERT_EQ(bag.values().size(), 3u);
  EXPECT_EQ(bag.values()[0].first, "BackColor");
  EXPECT_EQ(bag.values()[1].first, "BorderStyle");
  EXPECT_EQ(bag.values()[2].first, "Caption");
  com::ComObject<CLamelloCtrl>* q = nullptr;
  ASSERT_EQ(com::ComObject<CLamelloCtrl>::CreateInstance(&q), S_OK);
  com::ComPtr<com::ComObject<CLamelloCtrl>> fresh(q);
  // The second instance gets no InitNew; Load alone has to bring the saved values in.
  fresh->Load(bag);
  com::Bstr caption;
  SHORT border = 0;
  fresh->get_Caption(&caption);
  fresh->get_BorderStyle(&border);
  EXPECT_EQ(caption.str(), "Wand");
  EXPECT_EQ(border, 1);
  std::vector<CLSID> pages;
  fresh->GetPropertyPages(pages);
  EXPECT_EQ(pages, (std::vector<CLSID>{lamello::CLSID_LamelloPropPage, hmqt::CLSID_HmStockColorPage,
                                       hmqt::CLSID_HmStockFontPage}));
}

// ------------------------------------------------------------- output

// A control with its widget shown, filled with the masonry wall.
struct Shown {
  // Fills the model directly instead of through the properties, and returns once the window is
  // exposed, so tests can grab or repaint the view at once.
  explicit Shown(int kind, QPoint at = QPoint(40, 40), QSize size = QSize(600, 400)) {
    com::ComObject<CLamelloCtrl>* p = nullptr;
    // Google Test's ASSERT macros cannot be used in a constructor, so EXPECT is used here, and the
    // constructor goes on after a failure.
    EXPECT_EQ(com::ComObject<CLamelloCtrl>::CreateInstance(&p), S_OK);
    ctrl = p;
    ctrl->InitNew();
    window.setGeometry(QRect(at, size));
    QWidget* w = nullptr;
    EXPECT_EQ(ctrl->CreateWidget(&window, &w), S_OK);
    view = w;
    w->setGeometry(window.rect());
    lamello::test::Fill(ctrl->model(), lamello::test::MasonryWithExternalInsulation());
    ctrl->model().SetDrawingType(kind);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  ~Shown() {
    // Runs before the members are destroyed, so the control takes down its widget while the parent
    // window still exists.
    if (ctrl) ctrl->DestroyWidget();
  }
  QWidget window;
  QWidget* view = nullptr;
  com::ComPtr<com::ComObject<CLamelloCtrl>> ctrl;
};

// Converts to one fixed pixel format, so that image comparisons do not fail over the format alone.
QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Saves over an existing file and checks the header fields, the length and finally the pixels
// against a grab of the view.
TEST(LamelloOutput, SaveToBitmapWritesTheClientArea) {
  lamello::test::LogCapture log;
  Shown s(CDrawing::KIND_WINTER);
  const std::string dir = testsupport::MakeTestDir("bitmap");
  const std::string path = dir + "/wall.bmp";
  {
    std::ofstream old(path, std::ios::binary);
    // A 600 by 400 view needs 54 + 4 * 600 * 400 = 960054 bytes, less than these two million. If
    // the old file were not truncated, the length check below would fail.
    old << std::string(2'000'000, 'x');  // longer than the bitmap
  }
  BOOL ok = FALSE;
  ASSERT_EQ(s.ctrl->SaveToBitmap(com::Bstr(path), &ok), S_OK);
  EXPECT_EQ(ok, TRUE);
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const int w = s.view->width(), h = s.view->height();
  ASSERT_GE(bytes.size(), 54);
  EXPECT_EQ(bytes.left(2), QByteArray("BM"));
  // Reads a 32-bit little-endian number, the byte order of BMP headers, lowest byte first: 54, 0,
  // 0, 0 gives 54. Going through unsigned char keeps bytes above 127 from turning negative.
  auto u32 = [&](int at) {
    return static_cast<quint32>(static_cast<unsigned char>(bytes[at])) |
           static_cast<quint32>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<quint32>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<quint32>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  // Four bytes per pixel need no row padding, so the size follows directly from width and height.
  EXPECT_EQ(u32(2), static_cast<quint32>(54 + 4 * w * h));
  EXPECT_EQ(bytes.size(), 54 + 4 * w * h);
  EXPECT_EQ(u32(10), 54u);
  const QImage read = QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(read, Grab(s.view));

  // An unwritable path: FALSE and a level-3 line.
  ok = TRUE;
  s.ctrl->SaveToBitmap(com::Bstr(dir + "/missing/folder/wall.bmp"), &ok);
  EXPECT_EQ(ok, FALSE);
  bool logged = false;
  // Only the start of the line is compared, because the rest depends on the system's error
  // message.
  for (const auto& l : log.Lines()) logged |= l.level == 3 && l.text.rfind("CDrawWallCtrl::SaveToBitmap - ", 0) == 0;
  EXPECT_TRUE(logged);
}

// Replaces the print dialog with a callback, first one that cancels and then one that redirects
// the printer to a PDF file.
TEST(LamelloOutput, PrintOnePageOrNothing) {
  Shown s(CDrawing::KIND_CORNER);
  const std::string pdf = testsupport::MakeTestDir("print") + "/wall.pdf";
  int asked = 0;
  {
    hmqt::Runners cancel;
    cancel.print = [&](QWidget*, QPrinter&) {
      // The count proves that the dialog was asked for once, even though nothing gets printed.
      ++asked;
      return false;
    };
    // The replacement lasts for this block only, so the second block starts from the normal
    // runners.
    hmqt::ScopedRunners scope(cancel);
    s.ctrl->Print();
  }
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));  // nothing printed
  {
    hmqt::Runners toPdf;
    toPdf.print = [&](QWidget*, QPrinter& printer) {
      // The document name and page range are read inside the callback, since they must be set
      // before the user would see the dialog.
      EXPECT_EQ(printer.docName(), "Dampf Diffusion");
      EXPECT_EQ(printer.fromPage(), 1);
      EXPECT_EQ(printer.toPage(), 1);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(pdf));
      return true;
    };
    hmqt::ScopedRunners scope(toPdf);
    s.ctrl->Print();
  }
  QFile file(QString::fromStdString(pdf));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Counts page objects by the character after "/Page"; a plain search would also match "/Type
  // /Pages", the page tree node.
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page>>") +
                bytes.count("/Type /Page "),
            1);
  EXPECT_NE(s.ctrl->model().CornerModel(), nullptr);  // relaxed before printing
}

TEST(LamelloOutput, CopyToClipboardPutsTheGrab) {
  Shown s(CDrawing::KIND_LAYERS);
  QGuiApplication::clipboard()->clear();
  ASSERT_EQ(s.ctrl->CopyToClipboard(), S_OK);
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), Grab(s.view));
}

// ------------------------------------------------------------- data tip

void Move(QWidget* w, QPoint local) {
  // Sends the move straight to the widget, so the test does not depend on the real pointer. The
  // global position is filled in as well, to match the local one.
  QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &move);
}

// Follows one tip through its life: delayed opening, a small move, leaving, reopening and a key
// press.
TEST(LamelloDataTip, ShowsValuesAfterTheDelayAndHides) {
  Shown s(CDrawing::KIND_WINTER);
  s.view->repaint();  // the diagram sets the renderer's scale
  const QPoint at(300, 150);
  Move(s.view, at);
  // Right after the move nothing may be visible; the next line then processes events for up to a
  // second until the delay has passed.
  EXPECT_EQ(lamello::CDataTip::Shown(), nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(lamello::CDataTip::Shown() != nullptr, 1000);
  lamello::CDataTip* tip = lamello::CDataTip::Shown();
  const auto values = s.ctrl->renderer().ValuesAt(s.ctrl->model(), at.x());
  ASSERT_TRUE(values);
  // Rebuilds the text from the renderer's values at the same x: one decimal for the temperature,
  // none for the two pressures.
  const QString expected = QString::fromUtf8("T: ") + QString::fromStdString(lamello::FormatFixed(values->T, 1)) +
                           QString::fromUtf8("°C  Sp: ") + QString::fromStdString(lamello::FormatFixed(values->ps, 0)) +
                           "Pa  Pp: " + QString::fromStdString(lamello::FormatFixed(values->p, 0)) + "Pa";
  EXPECT_EQ(tip->lines(), QStringList{expected});
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->geometry().topLeft(), s.view->mapToGlobal(at) + QPoint(10, 5));
  // One pixel keeps it; leaving the hot rectangle hides it.
  Move(s.view, at + QPoint(1, 1));
  EXPECT_EQ(lamello::CDataTip::Shown(), tip);
  EXPECT_TRUE(tip->isVisible());
  Move(s.view, at + QPoint(5, 0));
  EXPECT_EQ(lamello::CDataTip::Shown(), nullptr);
  // Hiding keeps the tip object alive, so the pointer can still be asked here, and the later wait
  // expects the same object to return.
  EXPECT_FALSE(tip->isVisible());
  // Shown again after resting; a key hides it.
  QTRY_VERIFY_WITH_TIMEOUT(lamello::CDataTip::Shown() == tip, 1000);
  QTest::keyClick(s.view, Qt::Key_A);
  EXPECT_EQ(lamello::CDataTip::Shown(), nullptr);
  EXPECT_FALSE(tip->isVisible());
}

// Places the pointer where a tip on its right would be close to the screen edge and expects it to
// open on the other side.
TEST(LamelloDataTip, CornerTipOpensLeftAtTheScreenEdge) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The window is 400 pixels wide and starts 420 before the screen's right edge, so the point at x
  // = 330 has 90 pixels left beside it.
  Shown s(CDrawing::KIND_CORNER, QPoint(screen.right() - 420, 40), QSize(400, 400));
  // The corner is calculated from the event loop, so both the result and the end of the run are
  // awaited before the pointer moves.
  QTRY_VERIFY_WITH_TIMEOUT(lamello::CDiagramRenderer::CornerReady(s.ctrl->model()) && !s.ctrl->CornerRunPending(),
                           20000);
  s.view->repaint();
  const QPoint at(330, 300);
  Move(s.view, at);
  QTRY_VERIFY_WITH_TIMEOUT(lamello::CDataTip::Shown() != nullptr, 1000);
  lamello::CDataTip* tip = lamello::CDataTip::Shown();
  ASSERT_EQ(tip->lines().size(), 1);
  // Only the fixed parts of the text are checked, so the coordinates and temperature may vary.
  EXPECT_TRUE(tip->lines()[0].startsWith(" x: ")) << tip->lines()[0].toStdString();
  EXPECT_TRUE(tip->lines()[0].contains(QString::fromUtf8(" mm, T: "))) << tip->lines()[0].toStdString();
  EXPECT_TRUE(tip->lines()[0].endsWith(QString::fromUtf8("°C "))) << tip->lines()[0].toStdString();
  const QPoint pointer = s.view->mapToGlobal(at);
  EXPECT_LE(tip->geometry().right(), pointer.x());
  EXPECT_LE(tip->geometry().right(), screen.right());
  tip->HideTip();
}

TEST(LamelloDataTip, TwoControlsShowOneTip) {
  Shown a(CDrawing::KIND_WINTER, QPoint(10, 10));
  // Starts 10 pixels below the end of the first window at y = 410, so the two views do not
  // overlap.
  Shown b(CDrawing::KIND_WINTER, QPoint(10, 420), QSize(600, 300));
  a.view->repaint();
  b.view->repaint();
  Move(a.view, QPoint(300, 150));
  QTRY_VERIFY_WITH_TIMEOUT(lamello::CDataTip::Shown() != nullptr, 1000);
  lamello::CDataTip* first = lamello::CDataTip::Shown();
  Move(b.view, QPoint(300, 100));
  // A pointer other than the first shows that each control has a tip of its own, while Shown names
  // only the visible one.
  QTRY_VERIFY_WITH_TIMEOUT(lamello::CDataTip::Shown() != first && lamello::CDataTip::Shown() != nullptr, 1000);
  EXPECT_FALSE(first->isVisible());
  lamello::CDataTip::Shown()->HideTip();
}

// ------------------------------------------------------------- corner run

TEST_F(Registered, CornerRunLetsQueuedCallsWaitAndSurvivesDeletion) {
  // The log is the witness here: the verdict line tells when the run ended, and a dropped result
  // would leave a line too.
  lamello::test::LogCapture log;
  CDrawing reference;
  lamello::test::Fill(reference, lamello::test::MasonryWithExternalInsulation());
  ASSERT_TRUE(reference.CalculateWhenNeeded());
  ASSERT_TRUE(reference.CalculateCorner());
  const std::string verdict = reference.AnalyseText();

  QWidget window;
  window.resize(600, 400);
  // The window owns this host as its child, so the test does not delete it.
  auto* host = new hmqt::ControlHost(&window);
  host->resize(600, 400);
  ASSERT_EQ(host->Create("LAMELLO.LamelloCtrl.1"), S_OK);
  _DLamelloClient c(host->dispatch());
  FillAsHost(c, lamello::test::MasonryWithExternalInsulation(), reference);
  c.put_CornerTemperature(TRUE);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  host->controlWidget()->repaint();  // "building model...", the run is queued

  bool runDoneBeforeSize = false;
  // The repaint queued the corner run before these two timers. If the run handled events in
  // between, put_Size would get in before the verdict is logged and the flag would stay false.
  QTimer::singleShot(0, &window, [&] {
    runDoneBeforeSize = log.Has(6, verdict);
    c.put_Size(2);
  });
  QTimer::singleShot(0, &window, [&] { host->Destroy(); });
  // Waiting for the control to vanish covers all three steps in turn: the run, the size change and
  // the destruction.
  QTRY_VERIFY_WITH_TIMEOUT(!host->hasControl(), 30000);
  EXPECT_TRUE(runDoneBeforeSize);
  for (const auto& l : log.Lines()) EXPECT_EQ(l.text.find("result dropped"), std::string::npos) << l.text;
}

// ------------------------------------------------------------- page

TEST(LamelloPage, FieldsByNameAndTheTooltipSwitch) {
  com::ComObject<CLamelloCtrl>* p = nullptr;
  ASSERT_EQ(com::ComObject<CLamelloCtrl>::CreateInstance(&p), S_OK);
  com::ComPtr<com::ComObject<CLamelloCtrl>> ctrl(p);
  ctrl->put_Caption(com::Bstr("Wand"));
  ctrl->put_ToolTipText(com::Bstr("Hilfe"));
  com::ComObject<lamello::CLamelloPropPage>* pp = nullptr;
  ASSERT_EQ(com::ComObject<lamello::CLamelloPropPage>::CreateInstance(&pp), S_OK);
  com::ComPtr<hmqt::IHmPropertyPage> page(pp);
  // The object passed to the page is the control itself; going through the server interface
  // settles which base supplies IUnknown.
  IUnknown* obj = static_cast<_DLamelloServer*>(ctrl.get());
  page->SetObjects(1, &obj);
  QWidget* w = nullptr;
  ASSERT_EQ(page->CreatePage(nullptr, &w), S_OK);
  // The lookups use the object names set in BuildPage, so renaming a field there breaks them.
  auto* caption = w->findChild<QLineEdit*>("Caption");
  auto* tipText = w->findChild<QLineEdit*>("ToolTipText");
  auto* showTip = w->findChild<QCheckBox*>("ShowToolTip");
  ASSERT_TRUE(caption && tipText && showTip);
  EXPECT_EQ(caption->text(), "Wand");
  EXPECT_EQ(tipText->text(), "Hilfe");
  EXPECT_FALSE(tipText->isEnabled());  // 205 is clear
  // A real click is needed: setChecked would not emit the signal that enables the text field.
  showTip->click();
  EXPECT_TRUE(tipText->isEnabled());
  w->findChild<QPushButton*>("Layers..")->click();  // does nothing
  // setText does not emit textEdited and so does not mark the page as changed, but the click above
  // already has. Store writes all fields, this one included.
  caption->setText("Dach");
  ASSERT_EQ(page->Apply(), S_OK);
  com::Bstr text;
  BOOL shown = FALSE;
  ctrl->get_Caption(&text);
  ctrl->get_ShowToolTip(&shown);
  EXPECT_EQ(text.str(), "Dach");
  EXPECT_EQ(shown, TRUE);
  page->DestroyPage();

  // The about dialog goes through the dialog runner.
  QString title;
  hmqt::Runners about;
  // Takes the place of showing the dialog, so the test does not block. The title is copied here
  // because the dialog is a local variable that is gone afterwards.
  about.execDialog = [&](QDialog& dialog) {
    title = dialog.windowTitle();
    return 1;
  };
  hmqt::ScopedRunners scope(about);
  ctrl->AboutBox();
  EXPECT_EQ(title, "About Lamello Control");
}

}  // namespace
