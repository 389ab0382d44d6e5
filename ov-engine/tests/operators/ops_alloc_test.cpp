// Operations on the inline kinds (Bool, Int, Float, Complex) must not allocate: every
// allocation of this executable, through operator new or GMP, is counted.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "number_support.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"

namespace {
// Counts calls from both sources, operator new and GMP.
std::size_t g_allocations = 0;
// Adds up the sizes requested from GMP. Releases don't lower it, so a difference between two
// readings is the total requested in between, not the amount still held.
std::size_t g_gmp_bytes = 0;

void* counted_gmp_alloc(std::size_t n) {
  ++g_allocations;
  g_gmp_bytes += n;
  return std::malloc(n);
}
// The full new size is added, not just the growth, so repeated resizing can't hide a large number.
void* counted_gmp_realloc(void* p, std::size_t, std::size_t n) {
  ++g_allocations;
  g_gmp_bytes += n;
  return std::realloc(p, n);
}
void counted_gmp_free(void* p, std::size_t) { std::free(p); }
}  // namespace

// Replaces the global operator for the whole executable, including the standard library and the
// test framework. A request for zero bytes must still yield a distinct non-null pointer, hence the
// 1.
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The replaced operator new above allocates with malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// The sized form has to be replaced too, since the language may call either one for the same
// block.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace ov {
namespace {

using namespace testing_support;

TEST(InlineKinds, OperatorsAllocateNothing) {
  // GMP's default functions also use malloc and free, so a block obtained before this switch can
  // still be released after it.
  mp_set_memory_functions(counted_gmp_alloc, counted_gmp_realloc, counted_gmp_free);
  const ScriptValue i = I(7), j = I(-3), t = B(true), x = F(2.5), y = F(-0.5), z = C(1, 1);
  struct Case {
    const char* what;
    // The callables are built together with the table, before any counter is read, so storage they
    // need is not charged to an operation.
    std::function<ScriptResult()> run;
  } cases[] = {
      {"Int + Int", [&] { return op_add(i, j); }},
      {"Int - Bool", [&] { return op_sub(i, t); }},
      {"Int * Int", [&] { return op_mul(i, j); }},
      {"Int / Int", [&] { return op_truediv(i, j); }},
      {"Int // Int", [&] { return op_floordiv(i, j); }},
      {"Int % Float", [&] { return op_mod(i, y); }},
      {"Float + Float", [&] { return op_add(x, y); }},
      {"Int * Float", [&] { return op_mul(i, x); }},
      {"Complex * Int", [&] { return op_mul(z, i); }},
      {"Complex / Complex", [&] { return op_truediv(z, z); }},
      {"Int < Float", [&] { return op_lt(i, x); }},
      {"Int <= Int", [&] { return op_le(i, j); }},
      {"-Int", [&] { return op_neg(i); }},
      {"Int ** Int", [&] { return op_pow(i, I(20)); }},
      {"Float ** Float", [&] { return op_pow(x, y); }},
      {"Complex ** Int", [&] { return op_pow(z, I(5)); }},
      {"Int & 1", [&] { return op_bitand_one(j); }},
      {"Int >> 1", [&] { return op_rshift_one(j); }},
      {"sqrt", [&] { return math_call("sqrt", x); }},
      {"floor", [&] { return math_call("floor", x); }},
      {"gamma", [&] { return math_call("gamma", x); }},
      {"hypot", [&] { return math_hypot(i, x); }},
      {"cmath sqrt", [&] { return cmath_sqrt(z); }},
  };
  for (const auto& c : cases) {
    // Read afresh for each case, immediately before the call, so that one failing operation
    // doesn't make the following ones fail as well.
    const std::size_t before = g_allocations;
    ScriptResult r = c.run();
    EXPECT_TRUE(r.ok()) << c.what;
    EXPECT_EQ(g_allocations, before) << c.what;
  }
  // The counter itself works: an overflow into a BigInt allocates.
  const std::size_t before = g_allocations;
  // INT64_MAX + 1 is 2^63, one too large for an Int.
  ASSERT_TRUE(op_add(I(INT64_MAX), I(1)).ok());
  EXPECT_GT(g_allocations, before);
}

// Oversized exact results are refused from the operand sizes alone: the numbers that
// would have been built are never allocated, not even in part.
TEST(OversizedResults, RefusedBeforeAllocation) {
  // Installed again because this test may be run alone or before the other one.
  mp_set_memory_functions(counted_gmp_alloc, counted_gmp_realloc, counted_gmp_free);
  ExactInt two_big;
  // 2^2097152 has 2097153 bits. Its square, 2^4194304, needs 4194305 bits, just one over the limit
  // of 4194304, so that row tests the edge.
  mpz_setbit(two_big.get_mpz_t(), 2097152);
  const ScriptValue big = exact_int_to_value(two_big);
  // A power of two has no factor 3, so the rational is already in lowest terms without
  // canonicalize.
  const ScriptValue fraction = new_fraction_value(Rational(two_big, ExactInt(3)));
  struct Case {
    const char* what;
    std::function<ScriptResult()> run;
  } cases[] = {
      {"2 ** 4194305", [] { return op_pow(I(2), I(4194305)); }},
      {"2 ** 4294967296", [] { return op_pow(I(2), I(4294967296)); }},
      {"3 ** (2**62)", [] { return op_pow(I(3), I(std::int64_t{1} << 62)); }},
      {"2**2097152 squared", [&] { return op_mul(big, big); }},
      {"2**2097152 ** 3", [&] { return op_pow(big, I(3)); }},
      {"Fraction(2**2097152, 3) ** 3", [&] { return op_pow(fraction, I(3)); }},
  };
  for (const auto& c : cases) {
    const std::size_t before = g_gmp_bytes;
    ScriptResult r = c.run();
    EXPECT_TRUE(Fails(r, ErrorKind::Unsupported, "an integer beyond 64 bits")) << c.what;
    // The bound leaves room for small temporaries. The smallest of the refused results would need
    // over 524,000 bytes, so even a fraction of it would exceed 1024. The error message isn't
    // counted, as its text does not come from GMP.
    EXPECT_LT(g_gmp_bytes - before, 1024u) << c.what;
  }
}

}  // namespace
}  // namespace ov
