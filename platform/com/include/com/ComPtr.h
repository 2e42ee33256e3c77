// ComPtr<I>: owns one reference to an interface. Copies AddRef, destruction
// and reset Release; Attach / Detach move a reference in or out without
// counting; `&p` releases what p holds and gives the slot for an out
// parameter; As() asks for another interface through QueryInterface.
#pragma once

#include <memory>
#include <utility>

#include "com/unknown.h"

namespace com {

template <class I>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Takes a new reference (AddRef); use Attach to adopt one.
  ComPtr(I* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) noexcept : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~ComPtr() {
    if (p_) p_->Release();
  }

  ComPtr& operator=(const ComPtr& other) noexcept {
    reset(other.p_);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != std::addressof(other)) Attach(std::exchange(other.p_, nullptr));
    return *this;
  }
  ComPtr& operator=(I* p) noexcept {
    reset(p);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }

  I* get() const noexcept { return p_; }
  I* operator->() const noexcept { return p_; }
  I& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // Holds p with a reference of its own (AddRef p, then Release the old one,
  // so resetting to the pointer already held is safe).
  void reset(I* p = nullptr) noexcept {
    if (p) p->AddRef();
    I* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  // Adopts a reference the caller owns (no AddRef).
  void Attach(I* p) noexcept {
    I* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  // Hands the reference to the caller (no Release).
  [[nodiscard]] I* Detach() noexcept { return std::exchange(p_, nullptr); }

  // For out parameters: releases the current interface first.
  I** operator&() noexcept {
    reset();
    return &p_;
  }
  // The slot without releasing anything (for in/out use).
  I** GetAddressOf() noexcept { return &p_; }

  // QueryInterface for Q::iid into *out; `p.As(&other)` with a ComPtr<Q>
  // releases what other held first (its operator&). A null holder gives
  // E_POINTER; on failure *out is null.
  template <class Q>
  HRESULT As(Q** out) const noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!p_) return E_POINTER;
    return p_->QueryInterface(Q::iid, reinterpret_cast<void**>(out));
  }
  template <class Q>
  HRESULT As(ComPtr<Q>& out) const noexcept {
    return As(&out);
  }

  // A new reference for an out parameter: *pp = get() with AddRef.
  HRESULT CopyTo(I** pp) const noexcept {
    if (!pp) return E_POINTER;
    *pp = p_;
    if (p_) p_->AddRef();
    return S_OK;
  }

 private:
  I* p_ = nullptr;
};

template <class I, class J>
bool operator==(const ComPtr<I>& a, const ComPtr<J>& b) noexcept {
  return a.get() == b.get();
}
template <class I>
bool operator==(const ComPtr<I>& a, std::nullptr_t) noexcept {
  return a.get() == nullptr;
}

}  // namespace com
