// The value table of a model record: one row per persistent value, from
// which the record's reader, writer and copy and the automation class's
// property get and put follow.
//
// A record lists its values, in the order its writer writes them, as a
// list macro whose rows are QUADREL_PROPERTY lines:
//
//   #define QUADREL_IDENT_VALUES(QUADREL_PROPERTY)
//     QUADREL_PROPERTY(Type, "TYPE", Text, Plain, 0, 0)
//     QUADREL_PROPERTY(Flag, "FLAG", I4, Logged, 0, 0)
//
// (each line but the last ending in a backslash)
//
//   QUADREL_PROPERTY(member, XML element, value type, setter kind, mark, event)
//
// value type   Text (BSTR property), I4, R8, Bool (VARIANT properties of
//              that type) or Date (a date kept as an automation DATE and
//              handed out as VT_R8) or Coord (an R8 whose changes advance
//              CoordinateEpoch(), for caches of coordinates)
// setter kind  Plain      put stores without comparing; a VARIANT that
//                         cannot be converted returns the conversion's code
//              Logged     the same, but a failed conversion logs
//                         "CFoo::put_Flag - type not expected" at level 3
//                         and answers E_FAIL
//              Marked     put stores only a different value and then marks
//                         the owner modified with mark (markModified)
//              Notifying  the same, but fires the record's change event
//                         (fireValueEvent(event)) before the mark; mark 0
//                         marks nothing
//              Tolerance  Marked, but doubles count as equal within the
//                         model's tolerance (ValuesEqual)
//              Exact      Notifying with exact comparison, where a value
//                         that compares unordered (not a number) counts as
//                         no change and is not stored
//              ReadOnly   get only
//              Fallback   put as Plain; the class writes its own get (a
//                         value computed while the stored one is 0)
//              Hidden     no property: a value of the file only
//
// The implementation class declares the values and their reader, writer and
// copy with QUADREL_VALUES(list); the automation class its properties with
// QUADREL_PROPERTIES(list). The root values (Name, Description, ExternalId,
// GlobalId) are CRootImpl's; an automation class exposes them with a list of
// their own passed to QUADREL_PROPERTIES only.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "ModelClass.h"
#include "com/oleauto.h"
#include "corelet/CXmlBool.h"
#include "corelet/CXmlDateTime.h"
#include "corelet/CXmlDouble.h"
#include "corelet/CXmlHandler.h"
#include "corelet/CXmlInteger.h"
#include "corelet/CXmlString.h"

namespace quadrel {

// Two doubles are equal when they differ by at most 2.220446e-14 times the
// smaller magnitude: against 0 the test is exact.
inline bool ValuesEqual(double a, double b) {
  if (a == b) return true;
  return std::fabs(a - b) <= std::fmin(std::fabs(a), std::fabs(b)) * 2.220446e-14;
}

enum class Setter { Plain, Logged, Marked, Notifying, Tolerance, Exact };

namespace values {

// The value types of the table: the field that holds the value and how it
// crosses the interface.
struct Text {
  using Field = zel::CXmlString;
};
struct I4 {
  using Field = zel::CXmlInteger;
  static constexpr VARTYPE vt = VT_I4;
  static LONG From(const VARIANT& v) { return v.lVal; }
  static void Put(VARIANT* out, int value) { SetI4(out, value); }
};
struct R8 {
  using Field = zel::CXmlDouble;
  static constexpr VARTYPE vt = VT_R8;
  static double From(const VARIANT& v) { return v.dblVal; }
  static void Put(VARIANT* out, double value) {
    VariantInit(out);
    out->vt = VT_R8;
    out->dblVal = value;
  }
};
struct Bool {
  using Field = zel::CXmlBool;
  static constexpr VARTYPE vt = VT_BOOL;
  static bool From(const VARIANT& v) { return v.boolVal != VARIANT_FALSE; }
  static void Put(VARIANT* out, bool value) { SetBool(out, value); }
};
struct Date {
  using Field = zel::CXmlDateTime;
  static constexpr VARTYPE vt = VT_R8;
  static zel::CDateTime From(const VARIANT& v) { return zel::CDateTime(v.dblVal); }
  static void Put(VARIANT* out, const zel::CDateTime& value) { R8::Put(out, value.GetDATE()); }
};

// The counter that every change of a coordinate advances: a cache of
// coordinates (a polyline's) is valid while the counter has not moved.
inline std::uint64_t& CoordinateEpoch() {
  static std::uint64_t epoch = 0;
  return epoch;
}

// A coordinate: a double whose every change (put, read, assignment)
// advances the coordinate counter.
class CXmlCoordinate : public zel::CXmlDouble {
 public:
  // A new value stands in no cache yet: making one moves nothing.
  CXmlCoordinate() = default;
  explicit CXmlCoordinate(double value) : zel::CXmlDouble(value) {}
  CXmlCoordinate(const CXmlCoordinate& other) = default;
  CXmlCoordinate& operator=(const CXmlCoordinate& other) {
    zel::CXmlDouble::operator=(other);
    ++CoordinateEpoch();
    return *this;
  }
  CXmlCoordinate& operator=(double value) {
    zel::CXmlDouble::operator=(value);
    ++CoordinateEpoch();
    return *this;
  }
  void data(const zel::DataEvent& event) override {
    zel::CXmlDouble::data(event);
    ++CoordinateEpoch();
  }
};
struct Coord : R8 {
  using Field = CXmlCoordinate;
};

// After a change: the event first, then the mark.
template <class Self>
void Changed(Self* self, int mark, int event) {
  if (event != 0) {
    if constexpr (requires { self->fireValueEvent(event); }) self->fireValueEvent(event);
  }
  if (mark != 0) {
    if constexpr (requires { self->markModified(mark); }) self->markModified(mark);
  }
}

inline bool SameValue(const std::string& a, const std::string& b, Setter) { return a == b; }
inline bool SameValue(int a, int b, Setter) { return a == b; }
inline bool SameValue(bool a, bool b, Setter) { return a == b; }
inline bool SameValue(double a, double b, Setter kind) {
  if (kind == Setter::Exact) return a == b || std::isnan(a) || std::isnan(b);
  return kind == Setter::Tolerance ? ValuesEqual(a, b) : a == b;
}
inline bool SameValue(const zel::CDateTime& a, const zel::CDateTime& b, Setter kind) {
  return SameValue(a.GetDATE(), b.GetDATE(), kind);
}

template <class T>
bool Compares(Setter kind) {
  return kind == Setter::Marked || kind == Setter::Notifying || kind == Setter::Tolerance || kind == Setter::Exact;
}

// get and put of a text property.
inline HRESULT GetText(const zel::CXmlString& field, BSTR* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  *pVal = com::AllocBstr(field.get());
  return S_OK;
}
template <class Self>
HRESULT PutText(Self* self, zel::CXmlString& field, BSTR newVal, Setter kind, int mark, int event) {
  std::string text = com::BstrToUtf8(newVal);
  if (Compares<std::string>(kind) && field.get() == text) return S_OK;
  field = std::move(text);
  Changed(self, mark, event);
  return S_OK;
}

// get and put of a VARIANT property of value type V.
template <class V, class F>
HRESULT GetVariant(const F& field, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  V::Put(pVal, field.get());
  return S_OK;
}
template <class V, class Self, class F>
HRESULT PutVariant(Self* self, std::string_view method, F& field, const VARIANT& newVal, Setter kind, int mark,
                   int event) {
  VARIANT converted;
  VariantInit(&converted);
  HRESULT h = VariantChangeType(&converted, &newVal, 0, V::vt);
  if (FAILED(h)) {
    if (kind != Setter::Logged) return h;
    Self::LogLine(kLevelError, method, "type not expected");
    return E_FAIL;
  }
  const auto value = V::From(converted);
  if (Compares<V>(kind) && SameValue(field.get(), value, kind)) return S_OK;
  field = value;
  Changed(self, mark, event);
  return S_OK;
}

}  // namespace values
}  // namespace quadrel

// ------------------------------------------------------------ record side
#define QUADREL_VALUE_FIELD(Name, Tag, Type, Kind, Mark, Event) \
  ::quadrel::values::Type::Field m_##Name;                       \
  ::quadrel::values::Type::Field& value_##Name() { return m_##Name; }   \
  const ::quadrel::values::Type::Field& value_##Name() const { return m_##Name; }
#define QUADREL_VALUE_READ(Name, Tag, Type, Kind, Mark, Event) \
  if (tag == std::string_view(Tag)) return &m_##Name;
#define QUADREL_VALUE_WRITE(Name, Tag, Type, Kind, Mark, Event) \
  if (!m_##Name.streamElement(out, Tag, depth + 1)) return false;
#define QUADREL_VALUE_COPY(Name, Tag, Type, Kind, Mark, Event) m_##Name = other.m_##Name;

// The values of a record with their reader (the handler of a value's
// element, null for other tags), writer (each at depth + 1 in table order,
// false at the first that fails) and copy.
#define QUADREL_VALUES(LIST)                                                           \
 public:                                                                               \
  LIST(QUADREL_VALUE_FIELD)                                                            \
  ::zel::CXmlHandler* readValue(const std::string& tag) {                              \
    LIST(QUADREL_VALUE_READ)                                                           \
    return nullptr;                                                                    \
  }                                                                                    \
  bool streamValues(std::ostream& out, int depth) {                                    \
    LIST(QUADREL_VALUE_WRITE)                                                          \
    return true;                                                                       \
  }                                                                                    \
  template <class Other>                                                               \
  void copyValues(const Other& other) {                                                \
    LIST(QUADREL_VALUE_COPY)                                                           \
  }

// ------------------------------------------------------------ sparse values
// The values of a record that most objects carrying it never read or set
// (a mix-in of every element, whose values only a few kinds of element
// use): they live in a block of their own, made when one of them is first
// read from a file or asked for to be changed. An object that never does
// holds one pointer instead of the fields (a catalogue's material layers
// and materials, tens of thousands, each saved about half a kilobyte).
// What is seen without a block is the values' defaults (0, empty, false),
// as fields that were never set would show.
//
// The class declares QUADREL_SPARSE_VALUES(Block, LIST) for the block
// Block (a struct of LIST's fields) and QUADREL_SPARSE_BLOCK(Block) for its
// pointer.
#define QUADREL_SPARSE_FIELD(Name, Tag, Type, Kind, Mark, Event) ::quadrel::values::Type::Field m_##Name;
#define QUADREL_SPARSE_ACCESS(Name, Tag, Type, Kind, Mark, Event)                                 \
  ::quadrel::values::Type::Field& value_##Name() { return sparseBlock().m_##Name; }              \
  const ::quadrel::values::Type::Field& value_##Name() const { return sparseShown().m_##Name; }
#define QUADREL_SPARSE_READ(Name, Tag, Type, Kind, Mark, Event) \
  if (tag == std::string_view(Tag)) return &sparseBlock().m_##Name;
#define QUADREL_SPARSE_WRITE(Name, Tag, Type, Kind, Mark, Event) \
  if (!shown.m_##Name.streamElement(out, Tag, depth + 1)) return false;

// The block of the sparse values of LIST, their accessors (a change made
// through value_X() makes the block; value_X() const shows the defaults
// while there is none) and the reader of a value's element (null for other
// tags; it makes the block only for one of the block's tags). A writer
// writes the fields of sparseShown() (the defaults while there is no
// block) with QUADREL_SPARSE_WRITE.
#define QUADREL_SPARSE_VALUES(Block, LIST)                          \
 public:                                                             \
  struct Block {                                                     \
    LIST(QUADREL_SPARSE_FIELD)                                       \
  };                                                                 \
  LIST(QUADREL_SPARSE_ACCESS)                                        \
  ::zel::CXmlHandler* readSparse_##Block(const std::string& tag) {  \
    LIST(QUADREL_SPARSE_READ)                                        \
    return nullptr;                                                  \
  }

// The pointer to the block (one block per class), made on demand, and the
// copy of another's block (its values, or the defaults where it has none;
// a block once made stays, so a handler handed out for it stays valid).
#define QUADREL_SPARSE_BLOCK(Block)                                                      \
 public:                                                                                 \
  bool hasSparseValues() const { return sparseBlock_ != nullptr; }                       \
  void copySparseValues(const std::unique_ptr<Block>& other) {                           \
    if (other)                                                                           \
      sparseBlock() = *other;                                                            \
    else if (sparseBlock_)                                                               \
      *sparseBlock_ = Block();                                                           \
  }                                                                                      \
  const std::unique_ptr<Block>& sparseValues() const { return sparseBlock_; }            \
                                                                                         \
 protected:                                                                              \
  /* The defaults are only ever read (written to a file or shown); nothing */           \
  /* changes them, so all objects of the class share them. */                            \
  static Block& SparseDefaults() {                                                       \
    static Block defaults;                                                               \
    return defaults;                                                                     \
  }                                                                                      \
  Block& sparseBlock() {                                                                 \
    if (!sparseBlock_) sparseBlock_ = std::make_unique<Block>();                         \
    return *sparseBlock_;                                                                \
  }                                                                                      \
  /* For a writer: the block, or the defaults (streamElement is not const). */         \
  Block& sparseShown() const { return sparseBlock_ ? *sparseBlock_ : SparseDefaults(); } \
                                                                                         \
 private:                                                                                \
  std::unique_ptr<Block> sparseBlock_;

// ------------------------------------------------------------ automation side
#define QUADREL_GET_Text(Name, Type)                                         \
  HRESULT get_##Name(BSTR* pVal) override {                                  \
    return this->Guard("get_" #Name, [&] { return ::quadrel::values::GetText(this->value_##Name(), pVal); }); \
  }
#define QUADREL_PUT_Text(Name, Type, Kind, Mark, Event)                                          \
  HRESULT put_##Name(BSTR newVal) override {                                                     \
    return this->Guard("put_" #Name, [&] {                                                       \
      return ::quadrel::values::PutText(this, this->value_##Name(), newVal, ::quadrel::Setter::Kind, Mark, Event); \
    });                                                                                          \
  }
#define QUADREL_GET_VARIANT(Name, Type)                                                  \
  HRESULT get_##Name(VARIANT* pVal) override {                                           \
    return this->Guard("get_" #Name, [&] {                                               \
      return ::quadrel::values::GetVariant<::quadrel::values::Type>(this->value_##Name(), pVal); \
    });                                                                                  \
  }
#define QUADREL_PUT_VARIANT(Name, Type, Kind, Mark, Event)                                           \
  HRESULT put_##Name(VARIANT newVal) override {                                                      \
    return this->Guard("put_" #Name, [&] {                                                           \
      return ::quadrel::values::PutVariant<::quadrel::values::Type>(                                 \
          this, "put_" #Name, this->value_##Name(), newVal, ::quadrel::Setter::Kind, Mark, Event);   \
    });                                                                                              \
  }
#define QUADREL_GET_I4 QUADREL_GET_VARIANT
#define QUADREL_GET_R8 QUADREL_GET_VARIANT
#define QUADREL_GET_Bool QUADREL_GET_VARIANT
#define QUADREL_GET_Date QUADREL_GET_VARIANT
#define QUADREL_GET_Coord QUADREL_GET_VARIANT
#define QUADREL_PUT_I4 QUADREL_PUT_VARIANT
#define QUADREL_PUT_R8 QUADREL_PUT_VARIANT
#define QUADREL_PUT_Bool QUADREL_PUT_VARIANT
#define QUADREL_PUT_Date QUADREL_PUT_VARIANT
#define QUADREL_PUT_Coord QUADREL_PUT_VARIANT

#define QUADREL_ACCESSORS_GETPUT(Name, Type, Kind, Mark, Event) \
  QUADREL_GET_##Type(Name, Type) QUADREL_PUT_##Type(Name, Type, Kind, Mark, Event)
#define QUADREL_ACCESSORS_Plain QUADREL_ACCESSORS_GETPUT
#define QUADREL_ACCESSORS_Logged QUADREL_ACCESSORS_GETPUT
#define QUADREL_ACCESSORS_Marked QUADREL_ACCESSORS_GETPUT
#define QUADREL_ACCESSORS_Notifying QUADREL_ACCESSORS_GETPUT
#define QUADREL_ACCESSORS_Tolerance QUADREL_ACCESSORS_GETPUT
#define QUADREL_ACCESSORS_Exact QUADREL_ACCESSORS_GETPUT
#define QUADREL_ACCESSORS_ReadOnly(Name, Type, Kind, Mark, Event) QUADREL_GET_##Type(Name, Type)
#define QUADREL_ACCESSORS_Fallback(Name, Type, Kind, Mark, Event) QUADREL_PUT_##Type(Name, Type, Plain, Mark, Event)
#define QUADREL_ACCESSORS_Hidden(Name, Type, Kind, Mark, Event)

#define QUADREL_VALUE_PROPERTY(Name, Tag, Type, Kind, Mark, Event) \
  QUADREL_ACCESSORS_##Kind(Name, Type, Kind, Mark, Event)

// The automation properties of the rows of LIST (get and put as the setter
// kinds say). The class derives from CModelClass (Guard, LogLine).
#define QUADREL_PROPERTIES(LIST) LIST(QUADREL_VALUE_PROPERTY)

// The root values as rows (for QUADREL_PROPERTIES): GlobalId read only,
// Name and Description with the kinds a class gives them.
#define QUADREL_ROOT_ID(QUADREL_PROPERTY) QUADREL_PROPERTY(GlobalId, "ID", Text, ReadOnly, 0, 0)
