// Constants and records the grid, its header, its editors and the grid's
// parent share. Window messages of the grid's original form became Qt
// events; a notification is a call on IGridParent::Notify with one of the
// records below, whose first member is the common GridNmhdr.
#pragma once

#include <cstdint>
#include <string>

#include <QRect>
#include <QPoint>

class QPainter;
class QWidget;

namespace tabulo {

class CReportCtrl;

using COLORREF = std::uint32_t;  // 0x00BBGGRR
using LPARAM = std::intptr_t;

// Style bits of the grid (ModifyProperty).
constexpr unsigned GS_SINGLESELECT = 0x0001;
constexpr unsigned GS_SHOWSELALWAYS = 0x0002;
constexpr unsigned GS_SELKEEPTEXTCOLOR = 0x0004;
constexpr unsigned GS_ALTERNATEROWS = 0x0008;
constexpr unsigned GS_HGRID = 0x0010;
constexpr unsigned GS_VGRID = 0x0020;
constexpr unsigned GS_NOHEADER = 0x0040;
constexpr unsigned GS_NOSORTHEADER = 0x0080;
constexpr unsigned GS_ALLOWCOLUMNREMOVAL = 0x0100;
constexpr unsigned GS_EDITROW = 0x0200;
constexpr unsigned GS_GRIDTOBOTTOM = 0x0400;
constexpr unsigned GS_OWNERDATA = 0x0800;
constexpr unsigned GS_CELLFOCUS = 0x1000;
constexpr unsigned GS_HOVERTIPS = 0x2000;

// Options (SetOption).
constexpr int GO_MARGIN = 1;
constexpr int GO_CHECKSIZE = 2;
constexpr int GO_EMPTYTEXT = 3;
constexpr int GO_GRIDLINESTYLE = 4;
constexpr int GO_SORTTIPFORMAT = 5;
constexpr int GO_NOTIFYMASK = 6;
constexpr int GO_CACHE = 7;
constexpr int GO_SEPARATOR = 8;

// Masks of GridItem.
constexpr unsigned GIF_TEXT = 0x01;
constexpr unsigned GIF_TEXTCOLOR = 0x02;
constexpr unsigned GIF_IMAGE = 0x04;
constexpr unsigned GIF_CHECK = 0x08;
constexpr unsigned GIF_BKCOLOR = 0x10;
constexpr unsigned GIF_PREVIEW = 0x20;
constexpr unsigned GIF_STATE = 0x40;
constexpr unsigned GIF_PARAM = 0x80;

// Item states.
constexpr unsigned GIS_FOCUSED = 0x01;
constexpr unsigned GIS_SELECTED = 0x02;
constexpr unsigned GIS_BOLD = 0x04;
constexpr unsigned GIS_OWNERDRAW = 0x10;

// Find flags.
constexpr unsigned GFF_TEXT = 0x001;
constexpr unsigned GFF_PARTIAL = 0x002;
constexpr unsigned GFF_IMAGE = 0x004;
constexpr unsigned GFF_CHECK = 0x008;
constexpr unsigned GFF_PARAM = 0x010;
constexpr unsigned GFF_WRAP = 0x100;
constexpr unsigned GFF_UP = 0x200;

// Hit-test flags.
constexpr unsigned GHT_NOWHERE = 0x001;
constexpr unsigned GHT_IMAGE = 0x002;
constexpr unsigned GHT_CHECK = 0x004;
constexpr unsigned GHT_TEXT = 0x008;
constexpr unsigned GHT_PREVIEW = 0x010;
constexpr unsigned GHT_EDITROW = 0x020;
constexpr unsigned GHT_ABOVE = 0x100;
constexpr unsigned GHT_BELOW = 0x200;
constexpr unsigned GHT_TORIGHT = 0x400;
constexpr unsigned GHT_TOLEFT = 0x800;

// Subitem format bits beside the header format (low word) and the header
// extra flags (bits 16-23).
constexpr unsigned GSF_RESERVEIMAGE = 0x01000000;
constexpr unsigned GSF_RESERVECHECK = 0x02000000;
constexpr unsigned GSF_NOFOCUS = 0x04000000;
constexpr unsigned GSF_BUTTON = 0x08000000;

// Header item format (low word of a subitem format).
constexpr unsigned HDF_LEFT = 0x0000;
constexpr unsigned HDF_RIGHT = 0x0001;
constexpr unsigned HDF_CENTER = 0x0002;
constexpr unsigned HDF_JUSTIFYMASK = 0x0003;
constexpr unsigned HDF_IMAGE = 0x0800;
constexpr unsigned HDF_BITMAP_ON_RIGHT = 0x1000;
constexpr unsigned HDF_BITMAP = 0x2000;
constexpr unsigned HDF_STRING = 0x4000;
constexpr unsigned HDF_OWNERDRAW = 0x8000;

// Header item masks.
constexpr unsigned HDI_WIDTH = 0x0001;
constexpr unsigned HDI_TEXT = 0x0002;
constexpr unsigned HDI_FORMAT = 0x0004;
constexpr unsigned HDI_LPARAM = 0x0008;
constexpr unsigned HDI_BITMAP = 0x0010;
constexpr unsigned HDI_IMAGE = 0x0020;
constexpr unsigned HDI_ORDER = 0x0080;

// Header item extra flags.
constexpr unsigned HIE_AUTOWIDTH = 1;
constexpr unsigned HIE_SORTARROWWIDTH = 2;
constexpr unsigned HIE_FIXEDWIDTH = 4;
constexpr unsigned HIE_SORTTIP = 8;
constexpr unsigned HIE_NOREMOVE = 16;

// Scroll-bar codes.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINEUP = 0, SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1, SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2, SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3, SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6, SB_LEFT = 6;
constexpr int SB_BOTTOM = 7, SB_RIGHT = 7;

// Notification codes: RVN_FIRST - k; bit k of the notification mask
// enables code k.
constexpr int RVN_FIRST = -2048;
constexpr int RVN_DRAWPREVIEW = RVN_FIRST - 0;
constexpr int RVN_ITEMCLICK = RVN_FIRST - 1;
constexpr int RVN_ITEMDBLCLICK = RVN_FIRST - 2;
constexpr int RVN_SELECTIONCHANGING = RVN_FIRST - 3;
constexpr int RVN_SELECTIONCHANGED = RVN_FIRST - 4;
constexpr int RVN_COLUMNCLICK = RVN_FIRST - 5;
constexpr int RVN_COLUMNCHANGED = RVN_FIRST - 6;
constexpr int RVN_ITEMDELETED = RVN_FIRST - 7;
constexpr int RVN_GETDISPINFO = RVN_FIRST - 8;
constexpr int RVN_ITEMEDITBEGIN = RVN_FIRST - 9;
constexpr int RVN_ITEMEDITEND = RVN_FIRST - 10;
constexpr int RVN_KEYDOWN = RVN_FIRST - 11;
constexpr int RVN_DIVIDERDBLCLICK = RVN_FIRST - 12;
constexpr int RVN_ITEMRIGHTCLICK = RVN_FIRST - 13;
constexpr int RVN_DRAWCELL = RVN_FIRST - 15;
constexpr int RVN_FOCUSCHANGED = RVN_FIRST - 16;
constexpr int RVN_VSCROLL = RVN_FIRST - 17;
constexpr int RVN_HSCROLL = RVN_FIRST - 18;
constexpr int RVN_ENDSORT = RVN_FIRST - 19;
constexpr int RVN_PREVENTBUTTON = RVN_FIRST - 20;
constexpr int RVN_BUTTONPRESSED = RVN_FIRST - 21;

// Key flags of mouse notifications.
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;
constexpr unsigned MK_MBUTTON = 0x0010;

// Virtual key codes the grid and its editors know.
constexpr unsigned VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B,
                   VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
                   VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
                   VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_F2 = 0x71;

// A cell or item exchanged with the grid.
struct GridItem {
  unsigned mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iTextColor = -1;
  int iImage = -1;
  int iCheck = -1;
  int iBkColor = -1;
  int nPreview = 0;
  unsigned nState = 0;
  LPARAM lParam = 0;
};

struct GridSubItem {
  unsigned nFormat = HDF_STRING;
  int cxWidth = -1;
  int cxMin = 0;
  int cxMax = -1;
  int iImage = 0;
  std::string strText;
};

struct GridFindInfo {
  unsigned flags = 0;
  const char* psz = nullptr;
  int iImage = -1;
  int iCheck = -1;
  LPARAM lParam = 0;
};

struct GridHitInfo {
  QPoint point;
  unsigned flags = 0;
  int iItem = -2;
  int iSubItem = -1;
  int iRow = -2;
  int iColumn = -1;
  QRect rcItem;
};

// Common head of every notification.
struct GridNmhdr {
  CReportCtrl* hwndFrom = nullptr;
  int idFrom = 0;
  int code = 0;
};

struct GridNotify {
  GridNmhdr hdr;
  unsigned nKeys = 0;
  QPoint point;
  unsigned nFlags = 0;
  int iItem = -1;
  int iSubItem = -1;
  unsigned nState = 0;
  LPARAM lParam = 0;
};

struct GridColumnNotify {
  GridNmhdr hdr;
  int iSubItem = -1;
};

struct GridDispInfo {
  GridNmhdr hdr;
  GridItem item;
};

struct GridPreviewNotify {
  GridNmhdr hdr;
  int iItem = -1;
  unsigned nState = 0;
  QPainter* pDC = nullptr;
  QRect rcItem;
  LPARAM lParam = 0;
};

struct GridCellDrawNotify {
  GridNmhdr hdr;
  GridItem* pItem = nullptr;
  QPainter* pDC = nullptr;
  QRect rcItem;
};

struct GridEditNotify {
  GridNmhdr hdr;
  int iItem = -1;
  int iSubItem = -1;
  int reserved = 0;
  QWidget* hWnd = nullptr;  // the editor
  QRect rect;
  unsigned nKey = 0;
  const char* pszText = nullptr;
  LPARAM lParam = 0;
};

// The grid's parent window: receives every notification and answers it.
class IGridParent {
 public:
  virtual ~IGridParent() = default;
  virtual std::intptr_t Notify(GridNmhdr* header) = 0;
};

// Colour helpers: COLORREF keeps 0x00BBGGRR.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

}  // namespace tabulo
