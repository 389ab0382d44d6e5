/*
 * Keeps a per-thread account of the estimated work of one request, and charges steps in bulk to
 * the runtime's budget. An AnswerWork scope opens the account, charge_work adds to it, and
 * within_answer_work turns overspending into an error. The body's scope must end before the
 * check's begins, or the check counts as nested and the body's limit stays in force.
 */
#include "kernels/exact_support.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "ov/ops.hpp"
#include "ov/subscript.hpp"

namespace la {

ov::ScriptStatus charge_steps(std::size_t n) {
  ov::StepBudget& b = ov::step_budget();
  // The first test keeps the unsigned subtraction from wrapping once the count is past the limit.
  // With limit 10, count 8 and n = 3, only 2 fit, so the loop below charges singly.
  if (b.step_count <= b.step_limit && b.step_limit - b.step_count >= n) {
    b.step_count += n;  // all n fit under the limit: the same as n single charges
    return ov::Ok{};
  }
  for (std::size_t i = 0; i < n; ++i) OV_TRY(ov::charge_step());
  return ov::Ok{};
}

namespace {
enum class AccountState { kClosed, kOpen, kLeftForCheck };
struct Account {
  AccountState state = AccountState::kClosed;
  double spent = 0;
  std::uint64_t counted_steps = 0;  // steps whose work is charged
  double limit = kAnswerWork;       // what the part that runs may spend, with what is spent
};
thread_local Account account;

constexpr std::string_view kOutOfAnswerWork = "the work of one answer is spent";
}  // namespace

double work_of_steps(std::uint64_t steps, double bits) {
  // 256 bits make 4 words, so a step costs 4 * 2 = 8; anything up to 64 bits costs 1.
  const double words = std::fmax(bits / 64, 1.0);
  return static_cast<double>(steps) * words * std::sqrt(words);
}

double work_of_short_steps(std::uint64_t steps, double bits) {
  return static_cast<double>(steps) * std::fmax(bits / 64, 1.0);
}

AnswerWork::AnswerWork(Part part, double share) : part_(part) {
  // owner_ stays false here, so the destructor of a nested scope leaves the outer account open.
  if (account.state == AccountState::kOpen) return;
  owner_ = true;
  if (part == Part::kCheck && account.state == AccountState::kLeftForCheck) {
    account.state = AccountState::kOpen;
    // Only the limit is raised: what the body spent still counts against it.
    account.limit = kAnswerWork;
    return;
  }
  account = Account{AccountState::kOpen, 0, 0, part == Part::kBody ? share * kAnswerWork : kAnswerWork};
}

AnswerWork::~AnswerWork() {
  if (!owner_) return;
  if (part_ == Part::kBody) {
    account.state = AccountState::kLeftForCheck;
  } else {
    account = Account{};
  }
}

void charge_work(double work, std::uint64_t steps) {
  if (account.state != AccountState::kOpen) return;
  account.spent += work;
  account.counted_steps += steps;
}

// Only differences mean anything, since counted_steps restarts at 0 with a fresh account while
// step_count runs on.
std::uint64_t uncounted_steps() { return ov::step_budget().step_count - account.counted_steps; }

bool answer_work_open() { return account.state == AccountState::kOpen; }

double answer_work_left() {
  return answer_work_open() ? account.limit - account.spent : std::numeric_limits<double>::infinity();
}

ov::ScriptStatus within_answer_work() {
  if (answer_work_open() && account.spent > account.limit)
    return ov::ScriptError::unsupported(std::string(kOutOfAnswerWork));
  return ov::Ok{};
}

bool is_out_of_answer_work(const ov::ScriptError& e) {
  // The message alone tells this error from other Unsupported ones, so both functions must use the
  // same constant.
  return e.kind() == ov::ErrorKind::Unsupported && e.message() == kOutOfAnswerWork;
}

double longest_bits(std::span<const Rational> xs) {
  std::size_t bits = 0;
  for (const Rational& x : xs) {
    // GMP ignores the sign and gives 1 for zero; 5/1024 has 3 and 11 bits, so 11 counts. An empty
    // span yields 0, which the work formulas raise to one word.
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
