// What the control's tests share: the monitor lines a test provokes, a
// control made directly (with or without its window), VARIANTs of a given
// type, and a small BMP texture file.
#pragma once

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "CStereonCtrl.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "hmqt/Bmp.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"

// Each test source gets its own copy (the control's classes are hidden).
namespace stereon::test {
namespace {

using testsupport::LogLine;

// The monitor lines under the control's own key.
class LogCapture : public testsupport::LogCapture {
 public:
  LogCapture() : testsupport::LogCapture("SOFTWARE\\Halvemark\\Stereon", "Stereon Test") {}
  std::vector<LogLine> Lines() { return testsupport::LogCapture::Lines(100); }
};

// How many of lines have exactly this level and text.
inline int Count(const std::vector<LogLine>& lines, int level, const std::string& text) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), LogLine{level, text}));
}

// A control made directly.
struct Made {
  Made() {
    com::ComObject<CStereonCtrl>* p = nullptr;
    EXPECT_EQ(com::ComObject<CStereonCtrl>::CreateInstance(&p), S_OK);
    ctrl = p;
    ctrl->InitNew();
  }
  ~Made() {
    if (ctrl) ctrl->DestroyWidget();
  }
  // The window, shown at width x height; false without an OpenGL context.
  bool MakeWidget(int width = 400, int height = 300) {
    QWidget* w = nullptr;
    if (ctrl->CreateWidget(&parent, &w) != S_OK) return false;
    parent.resize(width, height);
    w->setGeometry(0, 0, width, height);
    parent.show();
    return true;
  }
  std::string Prefix() const { return ctrl->log().prefix(); }

  // Host calls with their Success code.
  LONG AddComponent(LONG id, double percentage) {
    com::Variant success;
    ctrl->AddComponent(com::Variant(id), com::Variant(percentage), &success);
    return success.lVal;
  }
  LONG AddLayer(LONG id, LONG component, double width, LONG texture, LONG main) {
    com::Variant success;
    ctrl->AddLayer(com::Variant(id), com::Variant(component), com::Variant(width),
                   com::Variant(texture), com::Variant(main), &success);
    return success.lVal;
  }
  LONG AddTexture(LONG id, const std::string& file) {
    com::Variant success;
    // The name is the control's for the call (it may replace it): handed
    // over, and whatever is there afterwards taken back.
    com::Bstr name(file);
    BSTR b = name.Detach();
    ctrl->AddTexture(com::Variant(id), &b, &success);
    name.Attach(b);
    return success.lVal;
  }

  QWidget parent;
  com::ComPtr<com::ComObject<CStereonCtrl>> ctrl;
};

// VARIANTs of the types the checks meet.
inline com::Variant I2(SHORT v) {
  com::Variant out;
  out.vt = VT_I2;
  out.iVal = v;
  return out;
}
inline com::Variant R4(float v) {
  com::Variant out;
  out.vt = VT_R4;
  out.fltVal = v;
  return out;
}
// A VT_I4 by reference (to a value that outlives the call).
inline VARIANT I4Ref(LONG* target) {
  VARIANT out;
  VariantInit(&out);
  out.vt = VT_I4 | VT_BYREF;
  out.plVal = target;
  return out;
}

// A width x height BMP of one colour (0xRRGGBB), written with the
// suite's writer.
inline bool WriteTexture(const std::string& path, unsigned rgb, int width = 8, int height = 8) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(rgb));
  return hmqt::WriteBmp(image, path);
}

}  // namespace
}  // namespace stereon::test
