// libzvalue for C++ (17 or later): a value type with operators, results that hold a value or a
// status, evaluate() of one pair or of arrays, the names of outcomes and branches, and the table
// session. Header-only over the C API of zvalue.h, so that
// nothing of the C++ library crosses the shared library's interface.
#ifndef ZVALUE_ZVALUE_HPP
#define ZVALUE_ZVALUE_HPP

#include <zvalue/zvalue.h>

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zv {

// What value() throws for a failed result.
class error : public std::runtime_error {
 public:
  explicit error(zv_status status) : std::runtime_error(zv_status_text(status)), status_(status) {}
  zv_status status() const noexcept { return status_; }

 private:
  zv_status status_;
};

// A value or the status of its failure, used as std::optional is.
template <typename T>
class result {
 public:
  result(T value) : value_(value), status_(ZV_OK) {}
  result(zv_status status) : status_(status) {}

  bool has_value() const noexcept { return status_ == ZV_OK; }
  explicit operator bool() const noexcept { return has_value(); }
  zv_status status() const noexcept { return status_; }
  // Only for a result that has a value.
  const T& operator*() const noexcept { return value_; }
  const T* operator->() const noexcept { return &value_; }
  const T& value() const {
    if (!has_value()) throw error(status_);
    return value_;
  }
  T value_or(T other) const { return has_value() ? value_ : other; }

 private:
  T value_{};
  zv_status status_;
};

class real;
namespace detail {
template <typename Operation>
result<real> apply(Operation operation, zv_real a);
template <typename Operation>
result<real> apply(Operation operation, zv_real a, zv_real b);
}  // namespace detail

// The 48-bit value; a default one is 0.
class real {
 public:
  real() noexcept : raw_{} {}
  // The six bytes of the storage form, as they lie in a file.
  explicit real(zv_real raw) noexcept : raw_(raw) {}
  static result<real> from_double(double value) {
    zv_real raw;
    const zv_status status = zv_from_double(value, &raw);
    if (status != ZV_OK) return status;
    return real(raw);
  }
  static result<real> from_text(std::string_view text) {
    zv_real raw;
    const zv_status status = zv_from_text_n(text.data(), text.size(), &raw);
    if (status != ZV_OK) return status;
    return real(raw);
  }

  const zv_real& raw() const noexcept { return raw_; }
  double to_double() const noexcept { return zv_to_double(raw_); }
  // The shortest text that reads back.
  std::string text() const {
    char buffer[ZV_TEXT_SIZE];
    zv_to_text(raw_, buffer, sizeof buffer);
    return buffer;
  }
  // Fixed notation with decimals decimals (0 to 11).
  std::string fixed(int decimals) const {
    char buffer[ZV_TEXT_SIZE];
    if (zv_to_fixed_text(raw_, decimals, buffer, sizeof buffer) != ZV_OK) {
      throw std::invalid_argument("zv::real::fixed: decimals below 0");
    }
    return buffer;
  }

  friend result<real> operator+(real a, real b) { return detail::apply(zv_add, a.raw_, b.raw_); }
  friend result<real> operator-(real a, real b) { return detail::apply(zv_sub, a.raw_, b.raw_); }
  friend result<real> operator*(real a, real b) { return detail::apply(zv_mul, a.raw_, b.raw_); }
  friend result<real> operator/(real a, real b) { return detail::apply(zv_div, a.raw_, b.raw_); }
  friend real operator-(real a) noexcept { return *detail::apply(zv_negate, a.raw_); }

  // By value: every zero equals every other.
  friend int compare(real a, real b) noexcept {
    int order = 0;
    zv_compare(a.raw_, b.raw_, &order);
    return order;
  }
  friend bool operator==(real a, real b) noexcept { return compare(a, b) == 0; }
  friend bool operator!=(real a, real b) noexcept { return compare(a, b) != 0; }
  friend bool operator<(real a, real b) noexcept { return compare(a, b) < 0; }
  friend bool operator<=(real a, real b) noexcept { return compare(a, b) <= 0; }
  friend bool operator>(real a, real b) noexcept { return compare(a, b) > 0; }
  friend bool operator>=(real a, real b) noexcept { return compare(a, b) >= 0; }

 private:
  zv_real raw_;
};

namespace detail {
template <typename Operation>
result<real> apply(Operation operation, zv_real a) {
  zv_real out;
  const zv_status status = operation(a, &out);
  if (status != ZV_OK) return status;
  return real(out);
}
template <typename Operation>
result<real> apply(Operation operation, zv_real a, zv_real b) {
  zv_real out;
  const zv_status status = operation(a, b, &out);
  if (status != ZV_OK) return status;
  return real(out);
}
// The first failure of two operands, which an operation on them passes on.
inline zv_status failureOf(const result<real>& a, const result<real>& b) {
  return a ? b.status() : a.status();
}
}  // namespace detail

// On results, so that a formula reads as one expression; a failed operand fails the result.
inline result<real> operator+(const result<real>& a, const result<real>& b) {
  if (!a || !b) return detail::failureOf(a, b);
  return *a + *b;
}
inline result<real> operator-(const result<real>& a, const result<real>& b) {
  if (!a || !b) return detail::failureOf(a, b);
  return *a - *b;
}
inline result<real> operator*(const result<real>& a, const result<real>& b) {
  if (!a || !b) return detail::failureOf(a, b);
  return *a * *b;
}
inline result<real> operator/(const result<real>& a, const result<real>& b) {
  if (!a || !b) return detail::failureOf(a, b);
  return *a / *b;
}

inline real abs(real a) noexcept {
  return *detail::apply(zv_abs, a.raw());
}
inline real frac(real a) noexcept {
  return *detail::apply(zv_frac, a.raw());
}
inline real sin(real a) noexcept {
  return *detail::apply(zv_sin, a.raw());
}
inline real cos(real a) noexcept {
  return *detail::apply(zv_cos, a.raw());
}
inline result<real> ln(real a) {
  return detail::apply(zv_ln, a.raw());
}
inline result<real> exp(real a) {
  return detail::apply(zv_exp, a.raw());
}

inline std::string_view version() noexcept {
  return zv_version();
}

// One evaluation of z, with its steps when they were asked for.
class evaluation {
 public:
  explicit evaluation(const zv_evaluation& raw) noexcept : raw_(raw) {}

  const zv_evaluation& raw() const noexcept { return raw_; }
  zv_outcome outcome() const noexcept { return raw_.outcome; }
  // Why betta or c could not be read.
  zv_status fault() const noexcept { return raw_.fault; }
  zv_branch branch() const noexcept { return raw_.branch; }
  real betta() const noexcept { return real(raw_.betta); }
  real c() const noexcept { return real(raw_.c); }
  std::optional<real> x() const {
    if (!raw_.has_x) return std::nullopt;
    return real(raw_.x);
  }
  std::optional<real> z() const {
    if (raw_.outcome != ZV_OUTCOME_VALUE) return std::nullopt;
    return real(raw_.z);
  }
  // The answer as the dialogue shows it.
  std::string_view text() const noexcept { return raw_.text_utf8; }
  std::string_view text_cp866() const noexcept { return raw_.text_cp866; }
  const zv_step& step(int index) const { return raw_.steps[checked(index)]; }
  static std::string_view step_name(int index) { return zv_step_name(checked(index)); }

 private:
  static int checked(int index) {
    if (index < 0 || index >= ZV_STEP_COUNT) throw std::out_of_range("zv::evaluation: step");
    return index;
  }
  zv_evaluation raw_;
};

inline evaluation evaluate(real betta, real c, bool with_steps = false) {
  zv_evaluation raw;
  zv_evaluate(betta.raw(), c.raw(), with_steps ? ZV_WITH_STEPS : 0u, &raw);
  return evaluation(raw);
}
// The two texts as the program reads typed numbers; the outcome says which one is no number.
inline evaluation evaluate(std::string_view betta, std::string_view c, bool with_steps = false) {
  zv_evaluation raw;
  zv_evaluate_text_n(betta.data(), betta.size(), c.data(), c.size(),
                     with_steps ? ZV_WITH_STEPS : 0u, &raw);
  return evaluation(raw);
}

// The evaluation of count pairs of doubles at once (libzvalue 1.1), as zv_evaluate_array gives
// it: for each pair its outcome, branch, x and z (NaN where there is none), written to each
// array that is not null. Throws zv::error for a null betta or c when count is not 0, having
// written nothing.
inline void evaluate_array(const double* betta, const double* c, std::size_t count,
                           zv_outcome* outcome, zv_branch* branch = nullptr, double* x = nullptr,
                           double* z = nullptr) {
  const zv_status status = zv_evaluate_array(betta, c, count, outcome, branch, x, z);
  if (status != ZV_OK) throw error(status);
}

// The names of an outcome ("no value") and of a branch ("greater"; "" for ZV_BRANCH_NONE), as
// zvalue-table writes the branch (libzvalue 1.1). Throw std::out_of_range for a value outside
// the enumeration.
inline std::string_view outcome_name(zv_outcome outcome) {
  const char* name = zv_outcome_name(outcome);
  if (name == nullptr) throw std::out_of_range("zv::outcome_name: outcome");
  return name;
}
inline std::string_view branch_name(zv_branch branch) {
  const char* name = zv_branch_name(branch);
  if (name == nullptr) throw std::out_of_range("zv::branch_name: branch");
  return name;
}

// A table session (libzvalue 1.1), ended with its object. The sink is any object with
// rows(std::string_view), message(std::string_view) and note(std::string_view), each given the
// texts that zv_table_sink's functions are; they must not throw.
template <typename Sink>
class table_session {
 public:
  explicit table_session(Sink& sink, const zv_table_options* options = nullptr) {
    const zv_table_sink callbacks{&rows, &message, &note, &sink};
    const zv_status status = zv_table_begin(options, &callbacks, &raw_);
    if (status != ZV_OK) throw error(status);
  }
  table_session(const table_session&) = delete;
  table_session& operator=(const table_session&) = delete;
  ~table_session() {
    if (raw_ != nullptr) zv_table_end(raw_);
  }

  void feed(std::string_view bytes) { zv_table_feed(session(), bytes.data(), bytes.size()); }
  // The rest of the rows; 0, or 1 when a record was invalid. Once.
  int end() {
    const int status = zv_table_end(session());
    raw_ = nullptr;
    return status;
  }

 private:
  zv_table* session() const {
    if (raw_ == nullptr) throw std::logic_error("zv::table_session: ended");
    return raw_;
  }
  static void rows(void* user, const char* bytes, size_t size) {
    static_cast<Sink*>(user)->rows(std::string_view(bytes, size));
  }
  static void message(void* user, const char* text, size_t size) {
    static_cast<Sink*>(user)->message(std::string_view(text, size));
  }
  static void note(void* user, const char* text, size_t size) {
    static_cast<Sink*>(user)->note(std::string_view(text, size));
  }

  zv_table* raw_ = nullptr;
};

}  // namespace zv

#endif  // ZVALUE_ZVALUE_HPP
