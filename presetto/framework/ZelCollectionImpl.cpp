/*
 * Holds the entries of one catalogue part twice, by position in a vector and by stored name in a
 * map, and carries them to and from an XML file. Open empties the collection when asked and lets a
 * tree builder parse the file; the builder calls startElement, which makes an entry for each new
 * item and returns it as the handler of its children. Save goes the other way through
 * streamElement, in position order. Restore and Flush depend on the file name that an earlier Open
 * or Save left, and the backup guard passes the outcome of a read on to the next save.
 */
#include "framework/ZelCollectionImpl.h"

#include <algorithm>
#include <ostream>

#include "com/dispatch.h"
#include "com/oleauto.h"
#include "corelet/CFileUtility.h"
#include "corelet/CMonitor.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlTreeBuilder.h"
#include "corelet/EntryIdentity.h"

namespace presetto {

namespace {
constexpr const char* kPartVersion = "1.0";

// vReset and vDefault: missing (VT_EMPTY, VT_ERROR) counts as true.
bool IsMissingArg(const VARIANT& v) { return v.vt == VT_EMPTY || v.vt == VT_ERROR; }
}  // namespace

CZelCollectionImpl::CZelCollectionImpl(const CollectionTags& tags)
    : tags_(tags), withDefault_(tags.withDefault) {}

// By now the derived part is destroyed, so the RemoveAllOthers reached from here is this class's
// empty one. Entries that a client still holds live on without a collection.
CZelCollectionImpl::~CZelCollectionImpl() { RemoveAll(); }

// ------------------------------------------------------------ lookups
CZelElementImpl* CZelCollectionImpl::ItemAt(long index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(index)];
}

CZelElementImpl* CZelCollectionImpl::Find(const std::string& name) const {
  // The caller's spelling is brought to the stored form first: a"b finds the entry kept as a''b.
  auto it = map_.find(QuoteRule(name));
  return it == map_.end() ? nullptr : it->second;
}

CZelElementImpl* CZelCollectionImpl::FindStored(const std::string& storedName) const {
  auto it = map_.find(storedName);
  return it == map_.end() ? nullptr : it->second;
}

CZelElementImpl* CZelCollectionImpl::FindIdentity(const std::string& identity) const {
  // Identities have no index, so this walks the entries in position order and the first match
  // wins.
  for (CZelElementImpl* entry : items_)
    if (entry->identity_ == identity) return entry;
  return nullptr;
}

long CZelCollectionImpl::FindPosition(const std::string& name) const {
  const CZelElementImpl* entry = Find(name);
  return entry == nullptr ? -1 : entry->position_;
}

// ------------------------------------------------------------ changes
CZelElementImpl* CZelCollectionImpl::CreateItem(const std::string& rawName, bool acceptExisting) {
  std::string name = QuoteRule(rawName);
  if (auto it = map_.find(name); it != map_.end()) return acceptExisting ? it->second : nullptr;
  CZelElementImpl* entry = NewEntry();
  if (entry == nullptr) return nullptr;
  // The entry arrives with a count of 0; this is the collection's own reference, given back in
  // Detach.
  entry->EntryUnknown()->AddRef();
  // Done before the entry joins items_, so that the search for a holder cannot meet the entry
  // itself.
  if (entry->keepsIdentity_)
    entry->identity_ =
        zel::TakeEntryIdentity(std::string(), name, [&](const std::string& id) { return FindIdentity(id) != nullptr; });
  // Must come before collection_ is set: Rename then simply stores the first name instead of
  // asking the name map, which does not hold the entry yet.
  entry->Rename(name);
  entry->collection_ = this;
  // At this point the entry knows its collection but is not yet in the list or the map, and its
  // position is still -1.
  entry->OnCollectionSet();
  entry->position_ = Count();
  try {
    items_.push_back(entry);
  } catch (...) {
    Detach(entry);
    return nullptr;
  }
  try {
    map_.emplace(std::move(name), entry);
  } catch (...) {
    // The list and the map must hold the same entries, so the push is undone before the reference
    // is dropped.
    items_.pop_back();
    Detach(entry);
    return nullptr;
  }
  return entry;
}

bool CZelCollectionImpl::RenameItem(const std::string& oldName, const std::string& newName) {
  if (oldName == newName) return true;
  auto it = map_.find(oldName);
  if (it == map_.end()) return true;
  // Tested before the old key is erased, so a refused rename leaves the map as it was. Both names
  // are stored forms; items_ and the positions are not affected by a rename.
  if (map_.count(newName) != 0) return false;
  CZelElementImpl* entry = it->second;
  map_.erase(it);
  map_.emplace(newName, entry);
  return true;
}

// Expects the caller to have taken the entry out of the list and the map. The back pointer and
// position are cleared first, because Release may destroy the entry.
void CZelCollectionImpl::Detach(CZelElementImpl* entry) {
  entry->collection_ = nullptr;
  entry->position_ = -1;
  entry->EntryUnknown()->Release();
}

bool CZelCollectionImpl::RemoveName(const std::string& storedName) {
  auto it = map_.find(storedName);
  if (it == map_.end()) return false;
  CZelElementImpl* entry = it->second;
  map_.erase(it);
  const auto at = static_cast<std::size_t>(entry->position_);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
  // Closes the gap: after position 1 of 0 to 3 is removed, the entries at 2 and 3 become 1 and 2.
  for (std::size_t i = at; i < items_.size(); ++i) items_[i]->position_ = static_cast<long>(i);
  Detach(entry);
  return true;
}

void CZelCollectionImpl::MoveItem(long from, long to) {
  const auto f = static_cast<std::ptrdiff_t>(from);
  const auto t = static_cast<std::ptrdiff_t>(to);
  // With A B C D, moving 1 to 3 rotates B C D left and gives A C D B; moving 3 to 1 gives A D B C.
  // Equal positions change nothing.
  if (from < to)
    std::rotate(items_.begin() + f, items_.begin() + f + 1, items_.begin() + t + 1);
  else if (to < from)
    std::rotate(items_.begin() + t, items_.begin() + f, items_.begin() + f + 1);
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->position_ = static_cast<long>(i);
}

void CZelCollectionImpl::RemoveAll() {
  std::vector<CZelElementImpl*> items;
  // The entries are taken out before any is released, so code run by a release already sees an
  // empty collection.
  items.swap(items_);
  map_.clear();
  for (CZelElementImpl* entry : items) Detach(entry);
  RemoveAllOthers();
}

// ------------------------------------------------------------ reading and writing
zel::CXmlHandler* CZelCollectionImpl::startElement(const zel::StartElementEvent& event) {
  if (getString(event) != tags_.itemTag) return startOtherElement(event);
  CZelElementImpl* entry = CreateItem(getAttribute("NAME", event), false);
  // The children of a duplicate go to the null handler, so they cannot overwrite the fields of the
  // entry that holds the name.
  if (entry == nullptr) return &zel::gNullHandler;
  // The identity the file gives, unless another entry holds it (then the
  // one made of the name), by the rule every reader of the file follows.
  if (entry->keepsIdentity_)
    entry->identity_ = zel::TakeEntryIdentity(getAttribute("ID", event), entry->name(), [&](const std::string& id) {
      // The entry is already in items_ with the identity CreateItem made of its name, so finding
      // itself does not count as taken.
      const CZelElementImpl* holder = FindIdentity(id);
      return holder != nullptr && holder != entry;
    });
  return entry;
}

bool CZelCollectionImpl::streamElement(std::ostream& out, const std::string& tag, int depth) {
  const std::string tabs(static_cast<std::size_t>(depth), '\t');
  out << tabs << '<' << tag;
  streamTagAttributes(out);
  out << ">\n";
  if (!streamBeforeEntries(out, depth + 1)) return false;
  for (CZelElementImpl* entry : items_) {
    if (!withDefault_ && entry->isDefault()) continue;
    // An entry that cannot be written fails the whole write, so that the
    // file on disk is never replaced by a part of the catalogue.
    if (!entry->streamElement(out, tags_.itemTag, depth + 1)) return false;
  }
  if (!streamAfterEntries(out, depth + 1)) return false;
  out << tabs << "</" << tag << ">\n";
  // A failed stream stays failed, so one test at the end covers the writes above.
  return static_cast<bool>(out);
}

bool CZelCollectionImpl::ReadFile(const std::string& file, const char* operation) {
  zel::CXmlTreeBuilder builder(this, kPartVersion);
  if (builder.ReadDataFile(file, true)) return true;
  // A missing part is usual (the user has none yet); a damaged one is told.
  if (zel::CFileUtility::existFile(file))
    Log(zel::LEVEL_ERROR, std::string("CZelCollectionImpl::") + operation + " - " + builder.ReadErrorText(file));
  return false;
}

// ------------------------------------------------------------ file operations
HRESULT CZelCollectionImpl::Open(const std::string& file, const VARIANT& vReset,
                                 VARIANT* isOpened) {
  if (isOpened == nullptr) return E_POINTER;
  bool reset = true;
  // Converted before anything is changed: a value that cannot become a boolean returns its error
  // with the entries and the remembered file name intact.
  if (!IsMissingArg(vReset)) {
    HRESULT h = VariantToBool(vReset, &reset);
    if (FAILED(h)) return h;
  }
  if (reset) RemoveAll();
  // Remembered even when the read fails, so that a later Flush has a file to write to.
  fileName_ = file;
  const bool read = ReadFile(file, "Open");
  backupGuard_.readFinished(file, read);
  SetFlag(isOpened, read);
  return S_OK;
}

HRESULT CZelCollectionImpl::OpenEx(const std::string& file, const VARIANT& vReset,
                                   const VARIANT& vDefault, VARIANT* isOpened) {
  if (isOpened == nullptr) return E_POINTER;
  // New entries are appended, so those read start at the old count. With 5 held, no reset and 3
  // new ones read, positions 5 to 7 are examined; after a reset it is all from 0.
  long first = Count();
  HRESULT h = Open(file, vReset, isOpened);
  if (FAILED(h)) return h;
  bool reset = true;
  // Open has already converted this value successfully, so the result needs no check.
  if (!IsMissingArg(vReset)) VariantToBool(vReset, &reset);
  if (reset) first = 0;
  bool keepDefaults = true;
  if (!IsMissingArg(vDefault) && FAILED(VariantToBool(vDefault, &keepDefaults)))
    keepDefaults = true;
  if (keepDefaults) return h;
  // Drop the shipped entries among those just read. The flag keeps the
  // outcome of the read alone.
  std::vector<std::string> drop;
  // Names are copied first and removed afterwards, because each removal shifts the positions this
  // loop runs over.
  for (long i = first; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)]->isDefault())
      drop.push_back(items_[static_cast<std::size_t>(i)]->name());
  for (const std::string& name : drop) RemoveName(name);
  return h;
}

HRESULT CZelCollectionImpl::Save(const std::string& file, const std::string& rootTag,
                                 VARIANT* isSaved) {
  if (isSaved == nullptr) return E_POINTER;
  fileName_ = file;
  // A file whose read failed holds entries this collection never took:
  // it is kept as a backup before it is replaced.
  std::string backup;
  const bool mayReplace = backupGuard_.beforeSave(file, backup);
  if (!backup.empty()) Log(zel::LEVEL_ERROR, "CZelCollectionImpl::Save - " + backup);
  zel::CXmlTreeBuilder builder(this, kPartVersion);
  // The tests run from left to right: a refusal by the guard or an empty file name gives FALSE
  // without calling the writer.
  SetFlag(isSaved, mayReplace && !file.empty() && builder.WriteDataFile(file, rootTag, true, true));
  return S_OK;
}

HRESULT CZelCollectionImpl::SaveEx(const std::string& file, const std::string& rootTag,
                                   const VARIANT& vDefault, VARIANT* isSaved) {
  if (isSaved == nullptr) return E_POINTER;
  withDefault_ = true;
  bool value = true;
  // A missing or unconvertible vDefault leaves the flag true, so the default entries are written.
  if (!IsMissingArg(vDefault) && SUCCEEDED(VariantToBool(vDefault, &value))) withDefault_ = value;
  HRESULT h = Save(file, rootTag, isSaved);
  // Set whatever the outcome, and not to the value before the call. Where it is false, a later
  // Save or Flush omits the default entries unless setWithDefault raises the flag again.
  withDefault_ = tags_.afterSaveEx;
  return h;
}

HRESULT CZelCollectionImpl::Restore(VARIANT* isRestored, const char* logClass) {
  if (isRestored == nullptr) return E_POINTER;
  if (fileName_.empty()) {
    Log(zel::LEVEL_WARNING, std::string(logClass) + "::Restore - no filename set");
    SetFlag(isRestored, false);
    return S_OK;
  }
  VARIANT reset;
  // The reset makes Restore discard unsaved changes instead of adding the file's entries to them.
  SetFlag(&reset, true);
  const std::string file = fileName_;
  return Open(file, reset, isRestored);
}

HRESULT CZelCollectionImpl::Flush(const std::string& rootTag, VARIANT* isFlushed,
                                  const char* logClass) {
  if (isFlushed == nullptr) return E_POINTER;
  if (fileName_.empty()) {
    Log(zel::LEVEL_WARNING, std::string(logClass) + "::Flush - no filename set");
    SetFlag(isFlushed, false);
    return S_OK;
  }
  const std::string file = fileName_;
  return Save(file, rootTag, isFlushed);
}

HRESULT CZelCollectionImpl::Import(const std::string& file, VARIANT* isImported) {
  if (isImported == nullptr) return E_POINTER;
  // Adds to the entries already held and leaves the remembered file name and the backup guard
  // alone, so a later Flush still goes to the file opened or saved before.
  SetFlag(isImported, ReadFile(file, "Import"));
  return S_OK;
}

}  // namespace presetto
