#pragma once
// A value or the reason it could not be made. Used for expected failures (missing file, bad data,
// shader compile error); programming mistakes assert instead.
#include <optional>
#include <string>
#include <utility>

namespace gf::engine {

template <class T>
class RenderResult {
 public:
  static RenderResult Ok(T value) { return RenderResult(std::move(value), {}); }
  static RenderResult Fail(std::string error) { return RenderResult(std::nullopt, std::move(error)); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  RenderResult(std::optional<T> value, std::string error)
      : value_(std::move(value)), error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

}  // namespace gf::engine
