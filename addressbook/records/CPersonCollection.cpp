#include "CPersonCollection.h"

#include "corelet/CFileUtility.h"
#include "corelet/CMonitor.h"
#include "corelet/CXmlTreeBuilder.h"

namespace addressbook {

bool CPersonCollection::Load(const std::string& path) {
  fileName_ = path;
  RemoveAll();
  zel::CXmlTreeBuilder builder(this, "1.0");
  return builder.ReadDataFile(path, false);
}

bool CPersonCollection::Save(const std::string& path) {
  if (!path.empty()) fileName_ = path;
  zel::CMonitor::getMonitor()->send(zel::LEVEL_INFO,
                                    "CPersonCollection::Save - saving addressbook to " + fileName_);
  zel::CXmlTreeBuilder builder(this, "1.0");
  return builder.WriteDataFile(fileName_, "PERSONS", false, false);
}

bool CPersonCollection::OpenOrCreate(const std::string& path) {
  return zel::CFileUtility::existFile(path) ? Load(path) : Save(path);
}

}  // namespace addressbook
