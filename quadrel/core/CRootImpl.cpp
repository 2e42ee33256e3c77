/*
 * Gives model objects their identity, root values and links to dependants, and writes the tags
 * they share. An object gets a fresh GlobalId when built, unless a CIdFromElement announced that
 * the id will come from XML; readIdAttribute must then follow. Dependants and the objects in a
 * CReadIndex are held as plain pointers: track registers each one, and forget removes it when it
 * ends.
 */
#include "CRootImpl.h"

#include <algorithm>
#include <utility>

#include "ModelClass.h"
#include "corelet/CXmlText.h"

namespace quadrel {

zel::CUniqueId& IdGenerator() {
  // One generator for the whole process, built on first use.
  static zel::CUniqueId generator(1.0);
  return generator;
}

namespace {
// Static TLS (initial-exec): the flag never lives in a block the dynamic
// loader allocates per thread, so nothing of it is left behind for a leak
// check to walk once the server is unloaded.
__attribute__((tls_model("initial-exec"))) thread_local bool t_idFromElement = false;
}  // namespace

// Tells the next CRootImpl built on this thread to start with an empty id.
CIdFromElement::CIdFromElement() { t_idFromElement = true; }
// Clears the flag even if no object was built, so a later unrelated one still gets its id.
CIdFromElement::~CIdFromElement() { t_idFromElement = false; }
// Reads and clears in one step, so only the first object takes the empty id; objects built inside
// it get generated ones.
bool CIdFromElement::take() { return std::exchange(t_idFromElement, false); }

namespace {
bool Indent(std::string& line, int depth) {
  if (depth > 0) line.append(static_cast<std::size_t>(depth), '\t');
  return true;
}
// Each tag is put together as one line and written at once; the result reflects the stream's state
// after it.
bool Put(std::ostream& out, const std::string& line) {
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  return static_cast<bool>(out);
}
}  // namespace

bool WriteStartTag(std::ostream& out, const std::string& tag, int depth, std::string_view id) {
  std::string line;
  Indent(line, depth);
  line.append("<").append(tag).append(" ID=\"");
  // The id goes into an attribute, so it must be escaped; the tag name is written as given.
  zel::CXmlText::appendEscaped(line, id, true);
  line.append("\">\n");
  return Put(out, line);
}

bool WriteStartTag(std::ostream& out, const std::string& tag, int depth, std::string_view id, std::string_view type) {
  std::string line;
  Indent(line, depth);
  line.append("<").append(tag).append(" ID=\"");
  zel::CXmlText::appendEscaped(line, id, true);
  line.append("\" TYPE=\"");
  zel::CXmlText::appendEscaped(line, type, true);
  line.append("\">\n");
  return Put(out, line);
}

bool WriteEndTag(std::ostream& out, const std::string& tag, int depth) {
  std::string line;
  Indent(line, depth);
  line.append("</").append(tag).append(">\n");
  return Put(out, line);
}

// Writes a link to an object by its id, the counterpart of referenceOf.
bool WriteReference(std::ostream& out, const std::string& tag, int depth, std::string_view targetId) {
  std::string line;
  Indent(line, depth);
  line.append("<").append(tag).append(" REFERENCE=\"");
  zel::CXmlText::appendEscaped(line, targetId, true);
  line.append("\"></").append(tag).append(">\n");
  return Put(out, line);
}

// ------------------------------------------------------------ CRootImpl
CRootImpl::CRootImpl() : globalId_(CIdFromElement::take() ? std::string() : IdGenerator().CreateId()) {}

// A copy is a new object: it gets its own GlobalId but keeps the external id, name and
// description. Dependants stay with the original.
CRootImpl::CRootImpl(const CRootImpl& other)
    : zel::CXmlHandler(other),
      CTrackedObject(other),
      CPointerHolder(),
      globalId_(IdGenerator().CreateId()),
      externalId_(other.externalId_),
      copyOf_(other.copyOf_),
      name_(other.name_),
      description_(other.description_) {}

CRootImpl::~CRootImpl() {
  // Tracking ends before the list goes, so no dependant reports its end to a dead object.
  for (CRootImpl* d : dependents_) untrack(d);
  dependents_.clear();
}

zel::CXmlHandler* CRootImpl::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "NAME"sv) return &name_;
  if (tag == "EXTERNALID"sv) return &externalId_;
  if (tag == "DESCRIPTION"sv) return &description_;
  if (tag == "ADDITIONALATTRIBUTE"sv && additionalAttributes_ != nullptr) {
    zel::CXmlHandler* h = additionalAttributes_->readAdditionalAttribute(event);
    return h ? h : zel::gSwallowTagSet;
  }
  // An unknown tag is skipped with all it contains.
  return zel::gSwallowTagSet;
}

bool CRootImpl::streamElement(std::ostream& out, const std::string&, int depth) {
  return name_.streamElement(out, "NAME", depth + 1) &&
         externalId_.streamElement(out, "EXTERNALID", depth + 1) &&
         description_.streamElement(out, "DESCRIPTION", depth + 1);
}

bool CRootImpl::endElement() { return true; }

void CRootImpl::data(const zel::DataEvent&) {}

void CRootImpl::notifyDependents() {
  // By index: a dependant that ends meanwhile leaves the list.
  for (std::size_t i = 0; i < dependents_.size(); ++i) {
    // An exception from one dependant must not keep the others from being told.
    try {
      dependents_[i]->notifyDependents();
    } catch (...) {
    }
  }
}

void CRootImpl::copyNameAndDescription(const CRootImpl& other) {
  name_ = other.name_.get();
  description_ = other.description_.get();
}

bool CRootImpl::changeName(std::string_view name) { return AssignIfChanged(name_, name); }

bool CRootImpl::changeDescription(std::string_view text) { return AssignIfChanged(description_, text); }

void CRootImpl::addDependent(CRootImpl* object) {
  if (object == nullptr) return;
  // An object added twice is listed, and notified, twice; removeDependent takes out each entry.
  dependents_.push_back(object);
  track(object);
}

bool CRootImpl::removeDependent(CRootImpl* object) {
  bool found = false;
  for (auto it = dependents_.begin(); it != dependents_.end();) {
    if (*it == object) {
      untrack(object);
      it = dependents_.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  return found;
}

void CRootImpl::forget(CTrackedObject* obj) {
  // Only addresses are compared, because the object is already ending and must not be called.
  dependents_.erase(std::remove_if(dependents_.begin(), dependents_.end(),
                                   [obj](CRootImpl* d) { return static_cast<CTrackedObject*>(d) == obj; }),
                    dependents_.end());
}

void CRootImpl::readIdAttribute(const zel::StartElementEvent& event) {
  // A given id wins. Without one, an id already there stays, and only an empty one is replaced by
  // a new id.
  std::string id = getAttribute("ID", event);
  if (!id.empty())
    globalId_ = std::move(id);
  else if (globalId_.get().empty())
    globalId_ = IdGenerator().CreateId();
}

std::string CRootImpl::referenceOf(const zel::StartElementEvent& event) {
  return getAttribute("REFERENCE", event);
}

bool CRootImpl::streamObjectElement(std::ostream& out, const std::string& tag, int depth) {
  // The qualified call writes just the root values, even when a derived class overrides
  // streamElement.
  return WriteStartTag(out, tag, depth, globalId_.get()) && CRootImpl::streamElement(out, tag, depth) &&
         WriteEndTag(out, tag, depth);
}

// ------------------------------------------------------------ CReadIndex
CReadIndex::~CReadIndex() { clear(); }

void CReadIndex::add(CRootImpl* object) {
  if (object == nullptr) return;
  const std::string& id = object->get_GlobalId().get();
  // An object without id cannot be looked up. The key is a copy, so a later change of id is not
  // followed.
  if (id.empty()) return;
  auto [it, inserted] = byId_.try_emplace(id, object);
  // The last object added under an id wins; the same one added again changes nothing and is not
  // tracked twice.
  if (!inserted) {
    if (it->second == object) return;
    untrack(it->second);
    it->second = object;
  }
  track(object);
}

void CReadIndex::clear() {
  for (auto& [id, object] : byId_) untrack(object);
  byId_.clear();
}

CRootImpl* CReadIndex::find(std::string_view id) const {
  if (id.empty()) return nullptr;
  auto it = byId_.find(std::string(id));
  return it == byId_.end() ? nullptr : it->second;
}

void CReadIndex::forget(CTrackedObject* obj) {
  // Searches by pointer and not by id, so the ending object is not asked for anything.
  for (auto it = byId_.begin(); it != byId_.end();) {
    if (static_cast<CTrackedObject*>(it->second) == obj)
      it = byId_.erase(it);
    else
      ++it;
  }
}

}  // namespace quadrel
