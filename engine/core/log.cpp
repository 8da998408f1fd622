#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gf::engine {

void Log::DropOldest() {
  first_ = (first_ + 1) % kMaxKeptLines;
  --count_;
}

void Log::Write(std::string_view line) {
  if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  if (!text_) {
    text_.reset(new char[kKeptTextBytes]);
    spans_.reset(new Span[kMaxKeptLines]);
  }
  const size_t size = std::min(line.size(), kKeptTextBytes);
  if (count_ == kMaxKeptLines) DropOldest();
  // The text is a ring of whole lines: the lines after head_ are older than those before it.
  if (head_ + size > kKeptTextBytes) {
    // No room before the end: the older lines at the end give way and the text starts again at 0.
    while (count_ > 0 && Oldest().start >= head_) DropOldest();
    head_ = 0;
  }
  while (count_ > 0 && Oldest().start >= head_ && Oldest().start < head_ + size) DropOldest();
  // A line that starts at head_ or before but reaches past it can only be newer: nothing to drop.
  std::memcpy(text_.get() + head_, line.data(), size);
  spans_[(first_ + count_) % kMaxKeptLines] = {head_, size};
  ++count_;
  head_ += size;
  linesStale_ = true;
}

const std::vector<std::string>& Log::lines() const {
  if (linesStale_) {
    lines_.clear();
    lines_.reserve(count_);
    for (size_t i = 0; i < count_; ++i) {
      const Span& s = spans_[(first_ + i) % kMaxKeptLines];
      lines_.emplace_back(text_.get() + s.start, s.size);
    }
    linesStale_ = false;
  }
  return lines_;
}

void Log::Clear() {
  first_ = count_ = head_ = 0;
  lines_.clear();
  linesStale_ = false;
}

}  // namespace gf::engine
