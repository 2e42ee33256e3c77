// The identity members of an automation class over a root record: GlobalId,
// Name and Description read from the record's values, and the root part's
// own getters kept visible beside them. With QUADREL_IDENTITY_MEMBERS
// put_Name and put_Description are declared only: the class defines them
// with its own events; QUADREL_FIRING_IDENTITY_MEMBERS defines them as
// QUADREL_FIRING_NAME_PUTS does.
#pragma once

#include "Values.h"

#define QUADREL_IDENTITY_GETTERS()                                                               \
  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(value_GlobalId(), pVal); }     \
  using CRootImpl::get_Description;                                                                 \
  using CRootImpl::get_GlobalId;                                                                    \
  using CRootImpl::get_Name;                                                                        \
  HRESULT get_Name(BSTR* pVal) override { return values::GetText(value_Name(), pVal); }             \
  HRESULT get_Description(BSTR* pVal) override { return values::GetText(value_Description(), pVal); }

#define QUADREL_IDENTITY_MEMBERS()                \
  QUADREL_IDENTITY_GETTERS()                      \
  HRESULT put_Name(BSTR newVal) override;         \
  HRESULT put_Description(BSTR newVal) override;

// put_Name and put_Description that store the text and then fire
// OnNameChange / OnDescriptionChange, also when the text is the one
// stored: OBJECT fires (the class itself or, in a template, the derived
// class), SELF is the object the event names.
#define QUADREL_FIRING_NAME_PUTS(OBJECT, SELF)       \
  HRESULT put_Name(BSTR newVal) override {            \
    this->set_Name(com::BstrToUtf8(newVal));          \
    OBJECT.Fire_OnNameChange(SELF);                   \
    return S_OK;                                      \
  }                                                   \
  HRESULT put_Description(BSTR newVal) override {     \
    this->set_Description(com::BstrToUtf8(newVal));   \
    OBJECT.Fire_OnDescriptionChange(SELF);            \
    return S_OK;                                      \
  }

#define QUADREL_FIRING_IDENTITY_MEMBERS() \
  QUADREL_IDENTITY_GETTERS()              \
  QUADREL_FIRING_NAME_PUTS((*this), this)
