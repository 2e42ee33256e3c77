// A typed value that is the XML handler of its own element: a reader
// returns the member from startElement for the child element that carries
// it, and the member takes that element's text; a writer calls the member's
// streamElement with the child's tag and its own depth plus one.
// Text forms: CXmlText.
#pragma once

#include <concepts>
#include <string>
#include <utility>

#include "corelet/CXmlHandler.h"
#include "corelet/CXmlText.h"

namespace zel {

template <class T>
class CXmlValue : public CXmlHandler {
 public:
  using value_type = T;

  CXmlValue() : value_() {}
  CXmlValue(const T& value) : value_(value) {}  // NOLINT: a value stands for its plain type
  // Texts also take a C string (templates, so that an explicit
  // instantiation of another value type leaves them out).
  template <class C>
    requires(std::same_as<T, std::string> && std::same_as<C, char>)
  CXmlValue(const C* text) : value_(text ? text : "") {}  // NOLINT
  CXmlValue(const CXmlValue&) = default;
  CXmlValue& operator=(const CXmlValue&) = default;
  ~CXmlValue() override = default;

  CXmlValue& operator=(const T& value) {
    value_ = value;
    return *this;
  }
  // A value handed over is taken, not copied (a text read from an
  // attribute, say).
  CXmlValue& operator=(T&& value) {
    value_ = std::move(value);
    return *this;
  }
  template <class C>
    requires(std::same_as<T, std::string> && std::same_as<C, char>)
  CXmlValue& operator=(const C* text) {
    value_ = text ? text : "";
    return *this;
  }

  operator const T&() const { return value_; }  // NOLINT
  const T& get() const { return value_; }
  T& get() { return value_; }
  void set(const T& value) { value_ = value; }
  const T* operator->() const { return &value_; }
  T* operator->() { return &value_; }

  // A value element holds no elements: any inside it is skipped.
  CXmlHandler* startElement(const StartElementEvent&) override { return gSwallowTagSet; }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return CXmlText::writeElement(out, tag, depth, value_);
  }
  void data(const DataEvent& event) override { CXmlText::parse(event.text, value_); }

  friend bool operator==(const CXmlValue& a, const CXmlValue& b) { return a.value_ == b.value_; }
  friend bool operator==(const CXmlValue& a, const T& b) { return a.value_ == b; }
  template <class C>
    requires(std::same_as<T, std::string> && std::same_as<C, char>)
  friend bool operator==(const CXmlValue& a, const C* b) {
    return a.value_ == (b ? b : "");
  }

 private:
  T value_;
};

extern template class CXmlValue<std::string>;
extern template class CXmlValue<int>;
extern template class CXmlValue<double>;
extern template class CXmlValue<bool>;
extern template class CXmlValue<CDateTime>;

}  // namespace zel
