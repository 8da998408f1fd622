#pragma once
// Whether this build runs under the address sanitizer. Memory the engine keeps for reuse (routine
// frames, Bullet's blocks) goes straight back to the heap there instead, so the sanitizer still
// catches a use after free.

namespace gf::engine {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace gf::engine
