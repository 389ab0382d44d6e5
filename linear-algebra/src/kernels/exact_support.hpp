// Pieces shared by the kernels: charging steps in bulk, the work account of one answer,
// and the few runtime operations on sequences they need.
#pragma once

#include <cstdint>
#include <span>

#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "ov/value.hpp"

namespace la {

using ov::Rational;
using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

// Charges n steps: at once when all fit under the limit, else one at a time up to the
// first that fails, so the count and the flag end as n single charges would leave them.
ov::ScriptStatus charge_steps(std::size_t n);

// ---- The work of one answer ----------------------------------------------------------
//
// An answer that settles its digits from exact numbers (the polar factors, a best
// low-rank approximation) is held to one bound on all the work of its request: the exact
// determinant or rank, the exact Gram matrix, the Sturm sequences and counts that place
// its singular values, every try at a precision, a second settle of the same factors at
// another scale, and the check that runs the body again (it finds the body's numbers
// kept, and adds little). Each stage charges its work to the thread's account, in
// products of two 64-bit words: an operation on two numbers of w words counts as w^1.5
// of them, as GMP multiplies numbers of some dozens to some hundreds of words, and one of
// such a number with a short one (a point, a small multiplier) as w. A Sturm sequence is
// counted at the size of its members, which grow to many times the bits of the
// polynomial's coefficients. Steps that a stage inside another has charged are counted
// once, by the inner one. The work is counted from the steps charged and the sizes of
// the numbers, never timed, so that one request is answered alike on every machine.
// The tries at rising precisions take only what the stages before them left, and stop
// where the next would pass it; a stage that finds the account spent stops the answer
// there (`within_answer_work`), so that no request runs on far past the bound.

// The work of one request: under a second on one core. A unit of the account takes five
// to eight instructions (the most where exact counts at long points and the tries at
// thousands of bits share the work), some 1.3e6 units a millisecond at 1e10 instructions
// a second; the costliest request answered spends some 7.5e8.
inline constexpr double kAnswerWork = 1.2e9;

// The work of `steps` operations on numbers of `bits` bits (one word at least).
double work_of_steps(std::uint64_t steps, double bits);
// The work of `steps` operations of a number of `bits` bits with one of a word or a few:
// linear in its length.
double work_of_short_steps(std::uint64_t steps, double bits);

// The thread's account for one request. The body opens it afresh and leaves it for the
// check of its answer, which takes it up (or opens one where no body left one) and
// closes it; a scope inside an open account adds nothing. The body may spend `share` of
// kAnswerWork: a half where its check cannot find the body's numbers kept and does the
// same work again, all of it otherwise; the check, what the body left. An account left
// by a body whose answer was refused, and so never checked, is charged and read by
// nothing until the next body opens a fresh one.
class AnswerWork {
 public:
  enum class Part { kBody, kCheck };
  explicit AnswerWork(Part part, double share = 1.0);
  ~AnswerWork();
  AnswerWork(const AnswerWork&) = delete;
  AnswerWork& operator=(const AnswerWork&) = delete;

 private:
  Part part_;
  bool owner_ = false;
};

// Adds to the open account (nothing where none is open); `steps`, the steps the work
// stands for, are not counted again by a stage around it.
void charge_work(double work, std::uint64_t steps = 0);
// The steps charged to the step budget less those whose work is already charged: a
// stage's own steps between two readings.
std::uint64_t uncounted_steps();

// The refusal-to-be of a stage that finds the account spent: an Unsupported error that
// the procedure turns into its refusal for work (is_out_of_answer_work).
ov::ScriptStatus within_answer_work();
bool is_out_of_answer_work(const ov::ScriptError& e);
// What the open account has left (infinity where none is open).
double answer_work_left();

// The bits of the longest numerator or denominator among `xs`, or of the longest of `xs`.
double longest_bits(std::span<const Rational> xs);
double longest_bits(std::span<const ov::ExactInt> xs);

// Whether an account is open on the thread.
bool answer_work_open();
// A stage's steps cost as products of two numbers of that size (`kLongByLong`), or as
// operations of such a number with a short one (`kLongByShort`): a polynomial's long
// coefficients times a point of a few words, a count of sign changes, a step of a root
// search at its own modest precision.
enum class StepCost { kLongByLong, kLongByShort };
// `stage()` run and charged to the open account: the steps it charged, as operations on
// numbers of `bits()` bits (asked only where it charged any and an account is open).
// Steps that stages inside it charged themselves are not counted again. A stage that
// leaves the account spent ends with within_answer_work's error.
template <class Bits, class Stage>
auto counted_stage(Bits bits, Stage stage, StepCost cost = StepCost::kLongByLong) -> decltype(stage()) {
  const std::uint64_t before = uncounted_steps();
  auto result = stage();
  const std::uint64_t steps = uncounted_steps() - before;
  if (steps > 0 && answer_work_open()) {
    charge_work(cost == StepCost::kLongByLong ? work_of_steps(steps, bits()) : work_of_short_steps(steps, bits()),
                steps);
    if (result.ok()) OV_TRY(within_answer_work());
  }
  return result;
}

// max(a, b) of doubles as the runtime's max() takes it: one comparison, charged, the
// first kept unless it is less than the second (so a NaN never replaces a choice).
inline ov::ScriptResultOf<double> runtime_max(double a, double b) {
  OV_TRY(ov::charge_step());
  return a < b ? b : a;
}

// x[i] for an integer index, through the runtime's subscription.
ScriptResult item_at(const ScriptValue& seq, std::int64_t index);

}  // namespace la
