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
// low-rank approximation) is held to one bound on all of its work: the exact Gram
// matrix, the Sturm sequences and counts that place its singular values, every try at
// a precision, and a second settle of the same factors at another scale. Each stage
// charges its work to the thread's account, in products of two 64-bit words: an
// operation on two numbers of w words counts as w^1.5 of them, as GMP multiplies
// numbers of some dozens to some hundreds of words, and one of such a number with a
// short one (a point, a small multiplier) as w. A Sturm sequence is counted at the size
// of its members, which grow to many times the bits of the polynomial's coefficients.
// The work is counted from the steps charged and the sizes of the numbers, never timed,
// so that one request is answered alike on every machine. The tries at rising
// precisions take only what the stages before them left, and stop where the next would
// pass it; no stage is cut short, for none has an answer without it.

// The work of one answer: some 0.8 s on a desktop core for everything it does, about
// 1 s on a server core, where the account runs at 3e5 to 4e5 word products a
// millisecond; the check that runs the body again included (it finds the body's numbers
// kept).
inline constexpr double kAnswerWork = 3.2e8;

// The work of `steps` operations on numbers of `bits` bits (one word at least).
double work_of_steps(std::uint64_t steps, double bits);
// The work of `steps` operations of a number of `bits` bits with one of a word or a few:
// linear in its length.
double work_of_short_steps(std::uint64_t steps, double bits);

// The thread's account for one answer, open for the life of the first of these made on
// the thread (a body opens it; stages it calls charge it).
class AnswerWork {
 public:
  AnswerWork();
  ~AnswerWork();
  AnswerWork(const AnswerWork&) = delete;
  AnswerWork& operator=(const AnswerWork&) = delete;

 private:
  bool opened_ = false;
};

// Adds to the open account (nothing where none is open).
void charge_work(double work);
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
template <class Bits, class Stage>
auto counted_stage(Bits bits, Stage stage, StepCost cost = StepCost::kLongByLong) {
  const std::uint64_t before = ov::step_budget().step_count;
  auto result = stage();
  const std::uint64_t steps = ov::step_budget().step_count - before;
  if (steps > 0 && answer_work_open())
    charge_work(cost == StepCost::kLongByLong ? work_of_steps(steps, bits()) : work_of_short_steps(steps, bits()));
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
