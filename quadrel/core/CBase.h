// CBase: the smaller root base of the metering-point family (folders,
// metering points, channel groups and their collections): icon, owning
// project, description, global id and name, read and written as XML. It
// has no external id, no additional attributes, no dependants and no copy
// operation. The setters store without a comparison and without an event.
#pragma once

#include <ostream>
#include <string>

#include "CTrackedObject.h"
#include "corelet/CXmlHandler.h"
#include "corelet/CXmlInteger.h"
#include "corelet/CXmlString.h"

namespace quadrel {

class CRootImpl;

class CBase : public zel::CXmlHandler, public CTrackedObject {
 public:
  CBase();

  // Reader: "NAME", "DESCRIPTION" and "ICON"; every other element is
  // skipped with its content.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // Writer: NAME, DESCRIPTION, ICON at depth + 1; false at the first value
  // that fails. The start and end tags are the automation class's.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
  bool endElement() override;
  void data(const zel::DataEvent& event) override;
  ~CBase() override;

  virtual const zel::CXmlString& getDescription() const { return description_; }
  virtual const zel::CXmlString& getGlobalId() const { return globalId_; }
  virtual const zel::CXmlInteger& getIcon() const { return icon_; }
  virtual const zel::CXmlString& getName() const { return name_; }
  virtual CRootImpl* getParent() const { return project_; }
  virtual void setDescription(const zel::CXmlString& value) { description_ = value; }
  virtual void setGlobalId(const zel::CXmlString& value) { globalId_ = value; }
  virtual void setIcon(const zel::CXmlInteger& value) { icon_ = value; }
  virtual void setName(const zel::CXmlString& value) { name_ = value; }
  virtual void setParent(CRootImpl* project) { project_ = project; }

  // Takes the "ID" attribute of the element as GlobalId (kept when the
  // element has none).
  void readIdAttribute(const zel::StartElementEvent& event);

 private:
  zel::CXmlInteger icon_;
  CRootImpl* project_ = nullptr;
  zel::CXmlString description_;
  zel::CXmlString globalId_;
  zel::CXmlString name_;
};

}  // namespace quadrel
