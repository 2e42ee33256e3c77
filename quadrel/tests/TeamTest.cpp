// Idents, project phases, actors with their additional attributes, the
// actor list's lookups and the project team's element.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CActor.h"
#include "CIdent.h"
#include "CProjectPhase.h"
#include "CProjectTeam.h"
#include "ProjectSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::LogCapture;

std::string Str(BSTR b) { return qt::TakeText(b); }

// Hands the root element's one child with tag to handler.
struct OneChild : zel::CXmlHandler {
  std::string tag;
  // Not owned: the caller keeps the handler alive while the text is read.
  zel::CXmlHandler* handler;
  OneChild(std::string t, zel::CXmlHandler* h) : tag(std::move(t)), handler(h) {}
  zel::CXmlHandler* startElement(const zel::StartElementEvent& e) override {
    return getString(e) == tag ? handler : zel::gSwallowTagSet;
  }
  bool streamElement(std::ostream&, const std::string&, int) override { return true; }
};

// The fragment is wrapped in an R element because OneChild picks the handler among the children of
// a root. The start tag's event ends at OneChild, so handler sees only what lies inside the
// element, not its ID attribute.
bool Read(const std::string& tag, zel::CXmlHandler* handler, const std::string& xml) {
  OneChild root(tag, handler);
  zel::CXmlTreeBuilder builder(&root, "1.0");
  return builder.ReadDataString("<R>" + xml + "</R>");
}

// Level 0 puts the outer tag at the left margin, and its children get one tab each.
template <class T>
std::string Written(T* object, const std::string& tag) {
  std::ostringstream out;
  EXPECT_TRUE(object->streamElement(out, tag, 0));
  return out.str();
}

TEST(QuadrelIdent, FlagAndLookupByExactGlobalId) {
  com::ComObject<quadrel::CIdentCollection>* list = nullptr;
  ASSERT_EQ(com::ComObject<quadrel::CIdentCollection>::CreateInstance(&list), S_OK);
  ComPtr<IZelIdentCollection> itf(list);
  com::ComObject<quadrel::CIdent>* ident = nullptr;
  // The ident is created holding a reference, which the loop at the end of the test gives back
  // after takeAll has emptied the list.
  ASSERT_EQ(quadrel::CreateHeld(&ident), S_OK);
  ident->set_GlobalId("X");
  list->push_back(ident);

  ComPtr<IZelIdent> found;
  ASSERT_EQ(itf->GetWithGlobalId(Bstr("X").get(), &found), S_OK);
  EXPECT_EQ(found.get(), static_cast<IZelIdent*>(ident));
  // The lookup is case-sensitive; a miss is S_OK with a null result, not an error.
  ASSERT_EQ(itf->GetWithGlobalId(Bstr("x").get(), &found), S_OK);
  EXPECT_EQ(found.get(), nullptr);
  // With one ident in the list only index 0 is valid. Both neighbours give S_OK and null here,
  // whereas the tariff collection raises an error.
  for (LONG index : {-1L, 1L}) {
    ASSERT_EQ(itf->GetAt(Variant(index), &found), S_OK);
    EXPECT_EQ(found.get(), nullptr);
  }

  ASSERT_EQ(ident->put_Flag(Variant("7")), S_OK);
  {
    LogCapture log;
    EXPECT_EQ(ident->put_Flag(Variant("sieben")), E_FAIL);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CIdent::put_Flag - type not expected"});
  }
  // The refused text leaves the 7 converted from the earlier string in place.
  EXPECT_EQ(ident->m_Flag.get(), 7);
  ASSERT_EQ(ident->put_Type(Bstr("T").get()), S_OK);
  // Values that were never set are written as empty elements, not left out.
  EXPECT_EQ(Written(ident, "TEMPLATE"),
            "<TEMPLATE ID=\"X\">\n\t<TYPE>T</TYPE>\n\t<FLAG>7</FLAG>\n\t<NAME></NAME>\n\t<EXTERNALID></EXTERNALID>\n"
            "\t<DESCRIPTION></DESCRIPTION>\n</TEMPLATE>\n");
  for (quadrel::CIdentImpl* item : list->takeAll()) quadrel::ReleaseItem<quadrel::CIdent>(item);
}

TEST(QuadrelProjectPhase, DatesAreAutomationDayNumbers) {
  ComPtr<IZelProjectPhase> phase;
  ASSERT_EQ(quadrel::CProjectPhase::CreateInstance(&phase), S_OK);
  // A VT_DATE and a plain double are both accepted, since an automation date is itself a double
  // counting days. The getter returns VT_R8 in either case.
  Variant date;
  date.vt = VT_DATE;
  date.date = 37987.0;  // 1 January 2004
  ASSERT_EQ(phase->put_StartDate(date), S_OK);
  Variant back;
  ASSERT_EQ(phase->get_StartDate(&back), S_OK);
  EXPECT_EQ(back.vt, VT_R8);
  EXPECT_EQ(back.dblVal, 37987.0);

  ASSERT_EQ(phase->put_FinishDate(Variant(40000.5)), S_OK);
  // The failed put must not disturb the stored date, which the next get reads back as 40000.5.
  EXPECT_EQ(phase->put_FinishDate(Variant("abc")), DISP_E_TYPEMISMATCH);
  ASSERT_EQ(phase->get_FinishDate(&back), S_OK);
  EXPECT_EQ(back.dblVal, 40000.5);

  // Read and written in the order STATUS, the three dates, the root values.
  quadrel::CProjectPhase* impl = static_cast<quadrel::CProjectPhase*>(phase.get());
  ASSERT_EQ(phase->put_Status(Bstr("offen").get()), S_OK);
  ASSERT_EQ(phase->put_Name(Bstr("Planung").get()), S_OK);
  const std::string xml = Written(impl, "PROJECTPHASE");
  ComPtr<IZelProjectPhase> copy;
  ASSERT_EQ(quadrel::CProjectPhase::CreateInstance(&copy), S_OK);
  auto* copyImpl = static_cast<quadrel::CProjectPhase*>(copy.get());
  ASSERT_TRUE(Read("PROJECTPHASE", copyImpl, xml));
  // Read doesn't deliver the ID attribute to the object, so the id is copied by hand; otherwise
  // the two texts would differ in their first line.
  copyImpl->set_GlobalId(impl->get_GlobalId().get());
  EXPECT_EQ(Written(copyImpl, "PROJECTPHASE"), xml);
  EXPECT_NE(xml.find("<STATUS>offen</STATUS>\n\t<STARTDATE>37987</STARTDATE>\n\t<FINISHDATE>40000.5</FINISHDATE>"),
            std::string::npos)
      << xml;
}

class AttributeSink : public _IZelParameterCollectionEventsSink {
 public:
  HRESULT OnNewParameter(IUnknown* parent, IZelParameter*) override {
    parents.push_back(parent);
    return S_OK;
  }
  // Stored without AddRef, which is enough for comparing addresses while the actor is alive.
  std::vector<IUnknown*> parents;
};

TEST(QuadrelActor, AdditionalAttributesOfAHolder) {
  ComPtr<IZelActor> actor;
  ASSERT_EQ(quadrel::CActor::CreateInstance(&actor), S_OK);
  ComPtr<IZelParameterCollection> attributes;
  ASSERT_EQ(actor->get_AdditionalAttributes(&attributes), S_OK);
  ASSERT_NE(attributes.get(), nullptr);
  // The sink is kept alive by the reference taken by hand below. It has to be unadvised before
  // that reference is released at the end.
  AttributeSink* sink = new AttributeSink;
  sink->AddRef();
  ASSERT_EQ(sink->Advise(attributes.get()), S_OK);
  ComPtr<IZelParameter> street;
  ASSERT_EQ(actor->NewAdditionalAttribute(Bstr("STREET").get(), &street), S_OK);
  ASSERT_EQ(sink->parents.size(), 1u);
  // The event names the actor as parent, not the collection it was fired from.
  EXPECT_EQ(sink->parents[0], static_cast<IUnknown*>(actor.get()));

  // Null and strangers are refused with a line and error information.
  ComPtr<IZelActor> other;
  ASSERT_EQ(quadrel::CActor::CreateInstance(&other), S_OK);
  // This attribute is valid but belongs to another actor, which separates "unknown pointer" from
  // "invalid pointer".
  ComPtr<IZelParameter> stranger;
  ASSERT_EQ(other->NewAdditionalAttribute(Bstr("X").get(), &stranger), S_OK);
  const struct {
    IZelParameter* parameter;
    const char* reason;
  } cases[] = {{nullptr, "invalid pointer"}, {stranger.get(), "unknown pointer"}};
  for (const auto& c : cases) {
    LogCapture log;
    Variant deleted;
    EXPECT_EQ(actor->DeleteAdditionalAttribute(c.parameter, &deleted), DISP_E_EXCEPTION);
    const std::string text = std::string("CActor::DeleteAdditionalAttribute - ") + c.reason;
    EXPECT_EQ(log.lines(), std::vector<std::string>{"3 " + text + "!"});
    EXPECT_EQ(qt::TakeErrorDescription(), text);
  }
  Variant count;
  ASSERT_EQ(attributes->get_Count(&count), S_OK);
  // Neither refused call removed the actor's own attribute.
  EXPECT_EQ(count.lVal, 1);
  Variant deleted;
  ASSERT_EQ(actor->DeleteAdditionalAttribute(street.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  ASSERT_EQ(attributes->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  sink->Unadvise();
  sink->Release();
}

// A team of members with the given positions, in order.
struct Team {
  ComPtr<IZelProjectTeam> itf;
  // An uncounted view of the object that itf keeps alive.
  quadrel::CProjectTeam* team = nullptr;
  ComPtr<IZelActorCollection> members;
  explicit Team(std::vector<LONG> positions = {}) {
    EXPECT_EQ(quadrel::CProjectTeam::CreateInstance(&itf), S_OK);
    team = static_cast<quadrel::CProjectTeam*>(itf.get());
    EXPECT_EQ(itf->get_TeamMembers(&members), S_OK);
    int i = 0;
    // Members are named M0, M1 and so on in creation order, so a name tells the index even when
    // the positions say something else.
    for (LONG p : positions) {
      HRESULT h = S_OK;
      quadrel::CActor* a = team->newMember("M" + std::to_string(i++), &h);
      EXPECT_EQ(a->put_Position(Variant(p)), S_OK);
    }
  }
  std::string nameAt(IZelActor* a) {
    if (a == nullptr) return "null";
    BSTR name = nullptr;
    a->get_Name(&name);
    return Str(name);
  }
};

// A member whose position equals the number wins; otherwise the number is used as an index. With
// positions {0, 0, 0}, 2 matches no position and falls back to index 2, while 3 is past the end
// and gives null. With {5, 1}, 0 falls back to M0.
TEST(QuadrelActorCollection, GetWithPositionMatchesPositionsBeforeIndexes) {
  const struct {
    std::vector<LONG> positions;
    Variant asked;
    const char* found;
  } cases[] = {{{0, 0, 0}, Variant(LONG(2)), "M2"}, {{0, 0, 0}, Variant(LONG(3)), "null"},
               {{5, 1}, Variant(LONG(1)), "M1"},    {{5, 1}, Variant(LONG(0)), "M0"},
               {{5, 1}, Variant("1"), "M1"}};
  for (const auto& c : cases) {
    Team t(c.positions);
    ComPtr<IZelActor> a;
    ASSERT_EQ(t.members->GetWithPosition(c.asked, &a), S_OK);
    EXPECT_EQ(t.nameAt(a.get()), c.found);
  }
  Team t({1});
  ComPtr<IZelActor> a;
  EXPECT_EQ(t.members->GetWithPosition(Variant("eins"), &a), DISP_E_TYPEMISMATCH);
  Variant r;
  // Null is an error in this collection, unlike in the tariff collection, where Exists answers
  // VARIANT_FALSE.
  EXPECT_EQ(t.members->Exists(nullptr, &r), E_POINTER);
  EXPECT_EQ(t.members->IndexOf(nullptr, &r), E_POINTER);
}

TEST(QuadrelActorCollection, RolesAreFoundInOrder) {
  Team t({0, 0, 0});
  const char* roles[] = {"Planer", "Auftraggeber", "Auftraggeber"};
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(static_cast<quadrel::CActor*>(t.team->members()->at(i))->put_ActingRole(Bstr(roles[i]).get()), S_OK);
  ComPtr<IZelActor> a;
  ASSERT_EQ(t.members->GetWithRole(Bstr("Auftraggeber").get(), &a), S_OK);
  EXPECT_EQ(t.nameAt(a.get()), "M1");
  Variant i;
  ASSERT_EQ(t.members->FindFirstRole(Bstr("Auftraggeber").get(), &i), S_OK);
  EXPECT_EQ(i.lVal, 1);
  // The search begins after index 1, so it finds M2 and not M1 again.
  ASSERT_EQ(t.members->FindNextRole(Variant(LONG(1)), Bstr("Auftraggeber").get(), &i), S_OK);
  EXPECT_EQ(i.lVal, 2);
  // A start index that is no number isn't reported as an error; the result is -1 with S_OK.
  ASSERT_EQ(t.members->FindNextRole(Variant("x"), Bstr("Auftraggeber").get(), &i), S_OK);
  EXPECT_EQ(i.lVal, -1);
}

TEST(QuadrelProjectTeam, EmptyTeamIsItsIdAlone) {
  Team t;
  EXPECT_EQ(Written(t.team, "PROJECTTEAM"), "<PROJECTTEAM ID=\"" + t.team->get_GlobalId().get() + "\">\n</PROJECTTEAM>\n");
}

TEST(QuadrelProjectTeam, MembersKeepOrderValuesAndAttributes) {
  Team t({3, 1});
  auto* first = static_cast<quadrel::CActor*>(t.team->members()->at(0));
  ASSERT_EQ(first->put_ActingRole(Bstr("Auftraggeber").get()), S_OK);
  ASSERT_EQ(first->put_ConfigType(Bstr("adr-17").get()), S_OK);
  ComPtr<IZelParameter> city;
  ASSERT_EQ(first->NewAdditionalAttribute(Bstr("CITY").get(), &city), S_OK);
  // The umlaut checks that text outside ASCII survives writing and reading.
  ASSERT_EQ(city->put_Value(Bstr("Köln").get()), S_OK);
  const std::string xml = Written(t.team, "PROJECTTEAM");
  EXPECT_NE(xml.find("\t<ACTOR ID=\"" + first->get_GlobalId().get() +
                     "\">\n\t\t<CONFIGTYPE>adr-17</CONFIGTYPE>\n\t\t<ACTINGROLE>Auftraggeber</ACTINGROLE>\n"
                     "\t\t<POSITION>3</POSITION>\n\t\t<NAME>M0</NAME>\n\t\t<EXTERNALID></EXTERNALID>\n"
                     "\t\t<DESCRIPTION></DESCRIPTION>\n\t\t<ADDITIONALATTRIBUTE ID="),
            std::string::npos)
      << xml;

  // Read back (with a NAME inside the team, which is skipped).
  Team back;
  std::string withName = xml;
  // The position after the first line break is directly behind the opening PROJECTTEAM tag, so the
  // NAME becomes the team's first child.
  withName.insert(withName.find('\n') + 1, "\t<NAME>Team</NAME>\n");
  ASSERT_TRUE(Read("PROJECTTEAM", back.team, withName));
  EXPECT_EQ(back.team->get_Name().get(), "");
  // As with the project phase, the id isn't read through this path and must be equal before the
  // texts are compared.
  back.team->set_GlobalId(t.team->get_GlobalId().get());
  EXPECT_EQ(Written(back.team, "PROJECTTEAM"), xml);
}

}  // namespace
