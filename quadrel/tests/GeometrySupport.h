// Helpers of the geometry and product tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "CProduct.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "corelet/CXmlTreeBuilder.h"

namespace qt {

// A new object of the COM class Com as its interface I (and, where asked,
// the object itself).
template <class Com, class I>
com::ComPtr<I> Make(Com** impl = nullptr) {
  com::ComPtr<I> p;
  EXPECT_EQ(Com::CreateInstance(&p), S_OK);
  if (impl) *impl = static_cast<Com*>(p.get());
  return p;
}

// Appends the vertices (x, y) to a polyline.
inline void AddVertices(IZelPolyline* line, std::initializer_list<std::pair<double, double>> points) {
  for (auto [x, y] : points) {
    com::ComPtr<IZelCartesianPoint> p;
    ASSERT_EQ(line->NewCartesianPointEx(com::Variant(x), com::Variant(y), com::Variant(0.0), &p), S_OK);
  }
}

inline com::ComPtr<IZelPolyline> MakePolyline(std::initializer_list<std::pair<double, double>> points) {
  auto line = Make<quadrel::CPolyline, IZelPolyline>();
  AddVertices(line.get(), points);
  return line;
}

inline quadrel::CPolyline* Impl(IZelPolyline* p) { return static_cast<quadrel::CPolyline*>(p); }

// Reads body (the content of one element) into handler.
inline bool ReadInto(zel::CXmlHandler* handler, const std::string& body) {
  zel::CXmlTreeBuilder builder(handler, "1.0");
  return builder.ReadDataString("<?xml version='1.0' encoding='UTF-8'?>\n<X>" + body + "</X>");
}

// The element handler writes under tag at depth 0.
inline std::string Written(zel::CXmlHandler& handler, const std::string& tag) {
  std::ostringstream out;
  EXPECT_TRUE(handler.streamElement(out, tag, 0));
  return out.str();
}

inline double R8Of(const VARIANT& v) { return v.dblVal; }

}  // namespace qt
