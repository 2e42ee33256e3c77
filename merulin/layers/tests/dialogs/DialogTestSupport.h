// What the layer dialogs' tests share: screenshots under
// <build>/screenshots, the list control library registered, a dialog run
// through the replaced dialog runner.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "hmqt/ControlHost.h"
#include "layers/CWallstructureLayerDlg.h"
#include "tabulo.h"
#include "presetto.h"
#include "testsupport/Environment.h"
#include "testsupport/Regsvr.h"

namespace layerstest {

inline void Screenshot(QWidget& widget, const char* name) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  QCoreApplication::processEvents();
  ASSERT_TRUE(widget.grab().save(folder + "/" + name)) << name;
}

// The rows area of a layer page's list: the parent of its vertical scroll
// bar.
inline QWidget* GridOf(CWallstructureLayerDlg& page) {
  QWidget* control = page.ListHost()->controlWidget();
  if (!control) return nullptr;
  for (auto* bar : control->findChildren<QScrollBar*>())
    if (bar->orientation() == Qt::Vertical && bar->parentWidget()) return bar->parentWidget();
  return nullptr;
}

// Types text into a layer page's cell as a user does: the cell focused,
// its first key opens the editor, Return ends it.
inline void TypeInto(CWallstructureLayerDlg& page, long row, long column, const QString& text) {
  _DTabuloClient list(page.List());
  BOOL done = FALSE;
  list.SetSelectedRow(row, &done);
  list.SetFocusedColumn(column, &done);
  QWidget* grid = GridOf(page);
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  QTest::keyClicks(grid, text.left(1));
  QLineEdit* editor = nullptr;
  for (auto* e : grid->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  ASSERT_NE(editor, nullptr) << text.toStdString();
  QTest::keyClicks(editor, text.mid(1));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
}

inline void Click(QWidget& dialog, const char* id) {
  auto* button = dialog.findChild<QPushButton*>(id);
  ASSERT_NE(button, nullptr) << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

// The list control registered (regsvr), COM initialised.
class WithListControl : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinLayersTest");
    CoInitialize(nullptr);
    ASSERT_EQ(testsupport::RegisterOnce(HM_TABULO_PATH, ""), 0);
  }
  void TearDown() override { CoUninitialize(); }
};

// The catalogue server registered and its config manager in root, with
// "WallMaterials" and "WallStructures" opened from folder.
inline void OpenCatalogue(com::ComPtr<IZelConfigManager>& root, const std::string& folder) {
  ASSERT_EQ(testsupport::RegisterOnce(HM_PRESETTO_PATH, ""), 0);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Presetto.ConfigManager.1", &clsid), S_OK);
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IZelConfigManager::iid,
                             reinterpret_cast<void**>(root.GetAddressOf())),
            S_OK);
  for (const char* part : {"WallMaterials", "WallStructures"}) {
    com::Variant opened;
    ASSERT_EQ(root->Open(com::Bstr(folder), com::Bstr(part), com::Variant(true), &opened), S_OK);
    ASSERT_EQ(opened.boolVal, VARIANT_TRUE) << part;
  }
}

// A test's stand-in for one interface of a catalogue object: IUnknown and
// IDispatch answer for that interface alone, and the count of references
// is its own (the test owns the object; the count shows what the code
// under test still holds). The interface's own members are the stand-in's.
template <class Interface>
class StandIn : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IDispatch::iid || riid == Interface::iid) {
      *ppv = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  ULONG refs_ = 1;
};

}  // namespace layerstest
