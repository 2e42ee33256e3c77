// The grid's items: cell records, the display order, the entry row, the
// owner-data cache, find and sort.
#include <QMetaObject>
#include <algorithm>
#include <cstring>

#include "tabulo/grid/CReportCtrl.h"
#include "tabulo/grid/CReportTipCtrl.h"

namespace tabulo {

namespace {

// text cut to at most max bytes, at the end of the last whole UTF-8
// character.
std::string CutUtf8(const char* text, size_t max) {
  // The length is in bytes. With max 4 and "abc" followed by a two-byte character (5 bytes in
  // all), text[4] is a continuation byte, so cut steps back to 3 and the result is "abc".
  size_t len = std::strlen(text);
  if (len <= max) return std::string(text, len);
  size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text, cut);
}

// The buffer is terminated whenever it has room for at least one byte. Longer text is cut to size
// - 1 bytes.
void CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

// A fresh record has one cell per subitem. GetItem and SetItem check iSubItem against the subitem
// count, so records must stay in step with subItems_.
GridItemRecord CReportCtrl::EmptyRecord() const {
  GridItemRecord r;
  r.cells.resize(subItems_.size());
  return r;
}

int CReportCtrl::ReadCell(const GridItemRecord& record, int subItem, GridCell& cell) const {
  // A negative subItem stands for the row as a whole and reads cell 0. A grid without subitems
  // therefore gives 0 even for row-level requests.
  const size_t n = static_cast<size_t>(subItem < 0 ? 0 : subItem);
  if (n >= record.cells.size()) return 0;
  cell = record.cells[n];
  return 1;
}

// The cache is direct-mapped: an item can only sit in slot item % size, and slot.item says which
// item is there now. With 100 slots, items 5 and 105 would share slot 5 and push each other out.
// The entry row (-1) has a slot of its own.
GridItemRecord* CReportCtrl::GetCachedItem(int item) {
  if (item == -1) return editRowSlotValid_ ? &editRowSlot_.record : nullptr;
  CacheSlot& slot = cache_[static_cast<size_t>(item) % cache_.size()];
  return slot.item == item ? &slot.record : nullptr;
}

// The pointer leads into live storage. For stored items it holds until items_ is next inserted
// into or erased from; for owner data, until another item takes the same slot. Use it at once and
// don't keep it.
GridItemRecord* CReportCtrl::GetItemRecord(int item, int subItem, unsigned mask) {
  if (!(style_ & GS_OWNERDATA)) {
    if (item == -1) return &editRow_;
    if (item < 0 || item >= static_cast<int>(items_.size())) return nullptr;
    return &items_[static_cast<size_t>(item)];
  }
  GridItemRecord* cached = cacheOn_ ? GetCachedItem(item) : nullptr;
  if (!cached) {
    // The slot also serves as the working record while cacheOn_ is off; the parent is then asked
    // again on each call.
    CacheSlot& slot = item == -1 ? editRowSlot_ : cache_[static_cast<size_t>(item) % cache_.size()];
    slot.item = item;
    if (item == -1) editRowSlotValid_ = true;
    slot.record = EmptyRecord();
    FetchItem(slot.record, item, subItem, mask);
    return &slot.record;
  }
  // Cells of a cached row are filled one at a time, when first asked for, so a hit on the row can
  // still need a fetch for this cell.
  if (subItem >= 0 && static_cast<size_t>(subItem) < cached->cells.size() &&
      cached->cells[static_cast<size_t>(subItem)].IsEmpty())
    FetchItem(*cached, item, subItem, mask);
  return cached;
}

// Asks the parent for one cell through RVN_GETDISPINFO. The mask works both ways: it carries the
// wanted fields out, and after SendNotify a field is taken only if its bit is set.
int CReportCtrl::FetchItem(GridItemRecord& record, int item, int subItem, unsigned mask) {
  if (!notifyParent_) return 0;
  GridDispInfo info;
  info.hdr.code = RVN_GETDISPINFO;
  char buffer[256] = {};
  info.item.mask = mask | (subItem >= 0 ? GIF_TEXT : 0);
  info.item.iItem = item;
  info.item.iSubItem = subItem;
  if (subItem >= 0) {
    info.item.pszText = buffer;
    info.item.cchTextMax = sizeof buffer;
  }
  SendNotify(&info.hdr);
  const GridItem& got = info.item;
  if (subItem >= 0 && static_cast<size_t>(subItem) < record.cells.size()) {
    GridCell& cell = record.cells[static_cast<size_t>(subItem)];
    cell.image = (got.mask & GIF_IMAGE) ? got.iImage : -1;
    cell.check = (got.mask & GIF_CHECK) ? got.iCheck : -1;
    cell.textColor = (got.mask & GIF_TEXTCOLOR) ? got.iTextColor : -1;
    cell.bkColor = (got.mask & GIF_BKCOLOR) ? got.iBkColor : -1;
    // The parent may have filled all 256 bytes; CutUtf8 measures with strlen and needs the
    // terminator. The text is read from this buffer, so an answer that only points pszText
    // elsewhere has no effect.
    buffer[sizeof buffer - 1] = '\0';
    cell.hasText = true;
    cell.text = CutUtf8(buffer, MaxTextBytes);
  }
  // Preview and state belong to the whole row but are overwritten by each cell's fetch. The parent
  // has to supply them with every answer, or they fall back to 0.
  record.preview = (got.mask & GIF_PREVIEW) ? got.nPreview : 0;
  record.state = (got.mask & GIF_STATE) ? got.nState : 0;
  return 1;
}

// Takes -2 for the whole cache, -1 for the entry row, or an item number. A slot whose item is -2
// is free.
void CReportCtrl::FlushCachedItem(int item) {
  if (item == -2) {
    for (auto& slot : cache_) slot.item = -2;
    editRowSlotValid_ = false;
  } else if (item == -1) {
    editRowSlotValid_ = false;
  } else if (item >= 0) {
    CacheSlot& slot = cache_[static_cast<size_t>(item) % cache_.size()];
    // The slot may meanwhile hold another item with the same remainder, which must stay.
    if (slot.item == item) slot.item = -2;
  }
}

void CReportCtrl::InvalidateCacheItem(int item) {
  if ((style_ & GS_OWNERDATA) || cacheOn_) FlushCachedItem(item);
}

// The mask is a request on entry and an answer on return. For stored items only GIF_TEXT matters
// on entry; the other fields are filled in regardless, and their bits then say which ones hold a
// set value.
int CReportCtrl::GetItem(GridItem* item) {
  if (!item || item->iItem < -1 || item->iItem >= itemCount_ || item->iSubItem >= GetSubItemCount()) return 0;
  GridItemRecord* record = GetItemRecord(item->iItem, item->iSubItem, item->mask);
  if (!record) return 0;
  // Taken before the mask is cleared, because the request bit for text is lost on the next line.
  char* buffer = (item->mask & GIF_TEXT) ? item->pszText : nullptr;
  item->mask = 0;
  item->nPreview = record->preview;
  if (record->preview) item->mask |= GIF_PREVIEW;
  GridCell cell;
  if (!ReadCell(*record, item->iSubItem, cell)) return 0;
  item->iImage = cell.image;
  item->iCheck = cell.check;
  item->iTextColor = cell.textColor;
  item->iBkColor = cell.bkColor;
  if (buffer && cell.hasText) {
    CopyText(cell.text, buffer, item->cchTextMax);
    item->mask |= GIF_TEXT;
  }
  // A value of -1 means not set, so its bit stays off although the field itself has been written.
  if (cell.image >= 0) item->mask |= GIF_IMAGE;
  if (cell.check >= 0) item->mask |= GIF_CHECK;
  if (cell.textColor >= 0) item->mask |= GIF_TEXTCOLOR;
  if (cell.bkColor >= 0) item->mask |= GIF_BKCOLOR;
  item->mask |= GIF_STATE | GIF_PARAM;
  item->nState = record->state;
  item->lParam = record->lParam;
  return 1;
}

// Writes only the fields named in the mask. Owner data is refused, since the parent holds those
// values. A negative iSubItem skips the cell fields and writes just preview, lParam and state.
int CReportCtrl::SetItem(const GridItem* item) {
  if (!item || (style_ & GS_OWNERDATA)) return 0;
  if (item->iItem < -1 || item->iItem >= itemCount_ || item->iSubItem >= GetSubItemCount()) return 0;
  tip_->Hide();
  GridItemRecord* record = GetItemRecord(item->iItem, item->iSubItem, item->mask);
  if (!record) return 0;
  if (item->iSubItem >= 0) {
    GridCell& cell = record->cells[static_cast<size_t>(item->iSubItem)];
    if (item->mask & GIF_TEXT) {
      // A null pszText removes the text, while "" stores an empty one. GetItem reports GIF_TEXT
      // only for the second.
      cell.hasText = item->pszText != nullptr;
      cell.text = item->pszText ? CutUtf8(item->pszText, MaxTextBytes) : std::string();
    }
    if (item->mask & GIF_TEXTCOLOR) cell.textColor = item->iTextColor;
    if (item->mask & GIF_IMAGE) cell.image = item->iImage;
    if (item->mask & GIF_CHECK) cell.check = item->iCheck;
    if (item->mask & GIF_BKCOLOR) cell.bkColor = item->iBkColor;
  }
  if (item->mask & GIF_PREVIEW) record->preview = item->nPreview;
  if (item->mask & GIF_PARAM) record->lParam = item->lParam;
  if (item->mask & GIF_STATE) {
    // Focus and selection are also tracked in focusRow_ and selection_, so a caller can't change
    // these two bits here; they go through SetRowState. An item inserted with GIS_SELECTED thus
    // starts unselected.
    const unsigned keep = GIS_FOCUSED | GIS_SELECTED;
    record->state = (record->state & keep) | (item->nState & ~keep);
  }
  InvalidateCacheItem(item->iItem);
  if (item->mask & GIF_PREVIEW) UpdateVScroll();
  if (redraw_) RedrawItem(item->iItem);
  return 1;
}

// Returns the length in bytes. 0 can mean empty text, no text or a failed read.
int CReportCtrl::GetItemText(int item, int subItem, char* buffer, int size) {
  GridItem gi;
  gi.mask = GIF_TEXT;
  gi.iItem = item;
  gi.iSubItem = subItem;
  gi.pszText = buffer;
  gi.cchTextMax = size;
  if (!GetItem(&gi) || !(gi.mask & GIF_TEXT)) return 0;
  return static_cast<int>(std::strlen(buffer));
}

std::string CReportCtrl::GetItemText(int item, int subItem) {
  char buffer[256] = {};
  GetItemText(item, subItem, buffer, sizeof buffer);
  return buffer;
}

// Builds the request the short accessors share. A subItem of -1 asks for row-level data, and mask
// 0 is enough to read any field but text.
GridItem CReportCtrl::CellRequest(int item, int subItem, unsigned mask) {
  GridItem gi;
  gi.mask = mask;
  gi.iItem = item;
  gi.iSubItem = subItem;
  return gi;
}

int CReportCtrl::SetItemText(int item, int subItem, const char* text) {
  GridItem gi = CellRequest(item, subItem, GIF_TEXT);
  // SetItem only reads through pszText, so dropping const doesn't lead to a write.
  gi.pszText = const_cast<char*>(text);
  return SetItem(&gi);
}

int CReportCtrl::GetItemImage(int item, int subItem) {
  GridItem gi = CellRequest(item, subItem, 0);
  // -1 stands both for a cell without an image and for an item that can't be read.
  return GetItem(&gi) ? gi.iImage : -1;
}

int CReportCtrl::SetItemImage(int item, int subItem, int image) {
  GridItem gi = CellRequest(item, subItem, GIF_IMAGE);
  gi.iImage = image;
  return SetItem(&gi);
}

int CReportCtrl::GetItemCheck(int item, int subItem) {
  GridItem gi = CellRequest(item, subItem, 0);
  return GetItem(&gi) ? gi.iCheck : -1;
}

int CReportCtrl::SetItemCheck(int item, int subItem, int check) {
  GridItem gi = CellRequest(item, subItem, GIF_CHECK);
  gi.iCheck = check;
  return SetItem(&gi);
}

LPARAM CReportCtrl::GetItemData(int item) {
  GridItem gi = CellRequest(item, -1, 0);
  return GetItem(&gi) ? gi.lParam : 0;
}

int CReportCtrl::SetItemData(int item, LPARAM data) {
  GridItem gi = CellRequest(item, -1, GIF_PARAM);
  gi.lParam = data;
  return SetItem(&gi);
}

// Returns the new item's index, or -2 on failure. A null item means a copy of the entry row.
int CReportCtrl::InsertItem(const GridItem* item) {
  if (!item) {
    // A copy of the entry row, appended.
    if (style_ & GS_OWNERDATA) return -2;
    char buffer[256] = {};
    GridItem gi;
    gi.mask = GIF_TEXT | GIF_STATE | GIF_PARAM;
    gi.iItem = -1;
    gi.iSubItem = 0;
    gi.pszText = buffer;
    gi.cchTextMax = sizeof buffer;
    if (GetSubItemCount() == 0 || !GetItem(&gi)) return -2;
    // Remembered because the mask is widened next: without it, a cell with no text would be copied
    // as one with empty text.
    const bool hadText = gi.mask & GIF_TEXT;
    // GetItem left out the bits of unset fields. Turning them on makes SetItem write the -1 values
    // too, so the copy matches the entry row exactly.
    gi.mask |= GIF_TEXT | GIF_IMAGE | GIF_CHECK | GIF_TEXTCOLOR | GIF_BKCOLOR | GIF_STATE | GIF_PARAM;
    if (!hadText) gi.pszText = nullptr;
    gi.iItem = itemCount_;
    const int index = InsertItem(&gi);
    if (index < 0) return index;
    // Cell 0 went in with the insert above, so the copy goes on from subitem 1.
    for (int s = 1; s < GetSubItemCount(); ++s) {
      GridItem cell;
      char text[256] = {};
      cell.mask = GIF_TEXT;
      cell.iItem = -1;
      cell.iSubItem = s;
      cell.pszText = text;
      cell.cchTextMax = sizeof text;
      GetItem(&cell);
      const bool has = cell.mask & GIF_TEXT;
      cell.mask = GIF_TEXT | GIF_IMAGE | GIF_CHECK | GIF_TEXTCOLOR | GIF_BKCOLOR;
      if (!has) cell.pszText = nullptr;
      cell.iItem = index;
      SetItem(&cell);
    }
    return index;
  }
  const int i = item->iItem;
  if ((style_ & GS_OWNERDATA) || i < 0 || i > itemCount_) return -2;
  // An item appended as the last row moves no other row: the map of rows
  // takes it as it is instead of being built anew (a list filled row by
  // row would otherwise build it once per row).
  const bool appended = i == itemCount_ && i == static_cast<int>(order_.size()) && !orderChanged_ &&
                        rowOfItem_.size() == static_cast<size_t>(itemCount_);
  // order_ holds item numbers, so items at or after i are renumbered before the new one goes in.
  // Inserting at 1 with order {2, 0, 1} first gives {3, 0, 2}, then {3, 1, 0, 2}: the new item is
  // number 1 and also appears at row 1.
  items_.insert(items_.begin() + i, EmptyRecord());
  if (i < itemCount_)  // appending shifts no row
    for (int& o : order_)
      if (o >= i) ++o;
  order_.insert(order_.begin() + i, i);
  // Must come before SetItem, which rejects an iItem that is not below itemCount_.
  ++itemCount_;
  if (appended)
    rowOfItem_.push_back(i);
  else
    orderChanged_ = true;
  // focusRow_ is a row and selection_ holds items. Both compare with i because the new item takes
  // i as its row and as its number.
  if (focusRow_ >= i) ++focusRow_;
  for (int& s : selection_)
    if (s >= i) ++s;
  GridItem write = *item;
  write.iItem = i;
  // Cell fields given without a subitem would be skipped by SetItem, so they go to the first cell.
  if (write.iSubItem < 0 && GetSubItemCount() > 0 && (write.mask & (GIF_TEXT | GIF_IMAGE | GIF_CHECK | GIF_TEXTCOLOR | GIF_BKCOLOR)))
    write.iSubItem = 0;
  SetItem(&write);
  UpdateVScroll();
  update();
  return i;
}

int CReportCtrl::InsertItem(int index, const char* text, int image, int check, int textColor) {
  GridItem gi;
  gi.mask = GIF_TEXT;
  gi.iItem = index;
  gi.iSubItem = 0;
  gi.pszText = const_cast<char*>(text);
  // Negative image, check and textColor mean not given and leave the new cell's defaults.
  if (image >= 0) {
    gi.mask |= GIF_IMAGE;
    gi.iImage = image;
  }
  if (check >= 0) {
    gi.mask |= GIF_CHECK;
    gi.iCheck = check;
  }
  if (textColor >= 0) {
    gi.mask |= GIF_TEXTCOLOR;
    gi.iTextColor = textColor;
  }
  return InsertItem(&gi);
}

int CReportCtrl::InsertItem(const char* text, int image, int check, int textColor) {
  return InsertItem(itemCount_, text, image, check, textColor);
}

int CReportCtrl::DeleteItem(int item) {
  if ((style_ & GS_OWNERDATA) || item < 0 || item >= itemCount_) return 0;
  // Sent before anything is erased, so the parent can still read the item and release what its
  // lParam refers to.
  Notify(RVN_ITEMDELETED, item, 0, 0, items_[static_cast<size_t>(item)].lParam);
  // The row has to be looked up while order_ and the map still match the items. Deleting item 0
  // from order {2, 0, 1} finds row 1, leaves {2, 1}, and renumbering gives {1, 0}.
  const int r = ItemToRow(item);
  items_.erase(items_.begin() + item);
  if (r >= 0) order_.erase(order_.begin() + r);
  for (int& o : order_)
    if (o > item) --o;
  selection_.erase(std::remove(selection_.begin(), selection_.end(), item), selection_.end());
  for (int& s : selection_)
    if (s > item) --s;
  --itemCount_;
  orderChanged_ = true;
  FlushCachedItem(-2);
  // Rows below the deleted one move up, and the focus with them. If the focused row 3 itself is
  // deleted, the focus goes to row 2.
  if (focusRow_ >= r && focusRow_ >= 0) --focusRow_;
  focusRow_ = std::min(focusRow_, itemCount_ - 1);
  // The record that carried the flag may be the one just erased, so the row now focused gets it.
  if (focusRow_ >= 0) items_[static_cast<size_t>(order_[static_cast<size_t>(focusRow_)])].state |= GIS_FOCUSED;
  int last = 0;
  int first = vPos_;
  GetVisibleRows(true, &first, &last);
  if (r <= vPos_ || last >= itemCount_ - 1) {
    int pos = PageStartEndingAt(std::min(last, itemCount_ - 1));
    vPos_ = pos < 0 ? 0 : pos;
  }
  UpdateVScroll();
  update();
  return 1;
}

int CReportCtrl::DeleteAllItems() {
  if (style_ & GS_OWNERDATA) return 0;
  // All notices go out while every item is still stored, so each index the parent receives is
  // valid.
  for (int i = 0; i < static_cast<int>(items_.size()); ++i)
    Notify(RVN_ITEMDELETED, i, 0, 0, items_[static_cast<size_t>(i)].lParam);
  order_.clear();
  items_.clear();
  selection_.clear();
  orderChanged_ = true;
  itemCount_ = 0;
  focusRow_ = -2;
  // The entry row's selection goes with the list, so flag and list agree.
  editRow_.state &= ~(GIS_FOCUSED | GIS_SELECTED);
  FlushCachedItem(-2);
  if (header_) ScrollTo(SB_VERT, 0);
  update();
  return 1;
}

int CReportCtrl::SetItemCount(int count) {
  // Stored items keep their count: only owner data is counted by the parent.
  if (!(style_ & GS_OWNERDATA) || count < 0) return 0;
  itemCount_ = count;
  focusRow_ = std::min(focusRow_, count - 1);
  selection_.erase(std::remove_if(selection_.begin(), selection_.end(), [count](int s) { return s >= count; }),
                   selection_.end());
  // Flushed even if the count is unchanged, so setting the same count again makes the grid ask the
  // parent for fresh data.
  FlushCachedItem(-2);
  ScrollTo(SB_VERT, std::min(count, vPos_));
  update();
  return count;
}

// Builds the inverse of order_: order {2, 0, 1} gives rowOfItem_ {1, 2, 0}. Items that are not in
// order_ get -2.
void CReportCtrl::RebuildRowMap() {
  rowOfItem_.assign(static_cast<size_t>(itemCount_), -2);
  for (size_t r = 0; r < order_.size(); ++r) {
    const int item = order_[r];
    if (item >= 0 && item < itemCount_) rowOfItem_[static_cast<size_t>(item)] = static_cast<int>(r);
  }
  orderChanged_ = false;
}

// Owner data has no display order of its own, so item and row are the same number and no range
// check is made.
int CReportCtrl::ItemToRow(int item) {
  if (item == -1) return -1;
  if (style_ & GS_OWNERDATA) return item;
  if (itemCount_ == 0 || item < 0 || item >= itemCount_) return -2;
  // The map is rebuilt only on demand, so a run of changes to the order costs one rebuild. Code
  // that changes order_ must set orderChanged_, or stale rows are returned here.
  if (orderChanged_) RebuildRowMap();
  return rowOfItem_[static_cast<size_t>(item)];
}

// -1 (entry row) and -2 (no row) pass through unchanged, so callers can hand in focusRow_ as it
// is.
int CReportCtrl::RowToItem(int row) const {
  if ((style_ & GS_OWNERDATA) || row == -1 || row == -2) return row;
  if (row < 0 || row >= static_cast<int>(order_.size())) return -2;
  return order_[static_cast<size_t>(row)];
}

int CReportCtrl::GetRowState(int row) {
  GridItem gi = CellRequest(RowToItem(row), -1, 0);
  return GetItem(&gi) ? static_cast<int>(gi.nState) : 0;
}

// Only the bits in mask change: state 0101 with mask 0011 and new bits 0010 becomes 0110.
// focusRow_ and selection_ are not touched, so the caller keeps them in step.
int CReportCtrl::SetRowState(int row, unsigned state, unsigned mask) {
  const int item = RowToItem(row);
  if (row == -1) {
    editRow_.state = (editRow_.state & ~mask) | (state & mask);
  } else if (!(style_ & GS_OWNERDATA)) {
    if (item < 0 || item >= itemCount_) return 0;
    GridItemRecord& r = items_[static_cast<size_t>(item)];
    r.state = (r.state & ~mask) | (state & mask);
  }
  // For owner data no state is stored for ordinary rows; dropping the cached record makes the next
  // read ask the parent.
  InvalidateCacheItem(item);
  return 1;
}

int CReportCtrl::SetRowOrder(const std::vector<int>& order) {
  if ((style_ & GS_OWNERDATA) || static_cast<int>(order.size()) != itemCount_) return 0;
  // The sizes are equal, so in-range numbers without repeats prove that each item occurs once. {0,
  // 0, 2} fails at the second 0, before order_ has been changed.
  std::vector<char> seen(order.size(), 0);
  for (int o : order)
    if (o < 0 || o >= itemCount_ || seen[static_cast<size_t>(o)]++) return 0;
  // The focus stays with its item, not its row, so the item is noted under the old order and
  // looked up again under the new one.
  const int focusItem = RowToItem(focusRow_);
  order_ = order;
  orderChanged_ = true;
  if (focusItem >= 0) focusRow_ = ItemToRow(focusItem);
  update();
  return 1;
}

int CReportCtrl::MoveRowUp(int row) {
  if ((style_ & GS_OWNERDATA) || row < 1 || row >= itemCount_) return 0;
  std::swap(order_[static_cast<size_t>(row - 1)], order_[static_cast<size_t>(row)]);
  // The focus follows its item, whichever of the two swapped rows it was on.
  if (focusRow_ == row) --focusRow_;
  else if (focusRow_ == row - 1) ++focusRow_;
  orderChanged_ = true;
  update();
  return 1;
}

int CReportCtrl::MoveRowDown(int row) {
  if ((style_ & GS_OWNERDATA) || row < 0 || row > itemCount_ - 2) return 0;
  // Moving row 2 down is the same swap as moving row 3 up.
  return MoveRowUp(row + 1);
}

// Searches in item order, not display order, and includes the entry row (-1). All given criteria
// must match. The start itself is not tested: -1 begins a forward search at item 0, and itemCount_
// begins an upward one at the last item. Returns -2 if nothing matches.
int CReportCtrl::FindItem(const GridFindInfo* info, int subItem, int start) {
  if (style_ & GS_OWNERDATA) return 0;
  if (!info) return -2;
  const int step = (info->flags & GFF_UP) ? -1 : 1;
  const bool wrap = info->flags & GFF_WRAP;
  int candidate = start + step;
  // A start outside the range, such as -2, is never met again when wrapping, so the count of
  // passes ends the loop.
  for (int guard = 0; guard <= itemCount_ + 2; ++guard) {
    if (candidate >= itemCount_) {
      if (!wrap) return -2;
      candidate = -1;
    } else if (candidate < -1) {
      if (!wrap) return -2;
      candidate = itemCount_ - 1;
    }
    // Checked after the wrap. With 3 items and start 1, a wrapping forward search tests 2, -1 and
    // 0, then comes back to 1 and gives up.
    if (candidate == start) return -2;
    char buffer[256] = {};
    GridItem gi;
    gi.mask = GIF_TEXT;
    gi.iItem = candidate;
    gi.iSubItem = subItem;
    gi.pszText = buffer;
    gi.cchTextMax = sizeof buffer;
    if (GetItem(&gi)) {
      bool match = true;
      if (info->flags & GFF_TEXT) {
        // A null psz is treated as "". With GFF_PARTIAL, which compares prefixes, that matches any
        // cell that has text.
        const char* want = info->psz ? info->psz : "";
        match = (gi.mask & GIF_TEXT) &&
                ((info->flags & GFF_PARTIAL) ? std::strncmp(buffer, want, std::strlen(want)) == 0
                                             : std::strcmp(buffer, want) == 0);
      }
      if (match && (info->flags & GFF_IMAGE)) match = gi.iImage >= 0 && gi.iImage == info->iImage;
      if (match && (info->flags & GFF_CHECK)) match = gi.iCheck >= 0 && gi.iCheck == info->iCheck;
      if (match && (info->flags & GFF_PARAM)) match = gi.lParam == info->lParam;
      if (match) return candidate;
    }
    candidate += step;
  }
  return -2;
}

// Text decides if either side has some, and an empty text sorts first. Images are compared only
// when both are empty. strcmp goes by bytes, so "10" comes before "9".
int CReportCtrl::CompareItemInfo(const GridItem* a, const GridItem* b) {
  const char* ta = (a->mask & GIF_TEXT) ? a->pszText : "";
  const char* tb = (b->mask & GIF_TEXT) ? b->pszText : "";
  if (*ta || *tb) return std::strcmp(ta, tb);
  return a->iImage < b->iImage ? -1 : a->iImage > b->iImage ? 1 : 0;
}

// The arguments are item numbers, not rows. A sort handler takes precedence over the compare
// function, and that over the built-in comparison.
int CReportCtrl::CompareItems(int subItem, int item1, int item2) {
  if (sortHandler_) return sortHandler_->CompareItems(subItem, item1, item2);
  if (compare_) return compare_(subItem, item1, item2);
  char b1[256] = {}, b2[256] = {};
  GridItem a, b;
  a.mask = b.mask = GIF_TEXT;
  a.iItem = item1;
  b.iItem = item2;
  a.iSubItem = b.iSubItem = subItem;
  a.pszText = b1;
  b.pszText = b2;
  a.cchTextMax = b.cchTextMax = 256;
  GetItem(&a);
  GetItem(&b);
  return CompareItemInfo(&a, &b);
}

// Sorts rows lo to hi of order_ in place and needs lo <= hi. Equal items may change places. The
// inner loops have no bounds check: they stop because the pivot compares equal to itself, so a
// custom comparison must be consistent.
void CReportCtrl::QuickSort(int subItem, int lo, int hi, bool ascending) {
  // The pivot is kept as an item number, so it stays valid when swaps move it to another row.
  const int pivot = order_[static_cast<size_t>((lo + hi) / 2)];
  int i = lo, j = hi;
  do {
    if (ascending) {
      while (CompareItems(subItem, order_[static_cast<size_t>(i)], pivot) < 0) ++i;
      while (CompareItems(subItem, order_[static_cast<size_t>(j)], pivot) > 0) --j;
    } else {
      while (CompareItems(subItem, order_[static_cast<size_t>(i)], pivot) > 0) ++i;
      while (CompareItems(subItem, order_[static_cast<size_t>(j)], pivot) < 0) --j;
    }
    if (i <= j) {
      // With texts "a", "b", "c" for items 0 to 2 and order {2, 0, 1}, the pivot is item 0. i
      // stops at row 0 and j at row 1, the swap gives {0, 2, 1}, and the second call sorts rows 1
      // and 2 to {0, 1, 2}.
      if (i != j) std::swap(order_[static_cast<size_t>(i)], order_[static_cast<size_t>(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) QuickSort(subItem, lo, j, ascending);
  if (i < hi) QuickSort(subItem, i, hi, ascending);
}

void CReportCtrl::FinishSort(int focusItem) {
  // Has to be set before ItemToRow, which would otherwise answer from the map of the old order.
  // selection_ needs no update because it holds item numbers.
  orderChanged_ = true;
  if (focusItem >= 0) {
    focusRow_ = ItemToRow(focusItem);
    const int lastPageStart = PageStartEndingAt(itemCount_ - 1);
    // Puts the focused row at the top, but no further than the start of the last page: focus row
    // 50 with a last page from 40 scrolls to 40.
    ScrollTo(SB_VERT, std::max(0, std::min(focusRow_, lastPageStart)));
  }
  update();
}

int CReportCtrl::SortItems(int subItem, bool ascending) {
  if (style_ & GS_OWNERDATA) return 0;
  const int column = GetColumnOfSubItem(subItem);
  // The sort column is recorded before the check for an empty grid, so ReSort can apply it once
  // there are items. A subitem without a column sets -1 but is still sorted by.
  header_->SetSortColumn(column >= 0 ? header_->OrderToIndex(column) : -1, ascending);
  if (itemCount_ == 0) return 0;
  const int focusItem = focusRow_ >= 0 ? RowToItem(focusRow_) : -2;
  QuickSort(subItem, 0, itemCount_ - 1, ascending);
  FinishSort(focusItem);
  Notify(RVN_ENDSORT, column, -1, 0, 0);
  return 1;
}

int CReportCtrl::ReSort() {
  bool ascending = false;
  const int index = header_->GetSortColumn(&ascending);
  HeaderItem hi;
  if (index < 0 || !header_->GetItem(index, hi)) return 0;
  // The header item's lParam holds the subitem number that SortItems expects.
  return SortItems(static_cast<int>(hi.lParam), ascending);
}

// Compares every pair of rows, 4950 for 100 items, and lets the first column that differs decide.
// Unlike SortItems, it leaves the header's sort column alone and sends no RVN_ENDSORT.
int CReportCtrl::SortAllColumns(bool ascending) {
  if (style_ & GS_OWNERDATA) return 0;
  const int focusItem = focusRow_ >= 0 ? RowToItem(focusRow_) : -2;
  const int columns = GetActiveSubItemCount();
  for (int j = 0; j < itemCount_; ++j) {
    for (int i = j + 1; i < itemCount_; ++i) {
      int result = 0;
      for (int c = 0; c < columns && result == 0; ++c)
        result = CompareItems(GetSubItemOfColumn(c), order_[static_cast<size_t>(j)], order_[static_cast<size_t>(i)]);
      if ((ascending && result > 0) || (!ascending && result < 0))
        std::swap(order_[static_cast<size_t>(j)], order_[static_cast<size_t>(i)]);
    }
  }
  FinishSort(focusItem);
  return 1;
}

}  // namespace tabulo
