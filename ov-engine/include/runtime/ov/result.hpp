// Errors as values: every fallible runtime operation returns a ScriptResultOf<T>.
// Implemented in src/value/value.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace ov {

enum class ErrorKind : std::uint8_t {
  Value = 0,
  ZeroDivision = 1,
  Overflow = 2,
  Type = 3,
  Key = 4,
  Index = 5,
  Unsupported = 6,
  Other = 7,
};

// The runtime's error: a kind and, for Value, Type, Key, Unsupported and Other, a text.
// The text lives behind one pointer so that a result stays small on the hot path.
class ScriptError {
 public:
  ScriptError(ErrorKind kind, std::string text)
      : kind_(kind), text_(carries_text(kind) ? std::make_unique<std::string>(std::move(text)) : nullptr) {}
  explicit ScriptError(ErrorKind kind) : kind_(kind) {}
  ScriptError(const ScriptError& other)
      : kind_(other.kind_), text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
  ScriptError(ScriptError&&) noexcept = default;
  ScriptError& operator=(const ScriptError& other) {
    if (this != &other) *this = ScriptError(other);
    return *this;
  }
  ScriptError& operator=(ScriptError&&) noexcept = default;

  static ScriptError value(std::string text) { return {ErrorKind::Value, std::move(text)}; }
  static ScriptError type(std::string text) { return {ErrorKind::Type, std::move(text)}; }
  static ScriptError key(std::string text) { return {ErrorKind::Key, std::move(text)}; }
  static ScriptError unsupported(std::string text) { return {ErrorKind::Unsupported, std::move(text)}; }
  static ScriptError other(std::string text) { return {ErrorKind::Other, std::move(text)}; }
  static ScriptError zero_division() { return ScriptError(ErrorKind::ZeroDivision); }
  static ScriptError overflow() { return ScriptError(ErrorKind::Overflow); }
  static ScriptError index() { return ScriptError(ErrorKind::Index); }

  ErrorKind kind() const { return kind_; }
  // The message; empty for the kinds that carry none.
  std::string_view message() const { return text_ ? std::string_view(*text_) : std::string_view(); }

  static constexpr bool carries_text(ErrorKind k) {
    return k == ErrorKind::Value || k == ErrorKind::Type || k == ErrorKind::Key || k == ErrorKind::Unsupported ||
           k == ErrorKind::Other;
  }

  friend bool operator==(const ScriptError& a, const ScriptError& b) {
    return a.kind_ == b.kind_ && a.message() == b.message();
  }

 private:
  ErrorKind kind_;
  std::unique_ptr<std::string> text_;
};

// Name of an error kind as the debug lines print it ("Value", "ZeroDivision", ...).
std::string_view error_kind_name(ErrorKind kind);

// The "no result" payload of operations that only succeed or fail.
struct Ok {};

// Either a T or a ScriptError. Small and move-only-friendly; no exceptions are involved.
template <class T>
class [[nodiscard]] ScriptResultOf {
 public:
  ScriptResultOf(const T& v) : ok_(true) { new (&value_) T(v); }
  ScriptResultOf(T&& v) : ok_(true) { new (&value_) T(std::move(v)); }
  ScriptResultOf(ScriptError e) : ok_(false) { new (&error_) ScriptError(std::move(e)); }
  template <class U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, T> &&
             !std::is_same_v<std::decay_t<U>, ScriptError>)
  ScriptResultOf(U&& v) : ok_(true) {
    new (&value_) T(std::forward<U>(v));
  }
  ScriptResultOf(const ScriptResultOf& o) : ok_(o.ok_) {
    if (ok_) new (&value_) T(o.value_);
    else new (&error_) ScriptError(o.error_);
  }
  ScriptResultOf(ScriptResultOf&& o) noexcept : ok_(o.ok_) {
    if (ok_) new (&value_) T(std::move(o.value_));
    else new (&error_) ScriptError(std::move(o.error_));
  }
  ScriptResultOf& operator=(ScriptResultOf o) noexcept {
    destroy();
    ok_ = o.ok_;
    if (ok_) new (&value_) T(std::move(o.value_));
    else new (&error_) ScriptError(std::move(o.error_));
    return *this;
  }
  ~ScriptResultOf() { destroy(); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }

  T& value() & { return value_; }
  const T& value() const& { return value_; }
  T&& value() && { return std::move(value_); }
  const ScriptError& error() const& { return error_; }
  ScriptError&& error() && { return std::move(error_); }

 private:
  void destroy() {
    if (ok_) value_.~T();
    else error_.~ScriptError();
  }
  union {
    T value_;
    ScriptError error_;
  };
  bool ok_;
};

using ScriptStatus = ScriptResultOf<Ok>;

}  // namespace ov

// Unwraps a ScriptResultOf inside a function that itself returns a ScriptResultOf:
// on error the error is returned upward, otherwise the expression yields the value.
//   ScriptValue sum = OV_TRY(op_add(a, b));
#define OV_TRY(...)                                           \
  ({                                                          \
    auto ov_try_result_ = (__VA_ARGS__);                      \
    if (!ov_try_result_.ok()) return std::move(ov_try_result_).error(); \
    std::move(ov_try_result_).value();                        \
  })
