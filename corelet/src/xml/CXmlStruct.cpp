/*
 * Reads an XML file or string into a tree of nodes and answers lookups on it through item handles.
 * The Builder turns the reader's events into nodes; nodes_ owns them all in document order, while
 * the links between them are plain pointers. A handle refers to a node directly, so reading again
 * makes earlier handles invalid. An empty handle yields an empty result or false.
 */
#include "corelet/CXmlStruct.h"

#include <charconv>
#include <sys/stat.h>

#include "CXmlNode.h"
#include "CXmlReader.h"

namespace zel {
namespace {

// Folds ASCII letters only; other characters must agree byte for byte.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The first match wins. The pointer leads into the node's vector, so adding an attribute can
// invalidate it.
std::pair<std::string, std::string>* findAttribute(CXmlNode* node, std::string_view name) {
  for (auto& attribute : node->attributes)
    if (sameName(attribute.first, name)) return &attribute;
  return nullptr;
}

}  // namespace

// Builds the nodes from the reader's events.
class CXmlStruct::Builder : public CXmlReader::Sink {
 public:
  explicit Builder(std::vector<std::unique_ptr<CXmlNode>>& nodes) : nodes_(nodes) {}

  // Appends the element as the last child of the open one. For <a><b/><c/></a>, b becomes a's
  // first child, c becomes b's next sibling and a's last child, and current_ runs through a, b, a,
  // c, a and null.
  bool start(const char* name, const char* const* attributes) override {
    auto node = std::make_unique<CXmlNode>();
    node->name = name;
    for (const char* const* a = attributes; a && a[0] && a[1]; a += 2) node->attributes.emplace_back(a[0], a[1]);
    node->parent = current_;
    if (current_) {
      if (current_->lastChild)
        current_->lastChild->nextSibling = node.get();
      else
        current_->firstChild = node.get();
      current_->lastChild = node.get();
    }
    // The plain pointer has to be taken before the move empties node. When nodes_ grows it moves
    // the owning pointers, not the nodes, so the links stay good.
    current_ = node.get();
    nodes_.push_back(std::move(node));
    return true;
  }
  bool text(const char* text, int length) override {
    // The parser may deliver one run of text in several pieces, hence the append. Text around
    // children is joined: <a>x<b/>y</a> gives a the text "xy".
    if (current_) current_->text.append(text, static_cast<std::size_t>(length));
    return true;
  }
  bool end() override {
    if (!current_) return false;
    current_ = current_->parent;
    return true;
  }

 private:
  std::vector<std::unique_ptr<CXmlNode>>& nodes_;
  CXmlNode* current_ = nullptr;
};

CXmlStruct::CXmlStruct() = default;
CXmlStruct::~CXmlStruct() = default;

// Returns 0 on success, 1 when the path is not a regular file and 2 when parsing fails. The former
// tree is gone in each case.
int CXmlStruct::ReadDataFile(const std::string& path, int) {
  nodes_.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  Builder builder(nodes_);
  if (!CXmlReader::parseFile(path, builder)) {
    // Nodes built before the error are dropped, so a failed read leaves no partial tree.
    nodes_.clear();
    return 2;
  }
  return 0;
}

int CXmlStruct::ReadDataString(std::string_view text, int) {
  nodes_.clear();
  Builder builder(nodes_);
  if (!CXmlReader::parseString(text, builder)) {
    nodes_.clear();
    return 2;
  }
  return 0;
}

// The root's start event comes first, which puts it at the front of nodes_.
CXmlItemHandle CXmlStruct::GetRootItem() const {
  return nodes_.empty() ? CXmlItemHandle() : CXmlItemHandle(nodes_.front().get());
}

CXmlItemHandle CXmlStruct::GetChildItem(CXmlItemHandle item) const {
  return item ? CXmlItemHandle(item.node()->firstChild) : CXmlItemHandle();
}

// Looks at direct children only and returns the first one of that name.
CXmlItemHandle CXmlStruct::GetChildItem(CXmlItemHandle item, std::string_view name) const {
  if (!item) return {};
  for (CXmlNode* child = item.node()->firstChild; child; child = child->nextSibling)
    if (sameName(child->name, name)) return CXmlItemHandle(child);
  return {};
}

CXmlItemHandle CXmlStruct::GetNextSiblingItem(CXmlItemHandle item) const {
  return item ? CXmlItemHandle(item.node()->nextSibling) : CXmlItemHandle();
}

CXmlItemHandle CXmlStruct::GetParentItem(CXmlItemHandle item) const {
  return item ? CXmlItemHandle(item.node()->parent) : CXmlItemHandle();
}

bool CXmlStruct::ItemHasChildren(CXmlItemHandle item) const { return item && item.node()->firstChild; }

std::string CXmlStruct::GetElementName(CXmlItemHandle item) const {
  return item ? item.node()->name : std::string();
}

std::string CXmlStruct::GetElementValue(CXmlItemHandle item) const {
  return item ? item.node()->text : std::string();
}

bool CXmlStruct::IsAttribut(CXmlItemHandle item, std::string_view name) const {
  return item && findAttribute(item.node(), name);
}

// An absent attribute and an empty one look the same here; IsAttribut tells them apart.
std::string CXmlStruct::GetAttributValue(CXmlItemHandle item, std::string_view name) const {
  if (!item) return {};
  const auto* attribute = findAttribute(item.node(), name);
  return attribute ? attribute->second : std::string();
}

// Refuses a name that is already there, even in other case, so that lookups stay unambiguous.
bool CXmlStruct::AddAttribut(CXmlItemHandle item, std::string_view name, std::string_view value) {
  if (!item || name.empty() || findAttribute(item.node(), name)) return false;
  item.node()->attributes.emplace_back(std::string(name), std::string(value));
  return true;
}

bool CXmlStruct::SetAttributValue(CXmlItemHandle item, std::string_view name, int value) {
  // The longest int, -2147483648, takes 11 characters, so the conversion can't run out of room.
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return SetAttributValue(item, name, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// Changes an existing attribute only and answers false if there is none; AddAttribut is the way to
// create one.
bool CXmlStruct::SetAttributValue(CXmlItemHandle item, std::string_view name, std::string_view value) {
  if (!item) return false;
  auto* attribute = findAttribute(item.node(), name);
  if (!attribute) return false;
  attribute->second.assign(value);
  return true;
}

// Searches the whole tree in document order and returns the first match. Element and attribute
// names ignore ASCII case, but the value must be equal exactly: "ID" finds an attribute "id",
// while the value "A1" doesn't find "a1".
CXmlItemHandle CXmlStruct::FindItemByAttribute(std::string_view element, std::string_view attribute,
                                               std::string_view value) const {
  for (const auto& node : nodes_) {
    if (!sameName(node->name, element)) continue;
    const auto* found = findAttribute(node.get(), attribute);
    if (found && found->second == value) return CXmlItemHandle(node.get());
  }
  return {};
}

}  // namespace zel
