#include "hmqt/EntryValueMerge.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace hmqt {

namespace {

// An entry's element as the merge sees it: its tag, attributes, the text
// of an element without children, and the children in file order.
struct Node {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attributes;  // in file order
  std::string text;                                             // trimmed
  std::vector<Node> children;
  std::string canonical;  // as FileEntry::canonical
};

std::string Escaped(const std::string& text, bool attribute) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += attribute ? ">" : "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      default: out += c;
    }
  }
  return out;
}

// The canonical form (as the file's reader makes it): the tag with the
// attributes in name order, the text with '&' and '<' escaped, the
// children's forms.
void Canonicalize(Node& node) {
  std::string out = '<' + node.tag;
  std::vector<std::pair<std::string, std::string>> sorted = node.attributes;
  std::sort(sorted.begin(), sorted.end());
  for (const auto& [name, value] : sorted) out += ' ' + name + "=\"" + value + '"';
  out += '>';
  if (node.children.empty()) {
    std::string text;
    for (const char c : node.text) text += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
    out += text;
  }
  for (Node& child : node.children) {
    Canonicalize(child);
    out += child.canonical;
  }
  out += "</" + node.tag + '>';
  node.canonical = std::move(out);
}

// Reads the element the reader stands on (after its start tag).
void ReadNode(QXmlStreamReader& xml, Node& node) {
  node.tag = xml.name().toString().toStdString();
  for (const QXmlStreamAttribute& a : xml.attributes())
    node.attributes.emplace_back(a.qualifiedName().toString().toStdString(), a.value().toString().toStdString());
  QString text;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement:
        node.children.emplace_back();
        ReadNode(xml, node.children.back());
        break;
      case QXmlStreamReader::Characters:
        text += xml.text();
        break;
      case QXmlStreamReader::EndElement:
        node.text = text.trimmed().toStdString();
        return;
      default:
        break;
    }
  }
}

bool Parse(const QString& raw, Node& node) {
  QXmlStreamReader xml(raw);
  while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
  }
  if (xml.tokenType() != QXmlStreamReader::StartElement) return false;
  ReadNode(xml, node);
  if (xml.hasError()) return false;
  Canonicalize(node);
  return true;
}

// The element's text as the files lay it out: one element a line, indented
// by tabs below the entry.
void Write(const Node& node, int depth, std::string& out) {
  out += '<' + node.tag;
  for (const auto& [name, value] : node.attributes) out += ' ' + name + "=\"" + Escaped(value, true) + '"';
  out += '>';
  if (node.children.empty()) {
    out += Escaped(node.text, false);
  } else {
    for (const Node& child : node.children) {
      out += '\n' + std::string(static_cast<std::size_t>(depth + 1), '\t');
      Write(child, depth + 1, out);
    }
    out += '\n' + std::string(static_cast<std::size_t>(depth), '\t');
  }
  out += "</" + node.tag + '>';
}

std::string Attribute(const Node& node, const std::string& name) {
  for (const auto& [n, v] : node.attributes)
    if (n == name) return v;
  return {};
}

bool IsNumber(const std::string& value) {
  bool digit = false;
  for (const char c : value) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
      return false;
  }
  return digit;
}

class Merger {
 public:
  explicit Merger(const EntryFileKind& kind) : kind_(kind) {}

  // A child's identity among its siblings: its tag and key (NAME, ID),
  // else its tag and place among the children of that tag.
  std::vector<std::string> ChildKeys(const Node& node) const {
    std::vector<std::string> keys;
    std::map<std::string, int> seen;
    for (const Node& child : node.children) {
      std::string key;
      for (const std::string& attribute : {kind_.keyAttribute, std::string("NAME"), std::string("ID")})
        if (key.empty() && !attribute.empty()) key = Attribute(child, attribute);
      keys.push_back(child.tag + (key.empty() ? "#" + std::to_string(seen[child.tag]++) : "=" + key));
    }
    return keys;
  }

  static const Node* Find(const Node* node, const std::vector<std::string>& keys, const std::string& key) {
    if (!node) return nullptr;
    const auto at = std::find(keys.begin(), keys.end(), key);
    return at == keys.end() ? nullptr : &node->children[static_cast<std::size_t>(at - keys.begin())];
  }

  bool IsWhole(const Node& node) const { return kind_.whole.count(node.tag) > 0; }

  // An attribute's value by name (none: the element has no such attribute).
  static std::optional<std::string> AttributeOf(const Node* node, const std::string& name) {
    if (!node) return std::nullopt;
    for (const auto& [n, v] : node->attributes)
      if (n == name) return v;
    return std::nullopt;
  }

  // The caption of an attribute below a value's caption so far.
  std::string AttributeCaption(const std::string& above, const std::string& name) const {
    const auto at = kind_.captions.find("@" + name);
    const std::string step = at == kind_.captions.end() ? name : at->second;
    if (step.empty()) return above;
    return above.empty() ? step : above + " / " + step;
  }

  static std::string ShownAttribute(const std::optional<std::string>& value) {
    return !value || value->empty() ? std::string("(leer)") : "\"" + *value + "\"";
  }

  // The attribute names of m, then those only t has.
  static std::vector<std::string> AttributeNames(const Node& m, const Node& t) {
    std::vector<std::string> names;
    for (const Node* node : {&m, &t})
      for (const auto& [name, value] : node->attributes)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return names;
  }

  // Merges the attributes of m (here) and t (there) against b, each as a
  // value of its own, into mine and theirs.
  void MergeAttributes(const Node* b, const Node& m, const Node& t, const std::string& caption, Node& mine,
                       Node& theirs, std::vector<ValueConflict>& conflicts) const {
    for (const std::string& name : AttributeNames(m, t)) {
      const std::optional<std::string> bv = AttributeOf(b, name), mv = AttributeOf(&m, name),
                                       tv = AttributeOf(&t, name);
      const auto put = [&name](Node& node, const std::optional<std::string>& value) {
        if (value) node.attributes.emplace_back(name, *value);
      };
      if (mv == tv || (b && bv == tv)) {
        put(mine, mv);
        put(theirs, mv);
      } else if (b && bv == mv) {
        put(mine, tv);
        put(theirs, tv);
      } else {
        put(mine, mv);
        put(theirs, tv);
        conflicts.push_back({AttributeCaption(caption, name), ShownAttribute(mv), ShownAttribute(tv)});
      }
    }
  }

  // The caption of a child below a value's caption so far.
  std::string Caption(const std::string& above, const Node& node) const {
    std::optional<std::string> item;
    if (kind_.itemCaption && !node.children.empty()) {
      std::map<std::string, std::string> texts;
      for (const Node& child : node.children) texts[child.tag] = child.text;
      item = kind_.itemCaption(node.tag, texts);
    }
    std::string step = item.value_or(std::string());
    if (!item) {
      const auto at = kind_.captions.find(node.tag);
      if (at != kind_.captions.end()) {
        step = at->second;
        // One of several of that tag, by its name ("Bereich \"Ständer\"").
        const std::string name = Attribute(node, "NAME");
        if (!step.empty() && !name.empty()) step += " \"" + name + "\"";
      } else {
        const std::string name = Attribute(node, "NAME");
        step = name.empty() ? node.tag : node.tag + " \"" + name + "\"";
      }
    }
    if (step.empty()) return above;
    return above.empty() ? step : above + " / " + step;
  }

  // A value as the dialogs show it: a figure with its unit, a text in
  // quotes, a stored flag by its meaning.
  std::string Shown(const Node& node) const {
    if (const auto whole = kind_.whole.find(node.tag); whole != kind_.whole.end()) {
      std::string text;
      Write(node, 0, text);
      return whole->second(QString::fromStdString(text));
    }
    if (!node.children.empty()) return "geändert";
    if (const auto shown = kind_.shown.find(node.tag); shown != kind_.shown.end()) {
      const auto at = shown->second.find(node.text);
      if (at != shown->second.end()) return at->second;
    }
    if (node.text.empty()) return "(leer)";
    if (!IsNumber(node.text)) return "\"" + node.text + "\"";
    const auto unit = kind_.units.find(node.tag);
    return unit == kind_.units.end() || unit->second.empty() ? node.text : node.text + " " + unit->second;
  }

  // Whether both programs still hold b's children, in b's order (by their
  // keys): then a whole list is merged child by child, each child's values
  // one by one.
  bool SameChildren(const Node* b, const Node& m, const Node& t) const {
    if (!b) return false;
    const std::vector<std::string> keys = ChildKeys(*b);
    return ChildKeys(m) == keys && ChildKeys(t) == keys;
  }

  bool IsValue(const Node* b, const Node& m, const Node& t) const {
    return (IsWhole(m) && !SameChildren(b, m, t)) ||
           (m.children.empty() && t.children.empty() && (!b || b->children.empty()));
  }

  // The values of node that differ from before (none: every value), by
  // caption and shown text.
  void Changes(const Node* before, const Node& node, const std::string& caption,
               std::vector<std::pair<std::string, std::string>>& out) const {
    if (before && before->canonical == node.canonical) return;
    if (IsWhole(node) || node.children.empty()) {
      out.emplace_back(caption.empty() ? node.tag : caption, Shown(node));
      return;
    }
    // An attribute changed (a structure's new name).
    if (before)
      for (const std::string& name : AttributeNames(node, *before))
        if (AttributeOf(before, name) != AttributeOf(&node, name))
          out.emplace_back(AttributeCaption(caption, name), ShownAttribute(AttributeOf(&node, name)));
    const std::vector<std::string> keys = ChildKeys(node);
    const std::vector<std::string> beforeKeys = before ? ChildKeys(*before) : std::vector<std::string>{};
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      const Node& child = node.children[i];
      const Node* old = Find(before, beforeKeys, keys[i]);
      // Against no entry an empty value tells nothing.
      if (!before && child.children.empty() && child.text.empty()) continue;
      Changes(old, child, Caption(caption, child), out);
    }
  }

  // Merges the element m (here) and t (there) against b (none: both made
  // it): mine and theirs get the result with this program's or the
  // other's values where the two are at odds.
  void Merge(const Node* b, const Node& m, const Node& t, const std::string& caption, Node& mine, Node& theirs,
             std::vector<ValueConflict>& conflicts) const {
    if (m.canonical == t.canonical || (b && b->canonical == t.canonical)) {
      mine = theirs = m;
      return;
    }
    if (b && b->canonical == m.canonical) {
      mine = theirs = t;
      return;
    }
    if (IsValue(b, m, t)) {
      mine = m;
      theirs = t;
      conflicts.push_back({caption.empty() ? m.tag : caption, Shown(m), Shown(t)});
      return;
    }
    mine = Node{m.tag, {}, m.text, {}, {}};
    theirs = mine;
    MergeAttributes(b, m, t, caption, mine, theirs, conflicts);
    const std::vector<std::string> mKeys = ChildKeys(m), tKeys = ChildKeys(t);
    const std::vector<std::string> bKeys = b ? ChildKeys(*b) : std::vector<std::string>{};
    std::vector<std::string> order = mKeys;
    for (const std::string& key : tKeys)
      if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
    for (const std::string& key : order) {
      const Node *bc = Find(b, bKeys, key), *mc = Find(&m, mKeys, key), *tc = Find(&t, tKeys, key);
      if (mc && tc) {
        Node one, other;
        Merge(bc, *mc, *tc, Caption(caption, *mc), one, other, conflicts);
        mine.children.push_back(std::move(one));
        theirs.children.push_back(std::move(other));
        continue;
      }
      const Node* kept = mc ? mc : tc;
      if (!bc) {  // made by one program only
        mine.children.push_back(*kept);
        theirs.children.push_back(*kept);
        continue;
      }
      if (kept->canonical == bc->canonical) continue;  // deleted by the one, untouched by the other
      // Deleted by the one, changed by the other.
      std::vector<std::pair<std::string, std::string>> changed;
      Changes(bc, *kept, Caption(caption, *kept), changed);
      for (const auto& [what, value] : changed)
        conflicts.push_back({what, mc ? value : "gelöscht", mc ? "gelöscht" : value});
      (mc ? mine : theirs).children.push_back(*kept);
    }
    Canonicalize(mine);
    Canonicalize(theirs);
  }

 private:
  const EntryFileKind& kind_;
};

FileEntry EntryOf(const Node& node, const FileEntry& m, const FileEntry& t) {
  if (node.canonical == m.canonical) return m;
  if (node.canonical == t.canonical) return t;
  std::string text;
  Write(node, 1, text);
  return {node.canonical, QString::fromStdString(text)};
}

const FileEntry* Lookup(const FileEntries& entries, const std::string& key) {
  const auto at = entries.find(key);
  return at == entries.end() ? nullptr : &at->second;
}

}  // namespace

bool SameEntry(const FileEntry* a, const FileEntry* b) {
  return a == b || (a && b && a->canonical == b->canonical);
}

EntryMergeResult MergeEntriesByValue(const EntryFileKind& kind, const FileEntries& base, const FileEntries& mine,
                                     const FileEntries& theirs) {
  EntryMergeResult result;
  std::set<std::string> keys;
  for (const FileEntries* entries : std::array<const FileEntries*, 3>{&base, &mine, &theirs})
    for (const auto& entry : *entries) keys.insert(entry.first);
  const Merger merger(kind);
  for (const std::string& key : keys) {
    const FileEntry *b = Lookup(base, key), *m = Lookup(mine, key), *t = Lookup(theirs, key);
    // Alike, changed here only, or changed there only.
    if (SameEntry(m, t) || SameEntry(t, b)) {
      if (m) result.merged.emplace(key, *m);
      continue;
    }
    if (SameEntry(m, b)) {
      if (t) result.merged.emplace(key, *t);
      continue;
    }
    EntryConflict conflict;
    conflict.key = key;
    if (b) conflict.base = *b;
    if (m) conflict.asHere = *m;
    if (t) conflict.asThere = *t;
    Node bn, mn, tn;
    const bool hasBase = b && Parse(b->raw, bn);
    if (m && t) {
      conflict.kind = b ? EntryConflict::Kind::BothChanged : EntryConflict::Kind::BothAdded;
      if (Parse(m->raw, mn) && Parse(t->raw, tn) && (hasBase || !b)) {
        Node one, other;
        merger.Merge(hasBase ? &bn : nullptr, mn, tn, std::string(), one, other, conflict.values);
        if (conflict.values.empty()) {
          result.merged.emplace(key, EntryOf(one, *m, *t));
          continue;
        }
        conflict.keepMine = EntryOf(one, *m, *t);
        conflict.keepTheirs = EntryOf(other, *m, *t);
      } else {
        conflict.keepMine = *m;
        conflict.keepTheirs = *t;
      }
    } else {
      conflict.kind = m ? EntryConflict::Kind::DeletedThere : EntryConflict::Kind::DeletedHere;
      const FileEntry* kept = m ? m : t;
      Node kn;
      std::vector<std::pair<std::string, std::string>> changed;
      if (Parse(kept->raw, kn)) merger.Changes(hasBase ? &bn : nullptr, kn, std::string(), changed);
      for (const auto& [what, value] : changed)
        conflict.values.push_back({what, m ? value : "gelöscht", m ? "gelöscht" : value});
      if (m) conflict.keepMine = *m;
      if (t) conflict.keepTheirs = *t;
    }
    if (conflict.keepMine) result.merged.emplace(key, *conflict.keepMine);
    result.conflicts.push_back(std::move(conflict));
  }
  return result;
}

FileEntries DecideConflicts(const EntryMergeResult& merged, const std::vector<bool>& keepMine) {
  FileEntries result = merged.merged;
  for (std::size_t i = 0; i < merged.conflicts.size(); ++i) {
    const EntryConflict& conflict = merged.conflicts[i];
    const std::optional<FileEntry>& chosen =
        i < keepMine.size() && !keepMine[i] ? conflict.keepTheirs : conflict.keepMine;
    if (chosen)
      result[conflict.key] = *chosen;
    else
      result.erase(conflict.key);
  }
  return result;
}

}  // namespace hmqt
