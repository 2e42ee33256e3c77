// What the control's tests share: the monitor lines a test provokes, a
// control made directly (with or without its window), VARIANTs of a given
// type, and a small BMP texture file.
#pragma once

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CStereonCtrl.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"
#include "hmqt/Bmp.h"
#include "testsupport/Environment.h"

// Each test source gets its own copy (the control's classes are hidden).
namespace stereon::test {
namespace {

struct LogLine {
  int level = -1;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

// Points the monitor at a receiver of its own with every level on. A
// thread keeps reading, so no line is lost while a frame draws for long.
class LogCapture {
 public:
  LogCapture() : receiver_(kWindow) {
    zel::CRegistryKey settings = zel::CRegistryKey::FullPath(std::string(kKey) + "\\Monitoring");
    settings.set("WindowName", kWindow);
    settings.set("WindowPriority", 7);
    zel::CMonitor::getMonitor()->initialize(kKey);
    reader_ = std::thread([this] {
      std::string line;
      while (!stop_) {
        if (!receiver_.receive(line, 20)) continue;
        std::lock_guard<std::mutex> guard(mutex_);
        raw_.push_back(line);
      }
    });
  }
  ~LogCapture() {
    stop_ = true;
    reader_.join();
    zel::CMonitor::getMonitor()->cleanup();
  }

  // The lines that arrived since the last call, once none came for 100 ms
  // and the monitor holds none back ("dd.MM.yyyy HH:mm:ss LEVEL:    text").
  std::vector<LogLine> Lines() {
    std::size_t seen = static_cast<std::size_t>(-1);
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::lock_guard<std::mutex> guard(mutex_);
      if (raw_.size() == seen && zel::CMonitor::getMonitor()->pendingLines() == 0) break;
      seen = raw_.size();
    }
    std::vector<std::string> taken;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      taken.swap(raw_);
    }
    std::vector<LogLine> out;
    for (const std::string& raw : taken) {
      if (raw.size() < 30) continue;
      const std::string word = raw.substr(20, raw.find(':', 20) - 20);
      int level = -1;
      for (int l = 0; l < 8; ++l)
        if (word == zel::CMonitor::levelName(l)) level = l;
      out.push_back({level, raw.substr(30)});
    }
    return out;
  }

 private:
  static constexpr const char* kKey = "SOFTWARE\\Halvemark\\Stereon";
  static constexpr const char* kWindow = "Stereon Test";
  zel::CMonitorReceiver receiver_;
  std::mutex mutex_;
  std::vector<std::string> raw_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// How many of lines have exactly this level and text.
inline int Count(const std::vector<LogLine>& lines, int level, const std::string& text) {
  int n = 0;
  for (const LogLine& l : lines) n += l.level == level && l.text == text;
  return n;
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
    com::Bstr name(file);
    BSTR b = name.get();
    ctrl->AddTexture(com::Variant(id), &b, &success);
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
