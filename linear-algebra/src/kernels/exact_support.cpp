#include "kernels/exact_support.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ov/ops.hpp"
#include "ov/subscript.hpp"

namespace la {

ov::ScriptStatus charge_steps(std::size_t n) {
  ov::StepBudget& b = ov::step_budget();
  if (b.step_count <= b.step_limit && b.step_limit - b.step_count >= n) {
    b.step_count += n;  // all n fit under the limit: the same as n single charges
    return ov::Ok{};
  }
  for (std::size_t i = 0; i < n; ++i) OV_TRY(ov::charge_step());
  return ov::Ok{};
}

namespace {
struct Account {
  bool open = false;
  double spent = 0;
};
thread_local Account account;
}  // namespace

double work_of_steps(std::uint64_t steps, double bits) {
  const double words = std::fmax(bits / 64, 1.0);
  return static_cast<double>(steps) * words * std::sqrt(words);
}

double work_of_short_steps(std::uint64_t steps, double bits) {
  return static_cast<double>(steps) * std::fmax(bits / 64, 1.0);
}

AnswerWork::AnswerWork() {
  if (account.open) return;
  account = Account{true, 0};
  opened_ = true;
}

AnswerWork::~AnswerWork() {
  if (opened_) account = Account{};
}

void charge_work(double work) {
  if (account.open) account.spent += work;
}

bool answer_work_open() { return account.open; }

double answer_work_left() {
  return account.open ? kAnswerWork - account.spent : std::numeric_limits<double>::infinity();
}

double longest_bits(std::span<const Rational> xs) {
  std::size_t bits = 0;
  for (const Rational& x : xs) {
    bits = std::max({bits, mpz_sizeinbase(x.get_num_mpz_t(), 2), mpz_sizeinbase(x.get_den_mpz_t(), 2)});
  }
  return static_cast<double>(bits);
}

double longest_bits(std::span<const ov::ExactInt> xs) {
  std::size_t bits = 0;
  for (const ov::ExactInt& x : xs) bits = std::max(bits, mpz_sizeinbase(x.get_mpz_t(), 2));
  return static_cast<double>(bits);
}

ScriptResult item_at(const ScriptValue& seq, std::int64_t index) {
  return ov::value_get_item(seq, ScriptValue::from_int(index));
}

}  // namespace la
