#pragma once
#include <cstdint>

namespace gf::engine {

// The range of values a reflected enum accepts from data, declared beside the enum in its own
// namespace (found by argument-dependent look-up):
//   enum class ImageType : int32_t { Simple, Filled };
//   GF_ENUM_RANGE(ImageType, Simple, Filled)
// An enum without one loads any 32-bit value.
struct EnumRange {
  int32_t first, last;
};
#define GF_ENUM_RANGE(E, firstValue, lastValue)                                       \
  constexpr ::gf::engine::EnumRange ReflectedEnumRange(E) {                           \
    return {static_cast<int32_t>(E::firstValue), static_cast<int32_t>(E::lastValue)}; \
  }

}  // namespace gf::engine
