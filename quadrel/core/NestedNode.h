// A node of one of the project's trees of nested objects (administration
// groups, channel folders): its project, its parent node (a plain link; a
// node at the top has none and stands in the project's own list) and the
// list of its child nodes, on which it holds one reference each. Node is
// the COM class over this part, List the class of its child list. The
// members answer the tree's COM methods; each class keeps its own method
// names, events and texts and passes them in.
#pragma once

#include <string>
#include <string_view>

#include "CChildObject.h"
#include "CLink.h"
#include "Children.h"
#include "ModelClass.h"

namespace quadrel {

// The node with that GlobalId (ExternalId) among the nodes of list and
// every node below them, each compared before its children and its next
// sibling; null when none.
template <class Node, class List>
Node* DeepWithGlobalId(const List* list, std::string_view id) {
  return FindNested<Node>(list, [&](const Node& node) { return node.get_GlobalId().get() == id; });
}
template <class Node, class List>
Node* DeepWithExternalId(const List* list, std::string_view id) {
  return FindNested<Node>(list, [&](const Node& node) { return node.get_ExternalId().get() == id; });
}

// A node found by a list's GetDeepWith... member: handed out with a new
// reference, or null with S_OK.
template <class Node, class Itf>
HRESULT HandOutFound(Node* found, Itf** out) {
  if (HRESULT h = NullOut(out); FAILED(h)) return h;
  return found != nullptr ? HandOut(found, out) : S_OK;
}

// What moving a node needs of its tree: the log lines' method, the line
// when the new parent is not in the project, and the project's members for
// its own list (take a node out without releasing it; put one in, false
// when it is there already) and for the lookup of a node anywhere in the
// tree.
template <class Node, class Project>
struct NestedMove {
  const char* method;
  const char* parentMissing;
  bool (Project::*takeTop)(std::string_view id);
  bool (Project::*addTop)(Node* node);
  Node* (Project::*find)(std::string_view id);
};

template <class Node, class List>
class CNestedNode {
 public:
  CRootImpl* project() const { return project_.get(); }
  void set_Project(CRootImpl* project) { project_.set(project); }
  Node* parentNode() const { return dynamic_cast<Node*>(parent_.get()); }
  void setParentNode(Node* parent) { parent_.set(parent); }
  List* children() const { return children_.get(); }
  // 1 at the top of the tree, one more for each node above.
  int level() const {
    return NestingLevel(node(), [](const Node& n) { return n.parentNode(); });
  }

  // The first node below this one (each child before its own children,
  // depth first; this one itself not compared) that match accepts, or with
  // that GlobalId or ExternalId.
  template <class Match>
  Node* findBelow(Match&& match) const {
    return FindNested<Node>(children(), match);
  }
  Node* getDeepWithGlobalId(std::string_view id) const { return DeepWithGlobalId<Node>(children(), id); }
  Node* getDeepWithExternalId(std::string_view id) const { return DeepWithExternalId<Node>(children(), id); }

  // Takes a direct child out without event; its reference goes to the
  // caller. False when no child has that GlobalId.
  bool takeChild(std::string_view id) {
    auto* child = children_ ? dynamic_cast<Node*>(children_->withGlobalId(id)) : nullptr;
    return child != nullptr && children_->remove(child);
  }

 protected:
  HRESULT createChildren() { return children_.Create(); }
  void releaseChildren() {
    if (children_) ReleaseItems<Node>(*children_.get());
    children_.reset();
  }

  // A new child named name, handed out through out and appended, in this
  // node's project and below it; then announce(child) tells (events,
  // marks). method names the line when there is no child list, or when the
  // child would stand deeper than the bound (an error).
  template <class Itf, class Announce>
  HRESULT newChild(const char* method, BSTR name, Itf** out, Announce&& announce) {
    if (HRESULT h = NullOut(out); FAILED(h)) return h;
    if (!children_) return CModelClass<Node>::Unexpected(method);
    if (level() >= kMaxNesting) return CModelClass<Node>::ReportFailure(method, NestingRefusal());
    com::ComObject<Node>* child = nullptr;
    if (HRESULT h = CreateHeld(&child); FAILED(h)) return h;
    child->set_Name(com::BstrToUtf8(name));
    if (HRESULT h = HandOut(static_cast<Node*>(child), out); FAILED(h)) {
      com::detail::DefaultUnknown(child)->Release();
      return h;
    }
    children_->push_back(child);
    child->set_Project(project());
    child->setParentNode(&node());
    announce(static_cast<Node&>(*child));
    return S_OK;
  }

  // The direct child with the GlobalId of given taken out and released
  // after announce(child) has told: E_POINTER for null, E_INVALIDARG when
  // no child has it. A caller that still holds the child no longer reaches
  // this node through it.
  template <class Itf, class Announce>
  HRESULT deleteChild(Itf* given, VARIANT* isDeleted, Announce&& announce) {
    if (given == nullptr) return E_POINTER;
    auto* child = children_ ? dynamic_cast<Node*>(children_->withGlobalId(IdOf(given))) : nullptr;
    if (child == nullptr) return E_INVALIDARG;
    if (HRESULT h = InitOut(isDeleted); FAILED(h)) return h;
    children_->remove(child);
    child->setParentNode(nullptr);
    announce(*child);
    com::detail::DefaultUnknown(child)->Release();
    SetBool(isDeleted, true);
    return S_OK;
  }

  // Moves this node below the node of the project with the GlobalId of
  // given, or to the project's own list when given is null; fire(parent)
  // tells (null at the top). Refused with a line, and false, when the
  // new parent is this node or one below it (it would be its own
  // ancestor) or is not in the project; a node without project stays
  // where it is. A move that would put a node deeper than the bound is an
  // error (line and error information). The one reference that holds the
  // node moves with it.
  template <class Itf, class Project, class Fire>
  HRESULT moveBelow(Itf* given, VARIANT* isSet, const NestedMove<Node, Project>& move, Fire&& fire) {
    if (HRESULT h = InitOut(isSet); FAILED(h)) return h;
    SetBool(isSet, false);
    auto* project = dynamic_cast<Project*>(this->project());
    if (project == nullptr) return S_OK;
    const std::string myId = node().get_GlobalId().get();
    IUnknown* self = com::detail::DefaultUnknown(&node());
    auto detach = [&] {
      Node* old = parentNode();
      if (!(old != nullptr ? old->takeChild(myId) : (project->*move.takeTop)(myId))) self->AddRef();
    };
    if (given == nullptr) {
      if (parentNode() != nullptr) {
        detach();
        if (!(project->*move.addTop)(&node())) self->Release();
      }
      setParentNode(nullptr);
      fire(static_cast<Node*>(nullptr));
      SetBool(isSet, true);
      return S_OK;
    }
    const std::string id = IdOf(given);
    if (id == myId || getDeepWithGlobalId(id) != nullptr) {
      CModelClass<Node>::LogLine(kLevelWarning, move.method, "moving to child not allowed");
      return S_OK;
    }
    Node* parent = (project->*move.find)(id);
    if (parent == nullptr || parent->children() == nullptr) {
      CModelClass<Node>::LogLine(kLevelWarning, move.method, move.parentMissing);
      return S_OK;
    }
    if (parent->level() + 1 + NestedLevels<Node>(children()) > kMaxNesting)
      return CModelClass<Node>::ReportFailure(move.method, NestingRefusal());
    detach();
    parent->children()->push_back(&node());
    setParentNode(parent);
    fire(parent);
    SetBool(isSet, true);
    return S_OK;
  }

  // The parent node, or at the top the project (null without one), with
  // a new reference.
  HRESULT handOutParent(IUnknown** out) const {
    if (HRESULT h = NullOut(out); FAILED(h)) return h;
    if (Node* parent = parentNode()) {
      *out = com::detail::DefaultUnknown(parent);
      (*out)->AddRef();
      return S_OK;
    }
    IZelProject* project = ProjectInterface(this->project());
    if (project == nullptr) return S_OK;
    return project->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
  }

  // Reading a child element: a new child node in this node's project and
  // below it (the element dropped when there is no child list).
  zel::CXmlHandler* readChild(const zel::StartElementEvent& event) {
    // Its children stand one level deeper than this node.
    if (level() >= kMaxNesting) return RefuseNesting(zel::CXmlHandler::getString(event));
    if (!children_) return &zel::gNullHandler;
    zel::CXmlHandler* h = ReadNewChild<Node>(nullptr, event, *children_.get());
    if (auto* child = dynamic_cast<Node*>(h)) {
      child->set_Project(project());
      child->setParentNode(&node());
    }
    return h;
  }

  Owned<List> children_;

 private:
  Node& node() { return static_cast<Node&>(*this); }
  const Node& node() const { return static_cast<const Node&>(*this); }

  CLink<CRootImpl> project_;
  CLink<CRootImpl> parent_;
};

}  // namespace quadrel
