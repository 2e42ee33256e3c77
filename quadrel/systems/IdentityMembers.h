// The identity members of an automation class over a root record: GlobalId,
// Name and Description read from the record's values, and the root part's
// own getters kept visible beside them. put_Name and put_Description are
// declared only: each class defines them with its own events.
#pragma once

#include "Values.h"

#define QUADREL_IDENTITY_MEMBERS()                                                               \
  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(value_GlobalId(), pVal); }     \
  using CRootImpl::get_Description;                                                                 \
  using CRootImpl::get_GlobalId;                                                                    \
  using CRootImpl::get_Name;                                                                        \
  HRESULT get_Name(BSTR* pVal) override { return values::GetText(value_Name(), pVal); }             \
  HRESULT put_Name(BSTR newVal) override;                                                           \
  HRESULT get_Description(BSTR* pVal) override { return values::GetText(value_Description(), pVal); } \
  HRESULT put_Description(BSTR newVal) override;
