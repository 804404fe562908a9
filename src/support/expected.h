// A small value-or-error type. The toolchain's C++20 library has no
// std::expected, and errors must stay values across module boundaries.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace velmora {

// An error that carries a message naming what failed.
struct Error {
  std::string message;
  friend bool operator==(const Error&, const Error&) = default;
};

// Marks an error on its way into an Expected. The wrapper picks the failure constructor, so it
// works even where T and E are the same type.
template <typename E>
class Unexpected {
 public:
  explicit Unexpected(E error) : error_(std::move(error)) {}
  E& error() & { return error_; }
  const E& error() const& { return error_; }
  E&& error() && { return std::move(error_); }

 private:
  E error_;
};

template <typename E>
Unexpected(E) -> Unexpected<E>;

inline Unexpected<Error> make_error(std::string message) {
  return Unexpected<Error>(Error{std::move(message)});
}

template <typename T, typename E = Error>
class [[nodiscard]] Expected {
 public:
  using value_type = T;
  using error_type = E;

  // Accepts whatever T can be built from, so a function can return a plain value. Expected itself
  // is excluded, since this template would otherwise compete with the copy and move constructors.
  template <typename U = T,
            typename = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                        !std::is_same_v<std::remove_cvref_t<U>, Expected>>>
  Expected(U&& value) : storage_(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT
  // Builds alternative 1 by index, because a lookup by type would be ambiguous when T and E
  // coincide.
  template <typename G>
  Expected(Unexpected<G> error)  // NOLINT(google-explicit-constructor)
      : storage_(std::in_place_index<1>, std::move(error).error()) {}

  bool has_value() const { return storage_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  // std::get checks the alternative: reading the value of a failed result, also through * or ->,
  // throws std::bad_variant_access. Test has_value() first.
  T& value() & { return std::get<0>(storage_); }
  const T& value() const& { return std::get<0>(storage_); }
  T&& value() && { return std::get<0>(std::move(storage_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Throws in the same way when a value is held.
  E& error() & { return std::get<1>(storage_); }
  const E& error() const& { return std::get<1>(storage_); }
  E&& error() && { return std::get<1>(std::move(storage_)); }

 private:
  std::variant<T, E> storage_;
};

// Success without a value.
template <typename E>
class [[nodiscard]] Expected<void, E> {
 public:
  Expected() = default;
  template <typename G>
  Expected(Unexpected<G> error)  // NOLINT(google-explicit-constructor)
      : error_(std::move(error).error()), failed_(true) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  // Unlike the primary template this does not throw on success; it yields the default-constructed
  // E, so failed_ alone decides the outcome.
  const E& error() const& { return error_; }
  E&& error() && { return std::move(error_); }

 private:
  E error_{};
  bool failed_ = false;
};

using Status = Expected<void, Error>;

}  // namespace velmora
