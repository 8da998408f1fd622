#pragma once
// Which copies of one pool entry may be free, by their place in the entry's list, and the first
// of them in that order: one bit per copy and one bit per word of copies that has any set, so the
// first is found in a few word reads however many copies the entry holds (64 × 64 per summary
// word). The pool marks a copy when it goes inactive and clears it when it hands it out.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gf::game {

class FreeCopyIndex {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Copies 0..count-1 are known; new ones start not free.
  void Resize(size_t count) {
    bits_.resize((count + 63) / 64, 0);
    summary_.resize((bits_.size() + 63) / 64, 0);
    count_ = count;
  }
  size_t size() const { return count_; }

  void MarkFree(size_t copy) {
    if (copy >= count_) return;
    bits_[copy / 64] |= uint64_t{1} << (copy % 64);
    summary_[copy / 4096] |= uint64_t{1} << ((copy / 64) % 64);
  }
  void MarkTaken(size_t copy) {
    if (copy >= count_) return;
    uint64_t& word = bits_[copy / 64];
    word &= ~(uint64_t{1} << (copy % 64));
    if (word == 0) summary_[copy / 4096] &= ~(uint64_t{1} << ((copy / 64) % 64));
  }
  // The lowest copy marked free, or kNone.
  size_t First() const {
    for (size_t s = 0; s < summary_.size(); ++s) {
      if (summary_[s] == 0) continue;
      const size_t word = s * 64 + static_cast<size_t>(std::countr_zero(summary_[s]));
      return word * 64 + static_cast<size_t>(std::countr_zero(bits_[word]));
    }
    return kNone;
  }

 private:
  std::vector<uint64_t> bits_;
  std::vector<uint64_t> summary_;
  size_t count_ = 0;
};

}  // namespace gf::game
