// CRootImpl: identity, the element layout and the reading rules, the
// dependants.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CRootImpl.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using quadrel::CReadIndex;
using quadrel::CRootImpl;

// An object with child objects and a link, written and read the way every
// model class does.
class Folder : public CRootImpl {
 public:
  // The index is borrowed and may be null. Each child gets the same pointer, so one index serves
  // the whole tree; without it children are still read, but links stay null.
  explicit Folder(CReadIndex* index = nullptr) : index_(index) {}

  // Returns the handler that receives the content of the element: the new child for a FOLDER, so
  // nesting works to any depth, the swallowing handler for a link, and the base class's choice for
  // the rest.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    const std::string& tag = getString(event);
    if (tag == "FOLDER") {
      // Held by pointer so that a child keeps its address when the vector grows; the index, the
      // links and the owner pointers of grandchildren refer to that address.
      children.push_back(std::make_unique<Folder>(index_));
      Folder* child = children.back().get();
      child->set_Owner(this);
      // Comes before the add, so that the child enters the index with the id from the file and not
      // the one made at construction.
      child->readIdAttribute(event);
      if (index_) index_->add(child);
      return child;
    }
    if (tag == "FAVOURITE") {
      // The link is resolved as soon as it is read and not tried again later, so its target must
      // already be in the index, which means it must stand earlier in the text.
      favourite = index_ ? index_->find(referenceOf(event)) : nullptr;
      return zel::gSwallowTagSet;
    }
    return CRootImpl::startElement(event);
  }

  // The base class writes only the values, so the tags around them are written here. Each failure
  // returns at once, which can leave a partly written element in the stream.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    // Checked before anything is written, so a failing object leaves no trace of its own in the
    // output.
    if (failWrite) return false;
    if (!quadrel::WriteStartTag(out, tag, depth, get_GlobalId().get())) return false;
    if (!CRootImpl::streamElement(out, tag, depth)) return false;
    // Children go out before the link, so that a link to one of them finds its target when the
    // text is read back.
    for (auto& child : children)
      if (!child->streamElement(out, "FOLDER", depth + 1)) return false;
    if (favourite && !quadrel::WriteReference(out, "FAVOURITE", depth + 1, favourite->get_GlobalId().get()))
      return false;
    return quadrel::WriteEndTag(out, tag, depth);
  }

  std::vector<std::unique_ptr<Folder>> children;
  // Not owned. Null means no link, and then no FAVOURITE element is written.
  CRootImpl* favourite = nullptr;
  bool failWrite = false;

 private:
  CReadIndex* index_;
};

// Adds the declaration and the PROJECT element, so callers pass only the content inside it.
// Returns whether the builder could read the text.
bool Read(Folder& root, const std::string& body) {
  zel::CXmlTreeBuilder builder(&root, "1.0");
  return builder.ReadDataString("<?xml version='1.0' encoding='UTF-8'?>\n<PROJECT>" + body + "</PROJECT>");
}

TEST(QuadrelRootXml, NewObjectsHaveTheirOwnIds) {
  CRootImpl a, b;
  EXPECT_FALSE(a.get_GlobalId().get().empty());
  EXPECT_NE(a.get_GlobalId(), b.get_GlobalId());
  // A copy must get a new id, or two objects would answer to the same one.
  CRootImpl copy(a);
  EXPECT_NE(copy.get_GlobalId(), a.get_GlobalId());
}

TEST(QuadrelRootXml, EmptyValuesStillWriteTheirElements) {
  CRootImpl root;
  std::ostringstream out;
  // Unlike streamElement of the base class, this call writes the surrounding tag too. Depth 1
  // gives one tab before ROOT and two before its values.
  ASSERT_TRUE(root.streamObjectElement(out, "ROOT", 1));
  EXPECT_EQ(out.str(), "\t<ROOT ID=\"" + root.get_GlobalId().get() +
                           "\">\n"
                           "\t\t<NAME></NAME>\n"
                           "\t\t<EXTERNALID></EXTERNALID>\n"
                           "\t\t<DESCRIPTION></DESCRIPTION>\n"
                           "\t</ROOT>\n");
}

TEST(QuadrelRootXml, LayoutWithChildrenLinksAndEscapedTexts) {
  Folder root;
  root.set_Name("Haus <A> & \"B\"");
  root.set_ExternalId("ext-1");
  root.children.push_back(std::make_unique<Folder>());
  Folder& child = *root.children.back();
  // Quotes and angle brackets in the id check the escaping inside attributes, both in ID and in
  // REFERENCE.
  child.set_GlobalId("{id \"with\" <quotes>}");
  child.set_Description("Zeile 1\nZeile 2");
  root.favourite = &child;

  std::ostringstream out;
  ASSERT_TRUE(root.streamElement(out, "PROJECT", 0));
  EXPECT_EQ(out.str(),
            "<PROJECT ID=\"" + root.get_GlobalId().get() +
                "\">\n"
                "\t<NAME>Haus &lt;A&gt; &amp; &quot;B&quot;</NAME>\n"
                "\t<EXTERNALID>ext-1</EXTERNALID>\n"
                "\t<DESCRIPTION></DESCRIPTION>\n"
                "\t<FOLDER ID=\"{id &quot;with&quot; &lt;quotes&gt;}\">\n"
                "\t\t<NAME></NAME>\n"
                "\t\t<EXTERNALID></EXTERNALID>\n"
                "\t\t<DESCRIPTION>Zeile 1\nZeile 2</DESCRIPTION>\n"
                "\t</FOLDER>\n"
                "\t<FAVOURITE REFERENCE=\"{id &quot;with&quot; &lt;quotes&gt;}\"></FAVOURITE>\n"
                "</PROJECT>\n");

  // Read back: the same values, the child's id from its ID attribute, the
  // link resolved to the child.
  CReadIndex index;
  Folder again(&index);
  // Cuts out what lies between the first line and the last end tag, because Read adds its own
  // PROJECT element. With the line break at p and the end tag at q, that is q - p - 1 characters
  // from p + 1. The root's ID is cut away too, so it is not compared below.
  ASSERT_TRUE(Read(again, out.str().substr(out.str().find('\n') + 1, out.str().rfind("</PROJECT>") -
                                                                         out.str().find('\n') - 1)));
  EXPECT_EQ(again.get_Name(), root.get_Name());
  EXPECT_EQ(again.get_ExternalId(), "ext-1");
  ASSERT_EQ(again.children.size(), 1u);
  EXPECT_EQ(again.children[0]->get_GlobalId(), "{id \"with\" <quotes>}");
  EXPECT_EQ(again.children[0]->get_Description(), "Zeile 1\nZeile 2");
  EXPECT_EQ(again.children[0]->get_Owner(), &again);
  // An address check: the link must lead to the newly read child, not to the original one, which
  // has the same id but is not in this index.
  EXPECT_EQ(again.favourite, again.children[0].get());
}

TEST(QuadrelRootXml, UnknownElementsAreSkippedWithEverythingInside) {
  CReadIndex index;
  Folder root(&index);
  // The skipped element holds a NAME and a FOLDER that would be understood at the top level.
  // Neither a child nor an index entry may come from them, and the elements after it must still be
  // read.
  ASSERT_TRUE(Read(root,
                   "<UNKNOWN A=\"1\"><NAME>wrong</NAME><FOLDER ID=\"{X}\"><NAME>x</NAME></FOLDER>text</UNKNOWN>"
                   "<NAME>right</NAME><COPYOF>{C}</COPYOF><DESCRIPTION>d</DESCRIPTION>"));
  EXPECT_EQ(root.get_Name(), "right");
  EXPECT_EQ(root.get_Description(), "d");
  // COPYOF is not taken over from the text, even though the object has such a value.
  EXPECT_EQ(root.get_CopyOf(), "");
  EXPECT_TRUE(root.children.empty());
  EXPECT_EQ(index.find("{X}"), nullptr);
}

TEST(QuadrelRootXml, IdAttributeReplacesTheIdAndLinksResolveOnlyKnownIds) {
  CReadIndex index;
  Folder root(&index);
  ASSERT_TRUE(Read(root,
                   "<FOLDER ID=\"{A}\"><NAME>a</NAME></FOLDER>"
                   "<FOLDER><NAME>no id</NAME></FOLDER>"
                   "<FAVOURITE REFERENCE=\"{A}\"></FAVOURITE>"));
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0]->get_GlobalId(), "{A}");
  // An element without ID keeps the id made at construction.
  EXPECT_EQ(root.children[1]->get_GlobalId().get().size(), 38u);
  EXPECT_EQ(root.favourite, root.children[0].get());

  // An empty reference, an unknown id and a missing attribute each leave the link null without
  // failing the read. The index still holds {A}, so the null does not come from an empty index.
  for (const char* link : {"<FAVOURITE REFERENCE=\"\"></FAVOURITE>", "<FAVOURITE REFERENCE=\"{B}\"/>",
                           "<FAVOURITE/>"}) {
    Folder other(&index);
    ASSERT_TRUE(Read(other, link));
    EXPECT_EQ(other.favourite, nullptr) << link;
  }
}

TEST(QuadrelRootXml, FailingChildStopsTheWriteWithoutEndTag) {
  Folder root;
  for (int i = 0; i < 3; ++i) root.children.push_back(std::make_unique<Folder>());
  root.children[0]->set_Name("first");
  // The middle child fails, so the output must hold the first child but neither the third nor the
  // root's end tag.
  root.children[1]->failWrite = true;
  root.children[2]->set_Name("third");
  std::ostringstream out;
  EXPECT_FALSE(root.streamElement(out, "PROJECT", 0));
  EXPECT_NE(out.str().find("first"), std::string::npos);
  EXPECT_EQ(out.str().find("third"), std::string::npos);
  EXPECT_EQ(out.str().find("</PROJECT>"), std::string::npos);

  // A stream that takes nothing fails at the first value.
  CRootImpl plain;
  std::ostringstream broken;
  broken.setstate(std::ios::badbit);
  EXPECT_FALSE(plain.streamElement(broken, "ROOT", 0));
  EXPECT_FALSE(plain.streamObjectElement(broken, "ROOT", 0));
}

// An attribute list that takes each "ADDITIONALATTRIBUTE" element as a text.
class TextAttributes : public quadrel::CAdditionalAttributes {
 public:
  // The new value is itself the handler for the element's text, so its address must stay valid
  // while the element is read.
  zel::CXmlHandler* readAdditionalAttribute(const zel::StartElementEvent& event) override {
    values.emplace_back();
    ids.push_back(zel::CXmlHandler::getAttribute("ID", event));
    return &values.back();
  }
  bool streamAdditionalAttributes(std::ostream& out, int depth) override {
    for (auto& v : values)
      if (!v.streamElement(out, "ADDITIONALATTRIBUTE", depth)) return false;
    return true;
  }
  // A deque, because adding at the end does not move the values whose addresses were handed out as
  // handlers. The entry in ids at the same position belongs to each value.
  std::deque<zel::CXmlString> values;
  std::vector<std::string> ids;
};

TEST(QuadrelRootXml, AdditionalAttributesGoToTheObjectsList) {
  const std::string body = "<ADDITIONALATTRIBUTE ID=\"{P}\">Wert</ADDITIONALATTRIBUTE><NAME>n</NAME>";
  Folder without;
  ASSERT_TRUE(Read(without, body));  // no list: skipped like any unknown element
  EXPECT_EQ(without.get_Name(), "n");

  TextAttributes list;
  Folder with;
  // The list is declared before the object that points to it, so it is destroyed after it.
  with.set_AdditionalAttributes(&list);
  ASSERT_TRUE(Read(with, body));
  ASSERT_EQ(list.values.size(), 1u);
  EXPECT_EQ(list.values[0], "Wert");
  EXPECT_EQ(list.ids, std::vector<std::string>{"{P}"});
  EXPECT_EQ(with.get_Name(), "n");
}

// ------------------------------------------------------------ dependants
class Listener : public CRootImpl {
 public:
  // Replaces the passing on to dependants with a count, so being told is visible from outside. It
  // counts before it throws, so a call that ends in an exception is counted too.
  void notifyDependents() override {
    ++calls;
    if (throws) throw std::runtime_error("listener");
  }
  int calls = 0;
  bool throws = false;
};

TEST(QuadrelRootDependents, EveryEntryIsToldInOrderAndExceptionsDoNotStopIt) {
  CRootImpl source;
  source.notifyDependents();  // empty list: nothing happens

  Listener a, b;
  a.throws = true;
  source.addDependent(&a);
  source.addDependent(&b);
  source.addDependent(&a);  // twice: told twice
  // The order is a, b, a. The exception from the first call must not keep b from being told, nor a
  // from being told again.
  source.notifyDependents();
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(b.calls, 1);

  // One removal takes out both entries of a, which is why the second finds nothing.
  EXPECT_TRUE(source.removeDependent(&a));
  EXPECT_FALSE(source.removeDependent(&a));
  EXPECT_EQ(source.dependents(), std::vector<CRootImpl*>{&b});
}

// An object that ends leaves every dependants list and read index it
// stands in; a list that ends lets go of its dependants.
TEST(QuadrelRootDependents, EndedObjectsAreNeverReachedAgain) {
  CRootImpl source;
  CReadIndex index;
  Listener kept;
  source.addDependent(&kept);
  {
    Listener gone;
    gone.set_GlobalId("{GONE}");
    source.addDependent(&gone);
    // Entered twice, so that its end has to remove every entry and not just the first.
    source.addDependent(&gone);
    index.add(&gone);
    // Shows that the entries were there, so their absence after the block means something.
    ASSERT_EQ(source.dependents().size(), 3u);
    ASSERT_EQ(index.find("{GONE}"), &gone);
  }
  EXPECT_EQ(source.dependents(), std::vector<CRootImpl*>{&kept});
  EXPECT_EQ(index.find("{GONE}"), nullptr);
  // An entry left behind would make this call reach a destroyed object.
  source.notifyDependents();
  EXPECT_EQ(kept.calls, 1);

  auto shortLived = std::make_unique<CRootImpl>();
  Listener outlives;
  shortLived->addDependent(&outlives);
  // Now the list ends before its dependant. The dependant must still work with another list, and
  // its own end must not reach back to the destroyed one.
  shortLived.reset();  // must not leave a dangling entry in outlives
  CRootImpl later;
  later.addDependent(&outlives);
  later.notifyDependents();
  EXPECT_EQ(outlives.calls, 1);
}

}  // namespace
