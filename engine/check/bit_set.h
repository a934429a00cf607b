// One bit per number from 0 to size - 1: which records or blocks a walk has met.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace vx::check {

class BitSet {
 public:
  explicit BitSet(int64_t size) : words_(static_cast<size_t>(size / 64 + 1)) {}
  // Sets the bit; whether it was set before.
  bool test_and_set(int64_t n) {
    uint64_t& word = words_[static_cast<size_t>(n / 64)];
    const uint64_t bit = uint64_t{1} << (n % 64);
    const bool was = (word & bit) != 0;
    word |= bit;
    return was;
  }
  bool test(int64_t n) const { return (words_[static_cast<size_t>(n / 64)] >> (n % 64) & 1) != 0; }

 private:
  std::vector<uint64_t> words_;
};

// The same, for several threads setting bits at once.
class SharedBitSet {
 public:
  explicit SharedBitSet(int64_t size) : words_(static_cast<size_t>(size / 64 + 1)) {}
  bool test_and_set(int64_t n) {
    const uint64_t bit = uint64_t{1} << (n % 64);
    return (words_[static_cast<size_t>(n / 64)].fetch_or(bit, std::memory_order_relaxed) & bit) != 0;
  }
  // Sets the bits of word `word` given in `bits`; false when one of them was set already.
  bool set_all_new(int64_t word, uint64_t bits) {
    return (words_[static_cast<size_t>(word)].fetch_or(bits, std::memory_order_relaxed) & bits) == 0;
  }
  bool test(int64_t n) const {
    return (words_[static_cast<size_t>(n / 64)].load(std::memory_order_relaxed) >> (n % 64) & 1) != 0;
  }

 private:
  std::vector<std::atomic<uint64_t>> words_;
};

}  // namespace vx::check
