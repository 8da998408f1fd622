#pragma once
// Engine-owned services found by type (settings, haptics, analytics, social SDK, renderer...).
// The core knows none of them; the app provides them at start-up.
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace gf::engine {

class Services {
 public:
  template <class T>
  void Provide(std::shared_ptr<T> service) {
    byType_[std::type_index(typeid(T))] = std::move(service);
  }
  template <class T>
  T* Get() const {
    auto it = byType_.find(std::type_index(typeid(T)));
    return it == byType_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  void Clear() { byType_.clear(); }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> byType_;
};

}  // namespace gf::engine
