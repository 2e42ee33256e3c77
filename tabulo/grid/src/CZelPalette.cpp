/*
 * Fills colors_ with one of two colour tables, chosen by number, and gives names to the entries of
 * the standard one. The standard table is copied from a list of named 0xRRGGBB values, turned into
 * COLORREF on the way. The CAD table is put together from fixed values at both ends and computed
 * hue rows between them. Position carries the meaning throughout: a colour is found by its place
 * in colors_, so the order of the pushes in LoadPalette is part of the result. StandardName reads
 * the named list directly and does not depend on which palette is loaded.
 */
#include "tabulo/grid/CZelPalette.h"

#include <algorithm>
#include <array>

#include "corelet/CMonitor.h"

namespace tabulo {

namespace {

// An entry's place in kStandard is both the index StandardName takes and the colour's place in
// colors_ once the standard palette is loaded, so a new entry shifts those after it.
struct Named {
  const char* name;
  unsigned rgb;  // 0xRRGGBB
};

// The extended colour keywords in alphabetical order (synonyms keep equal
// values).
constexpr Named kStandard[] = {
    {"ALICEBLUE", 0xF0F8FF}, {"ANTIQUEWHITE", 0xFAEBD7}, {"AQUA", 0x00FFFF}, {"AQUAMARINE", 0x7FFFD4},
    {"AZURE", 0xF0FFFF}, {"BEIGE", 0xF5F5DC}, {"BISQUE", 0xFFE4C4}, {"BLACK", 0x000000},
    {"BLANCHEDALMOND", 0xFFEBCD}, {"BLUE", 0x0000FF}, {"BLUEVIOLET", 0x8A2BE2}, {"BROWN", 0xA52A2A},
    {"BURLYWOOD", 0xDEB887}, {"CADETBLUE", 0x5F9EA0}, {"CHARTREUSE", 0x7FFF00}, {"CHOCOLATE", 0xD2691E},
    {"CORAL", 0xFF7F50}, {"CORNFLOWERBLUE", 0x6495ED}, {"CORNSILK", 0xFFF8DC}, {"CRIMSON", 0xDC143C},
    {"CYAN", 0x00FFFF}, {"DARKBLUE", 0x00008B}, {"DARKCYAN", 0x008B8B}, {"DARKGOLDENROD", 0xB8860B},
    {"DARKGRAY", 0xA9A9A9}, {"DARKGREEN", 0x006400}, {"DARKGREY", 0xA9A9A9}, {"DARKKHAKI", 0xBDB76B},
    {"DARKMAGENTA", 0x8B008B}, {"DARKOLIVEGREEN", 0x556B2F}, {"DARKORANGE", 0xFF8C00}, {"DARKORCHID", 0x9932CC},
    {"DARKRED", 0x8B0000}, {"DARKSALMON", 0xE9967A}, {"DARKSEAGREEN", 0x8FBC8F}, {"DARKSLATEBLUE", 0x483D8B},
    {"DARKSLATEGRAY", 0x2F4F4F}, {"DARKSLATEGREY", 0x2F4F4F}, {"DARKTURQUOISE", 0x00CED1},
    {"DARKVIOLET", 0x9400D3}, {"DEEPPINK", 0xFF1493}, {"DEEPSKYBLUE", 0x00BFFF}, {"DIMGRAY", 0x696969},
    {"DIMGREY", 0x696969}, {"DODGERBLUE", 0x1E90FF}, {"FIREBRICK", 0xB22222}, {"FLORALWHITE", 0xFFFAF0},
    {"FORESTGREEN", 0x228B22}, {"FUCHSIA", 0xFF00FF}, {"GAINSBORO", 0xDCDCDC}, {"GHOSTWHITE", 0xF8F8FF},
    {"GOLD", 0xFFD700}, {"GOLDENROD", 0xDAA520}, {"GRAY", 0x808080}, {"GREY", 0x808080}, {"GREEN", 0x008000},
    {"GREENYELLOW", 0xADFF2F}, {"HONEYDEW", 0xF0FFF0}, {"HOTPINK", 0xFF69B4}, {"INDIANRED", 0xCD5C5C},
    {"INDIGO", 0x4B0082}, {"IVORY", 0xFFFFF0}, {"KHAKI", 0xF0E68C}, {"LAVENDER", 0xE6E6FA},
    {"LAVENDERBLUSH", 0xFFF0F5}, {"LAWNGREEN", 0x7CFC00}, {"LEMONCHIFFON", 0xFFFACD}, {"LIGHTBLUE", 0xADD8E6},
    {"LIGHTCORAL", 0xF08080}, {"LIGHTCYAN", 0xE0FFFF}, {"LIGHTGOLDENRODYELLOW", 0xFAFAD2},
    {"LIGHTGRAY", 0xD3D3D3}, {"LIGHTGREEN", 0x90EE90}, {"LIGHTGREY", 0xD3D3D3}, {"LIGHTPINK", 0xFFB6C1},
    {"LIGHTSALMON", 0xFFA07A}, {"LIGHTSEAGREEN", 0x20B2AA}, {"LIGHTSKYBLUE", 0x87CEFA},
    {"LIGHTSLATEGRAY", 0x778899}, {"LIGHTSLATEGREY", 0x778899}, {"LIGHTSTEELBLUE", 0xB0C4DE},
    {"LIGHTYELLOW", 0xFFFFE0}, {"LIME", 0x00FF00}, {"LIMEGREEN", 0x32CD32}, {"LINEN", 0xFAF0E6},
    {"MAGENTA", 0xFF00FF}, {"MAROON", 0x800000}, {"MEDIUMAQUAMARINE", 0x66CDAA}, {"MEDIUMBLUE", 0x0000CD},
    {"MEDIUMORCHID", 0xBA55D3}, {"MEDIUMPURPLE", 0x9370DB}, {"MEDIUMSEAGREEN", 0x3CB371},
    {"MEDIUMSLATEBLUE", 0x7B68EE}, {"MEDIUMSPRINGGREEN", 0x00FA9A}, {"MEDIUMTURQUOISE", 0x48D1CC},
    {"MEDIUMVIOLETRED", 0xC71585}, {"MIDNIGHTBLUE", 0x191970}, {"MINTCREAM", 0xF5FFFA}, {"MISTYROSE", 0xFFE4E1},
    {"MOCCASIN", 0xFFE4B5}, {"NAVAJOWHITE", 0xFFDEAD}, {"NAVY", 0x000080}, {"OLDLACE", 0xFDF5E6},
    {"OLIVE", 0x808000}, {"OLIVEDRAB", 0x6B8E23}, {"ORANGE", 0xFFA500}, {"ORANGERED", 0xFF4500},
    {"ORCHID", 0xDA70D6}, {"PALEGOLDENROD", 0xEEE8AA}, {"PALEGREEN", 0x98FB98}, {"PALETURQUOISE", 0xAFEEEE},
    {"PALEVIOLETRED", 0xDB7093}, {"PAPAYAWHIP", 0xFFEFD5}, {"PEACHPUFF", 0xFFDAB9}, {"PERU", 0xCD853F},
    {"PINK", 0xFFC0CB}, {"PLUM", 0xDDA0DD}, {"POWDERBLUE", 0xB0E0E6}, {"PURPLE", 0x800080}, {"RED", 0xFF0000},
    {"ROSYBROWN", 0xBC8F8F}, {"ROYALBLUE", 0x4169E1}, {"SADDLEBROWN", 0x8B4513}, {"SALMON", 0xFA8072},
    {"SANDYBROWN", 0xF4A460}, {"SEAGREEN", 0x2E8B57}, {"SEASHELL", 0xFFF5EE}, {"SIENNA", 0xA0522D},
    {"SILVER", 0xC0C0C0}, {"SKYBLUE", 0x87CEEB}, {"SLATEBLUE", 0x6A5ACD}, {"SLATEGRAY", 0x708090},
    {"SLATEGREY", 0x708090}, {"SNOW", 0xFFFAFA}, {"SPRINGGREEN", 0x00FF7F}, {"STEELBLUE", 0x4682B4},
    {"TAN", 0xD2B48C}, {"TEAL", 0x008080}, {"THISTLE", 0xD8BFD8}, {"TOMATO", 0xFF6347}, {"TURQUOISE", 0x40E0D0},
    {"VIOLET", 0xEE82EE}, {"WHEAT", 0xF5DEB3}, {"WHITE", 0xFFFFFF}, {"WHITESMOKE", 0xF5F5F5},
    {"YELLOW", 0xFFFF00}, {"YELLOWGREEN", 0x9ACD32},
};
// Stops the build when an entry is lost or doubled by an edit, which would shift the index of the
// colours behind it.
static_assert(std::size(kStandard) == 147);

// COLORREF keeps red in the lowest byte, the table keeps it in the highest, so the bytes change
// places: 0xFF7F50 (CORAL) becomes 0x00507FFF.
constexpr COLORREF FromRgb(unsigned rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// CAD indexes 1-9 and 250-255.
constexpr COLORREF kAcadHead[] = {0x000000FF, 0x0000FFFF, 0x0000FF00, 0x00FFFF00, 0x00FF0000,
                                  0x00FF00FF, 0x00000000, 0x00848484, 0x00C0C0C0};
// The closing run of greys, 250-255, from dark to white. LoadPalette pushes it after index 249.
constexpr COLORREF kAcadTail[] = {0x00313131, 0x005A5A5A, 0x00848484, 0x00ADADAD, 0x00D6D6D6, 0x00FFFFFF};
// Indexes 10-29, the red and red-orange rows, as the palette has them.
constexpr COLORREF kAcadFirstRows[] = {
    0x000000FF, 0x007B7BFF, 0x000000CE, 0x006363CE, 0x0000009C, 0x004A4A9C, 0x0000007B, 0x0039397B, 0x0000004A,
    0x0021214A, 0x000039FF, 0x007B9CFF, 0x000031CE, 0x00637BCE, 0x0000219C, 0x004A5A9C, 0x0000187B, 0x00394A7B,
    0x0000104A, 0x0021214A};
// The five levels of a row and the floor of their paler partners.
constexpr int kLevels[] = {255, 206, 156, 123, 74};
// Runs parallel to kLevels: the same offset / 2 picks the level and its floor, so both arrays need
// the same length and order.
constexpr int kPale[] = {0x7B, 0x63, 0x4A, 0x39, 0x21};

// Indexes 30-249: 22 further rows of ten, hues in 15 degree steps from 30
// degrees on; full colours at even offsets, paler partners at odd ones.
COLORREF AcadRowColour(int index) {
  // Rows are counted from index 10, so index 30 is row 2 (hue 30) and index 249 is row 23 (hue
  // 345), offset 9. Rows 0 and 1 come from kAcadFirstRows instead.
  const int row = (index - 10) / 10, offset = (index - 10) % 10;
  const int hue = row * 15;
  const int level = kLevels[offset / 2];
  // The colour circle falls into six sectors of 60 degrees; f is the way through the sector. Hue
  // 45 gives sector 0 and f 0.75.
  const int sector = hue / 60;
  const double f = (hue % 60) / 60.0;
  double r = 0, g = 0, b = 0;
  // In a sector one channel is full, one is zero and the third rises or falls with f. Hue 90 is
  // sector 1 with f 0.5: red 0.5, green 1, blue 0. The default case is sector 5, hues 300 to 345.
  switch (sector) {
    case 0: r = 1; g = f; break;
    case 1: r = 1 - f; g = 1; break;
    case 2: g = 1; b = f; break;
    case 3: g = 1 - f; b = 1; break;
    case 4: r = f; b = 1; break;
    default: r = 1; b = 1 - f; break;
  }
  // Scales a share of 0 to 1 to a byte, rounding to nearest. Index 30 (hue 30, level 255) gives
  // 255, 128, 0.
  auto channel = [&](double c) {
    int full = static_cast<int>(c * level + 0.5);
    // A paler partner runs from its floor up to the same level instead of from 0. Index 31 has
    // floor 123 and level 255, so shares 1, 0.5 and 0 give 255, 189 and 123.
    if (offset % 2) {
      const int pale = kPale[offset / 2];
      full = pale + static_cast<int>(c * (level - pale) + 0.5);
    }
    return std::clamp(full, 0, 255);
  };
  return RGB(channel(r), channel(g), channel(b));
}

}  // namespace

// An index outside the table gives an empty string, not null, so the result can be used as a C
// string without a check. The text is a literal and need not be freed.
const char* CZelPalette::StandardName(int index) {
  return index >= 0 && index < static_cast<int>(std::size(kStandard)) ? kStandard[index].name : "";
}

// The old colours are cleared inside the two known branches, so an unknown number returns false
// and leaves colors_ as it was.
bool CZelPalette::LoadPalette(int palette) {
  if (palette == Palette_STANDARD) {
    colors_.clear();
    for (const Named& n : kStandard) colors_.push_back(FromRgb(n.rgb));
    return true;
  }
  // The four parts add up to 9 + 20 + 220 + 6 = 255 colours. CAD index n therefore stands at
  // position n - 1: index 1 at 0, index 30 at 29, index 255 at 254.
  if (palette == Palette_ACAD) {
    colors_.clear();
    for (COLORREF c : kAcadHead) colors_.push_back(c);
    for (COLORREF c : kAcadFirstRows) colors_.push_back(c);
    for (int index = 30; index <= 249; ++index) colors_.push_back(AcadRowColour(index));
    for (COLORREF c : kAcadTail) colors_.push_back(c);
    return true;
  }
  zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CZelPalette::LoadPalette - palette not supported.");
  return false;
}

}  // namespace tabulo
