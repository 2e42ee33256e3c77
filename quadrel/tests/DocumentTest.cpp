// The one child each of two classes: a document's type (made with it,
// replaced by reading, given back once) and a storage device's attribute
// list (each attribute given back once, then the list, which a client
// still holding it finds empty).
#include <gtest/gtest.h>

#include "AdminChildren.h"
#include "Devices.h"
#include "GeometrySupport.h"
#include "ProjectSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

// Checks who owns the child objects by looking at reference counts. References adds one reference
// and reads the count that Release returns, so the count is unchanged afterwards. The expected
// numbers include the test's own pointer: 2 means parent and test, 1 means the test alone. Each
// lifetime check holds a child, then drops the parent or lets it read a replacement, and looks at
// the count again. A parent that released too little would leave 2, and one that released twice
// would take away the test's own reference.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST(QuadrelDocument, EachDocumentHasItsOwnTypeThatAClientMayKeep) {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelDocument> made, byClass;
  ASSERT_EQ(project->NewDocument(Bstr("Plan").get(), &made), S_OK);
  ASSERT_EQ(quadrel::CZelDocument::CreateInstance(&byClass), S_OK);
  ComPtr<IZelDocumentType> first, second;
  ASSERT_EQ(made->get_DocumentType(&first), S_OK);
  ASSERT_EQ(byClass->get_DocumentType(&second), S_OK);
  ASSERT_TRUE(first && second);
  // Two documents must not share one type object, or a put through one would show in the other.
  EXPECT_NE(first.get(), second.get());
  BSTR text = nullptr;
  ASSERT_EQ(first->get_GlobalId(&text), S_OK);
  EXPECT_EQ(qt::TakeText(text).size(), 38u);
  ASSERT_EQ(first->get_Name(&text), S_OK);
  EXPECT_EQ(qt::TakeText(text), "");
  ASSERT_EQ(first->get_FileExtension(&text), S_OK);
  EXPECT_EQ(qt::TakeText(text), "");

  // The client's type outlives its document.
  ASSERT_EQ(second->put_Name(Bstr("Zeichnung").get()), S_OK);
  EXPECT_EQ(References(second.get()), 2u);
  byClass.reset();
  EXPECT_EQ(References(second.get()), 1u);
  ASSERT_EQ(second->get_Name(&text), S_OK);
  EXPECT_EQ(qt::TakeText(text), "Zeichnung");
}

TEST(QuadrelDocument, AReadTypeReplacesTheOldOneWhichIsGivenBackOnce) {
  ComPtr<IZelDocument> document;
  ASSERT_EQ(quadrel::CZelDocument::CreateInstance(&document), S_OK);
  auto* impl = static_cast<quadrel::CZelDocument*>(document.get());
  ComPtr<IZelDocumentType> old;
  ASSERT_EQ(document->get_DocumentType(&old), S_OK);
  ASSERT_TRUE(qt::ReadInto(impl, "<LOCATION>C:\\\\plan.pdf</LOCATION>"
                                 "<DOCUMENTTYPE ID=\"t2\"><FILEEXTENSION>pdf</FILEEXTENSION><NAME>PDF</NAME>"
                                 "</DOCUMENTTYPE>"));
  // Down to the test's own pointer: reading made the document give up the old type, which stays
  // usable for the client.
  EXPECT_EQ(References(old.get()), 1u);
  ComPtr<IZelDocumentType> current;
  ASSERT_EQ(document->get_DocumentType(&current), S_OK);
  EXPECT_NE(current.get(), old.get());
  EXPECT_EQ(impl->documentType()->get_GlobalId().get(), "t2");
  const std::string written = qt::Written(*impl, "DOCUMENT");
  const std::size_t location = written.find("<LOCATION>"), type = written.find("<DOCUMENTTYPE ID=\"t2\">");
  ASSERT_NE(type, std::string::npos) << written;
  // Position decides the order. If LOCATION were missing, find would return npos, the largest
  // value, and this check would fail as well.
  EXPECT_LT(location, type);
  EXPECT_NE(written.find("<FILEEXTENSION>pdf</FILEEXTENSION>"), std::string::npos) << written;
  // The type that came in by reading must be released with the document just like the one made
  // with it.
  document.reset();
  EXPECT_EQ(References(current.get()), 1u);
}

TEST(QuadrelStorageDevice, ItsAttributesAreGivenBackOnceThenTheList) {
  ComPtr<IZelStorageDevice> device;
  ASSERT_EQ(quadrel::CStorageDevice::CreateInstance(&device), S_OK);
  ComPtr<IZelParameterCollection> list;
  ASSERT_EQ(device->get_AdditionalAttributes(&list), S_OK);
  Variant count;
  ASSERT_EQ(list->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  // Outlives the loop, whose own pointer p is released at the end of each round. That leaves two
  // references to "b": this one and the one on the device's side.
  ComPtr<IZelParameter> kept;
  for (const char* name : {"a", "b", "c"}) {
    ComPtr<IZelParameter> p;
    ASSERT_EQ(device->NewAdditionalAttribute(Bstr(name).get(), &p), S_OK);
    if (std::string(name) == "b") kept = p;
  }
  EXPECT_EQ(References(kept.get()), 2u);
  const std::string written = qt::Written(*static_cast<quadrel::CStorageDevice*>(device.get()), "STORAGEDEVICE");
  EXPECT_NE(written.find("<ADDITIONALATTRIBUTE"), std::string::npos) << written;

  // The test still holds the list, so dropping the device's reference to it would not by itself
  // empty it. The count of 1 on the kept attribute and the list's Count of 0 show that the device
  // clears the list as it ends.
  device.reset();
  EXPECT_EQ(References(kept.get()), 1u);
  BSTR name = nullptr;
  ASSERT_EQ(kept->get_Name(&name), S_OK);
  EXPECT_EQ(qt::TakeText(name), "b");
  ASSERT_EQ(list->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  // The list itself survives, held only by the test.
  EXPECT_EQ(References(list.get()), 1u);
}

}  // namespace
