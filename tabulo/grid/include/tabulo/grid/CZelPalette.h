// The colour palettes a host picks cell colours from by number:
// Palette_STANDARD (the 147 named colours, alphabetical) and Palette_ACAD
// (the CAD colour index 1 to 255). Colours are 0x00BBGGRR.
#pragma once

#include <vector>

#include "tabulo/grid/GridTypes.h"

namespace tabulo {

constexpr int Palette_NONE = -1;
constexpr int Palette_STANDARD = 0;
constexpr int Palette_ACAD = 1;

class CZelPalette {
 public:
  CZelPalette() { LoadPalette(Palette_STANDARD); }
  // Fills the palette; an unknown number logs and leaves it unchanged.
  bool LoadPalette(int palette);
  int GetSize() const { return static_cast<int>(colors_.size()); }
  COLORREF GetAt(int index) const { return colors_[static_cast<size_t>(index)]; }
  const std::vector<COLORREF>& Colors() const { return colors_; }
  // The name of a standard colour ("ALICEBLUE"), "" outside 0..146.
  static const char* StandardName(int index);

 private:
  std::vector<COLORREF> colors_;
};

}  // namespace tabulo
