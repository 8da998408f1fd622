#pragma once
// Handles that know when their target is gone. Every SceneObject and Component owns a LifeToken;
// destroying the target clears it, so a Ref to a destroyed target reads as none instead of
// dangling. Refs are cheap to copy (one shared pointer and one raw pointer).
#include <cstddef>
#include <memory>
#include <type_traits>

namespace gf::engine {

struct LifeToken {
  bool alive = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {  // NOLINT: implicit from a raw pointer on purpose
    if (target) {
      token_ = target->lifeToken();
      ptr_ = target;
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void Reset() {
    token_.reset();
    ptr_ = nullptr;
  }

 private:
  std::shared_ptr<LifeToken> token_;
  T* ptr_ = nullptr;
};

}  // namespace gf::engine
