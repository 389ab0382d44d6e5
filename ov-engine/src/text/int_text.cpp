// Decimal texts of integers, with the digit limit on exact integers.
#include <charconv>
#include <cstdint>
#include <string>

#include "ov/text.hpp"

namespace ov {
namespace {

// Counts digits only; a minus sign is not part of the limit.
constexpr std::size_t kIntTextDigitLimit = 4300;
// 2^14284 < 10^4300 and 2^14288 > 10^4301: only between these bit lengths does the
// decision need the digits themselves.
constexpr std::uint64_t kSurelyShortBits = 14284;
constexpr std::uint64_t kSurelyLongBits = 14288;

ScriptError digit_limit_error() {
  return ScriptError::value("Exceeds the limit (" + std::to_string(kIntTextDigitLimit) +
                            " digits) for integer string conversion; use sys.set_int_max_str_digits() to "
                            "increase the limit");
}

}  // namespace

// An int64 needs at most 20 characters, sign included, so the buffer can't run short.
std::string format_int(std::int64_t i) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i);
  (void)ec;
  return std::string(buf, end);
}

// mpz_sizeinbase leaves out the sign and may be one too high in base 10. The 2 extra bytes hold
// the sign and the terminator, and the resize cuts off what was not used.
std::string exact_int_decimal(const ExactInt& n) {
  std::string out(mpz_sizeinbase(n.get_mpz_t(), 10) + 2, '\0');
  mpz_get_str(out.data(), 10, n.get_mpz_t());
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

ScriptResultOf<std::string> format_big_int(const ExactInt& n) {
  const std::uint64_t bits = exact_int_bit_length(n);
  // Refusing by bit length first spares the costly conversion of huge values.
  if (bits > kSurelyLongBits) return digit_limit_error();
  std::string text = exact_int_decimal(n);
  // 10^4300 - 1 and 10^4300 both have 14285 bits, yet the first has 4300 digits and passes while
  // the second has 4301 and is refused.
  if (bits > kSurelyShortBits) {
    const std::size_t digits = text.size() - (text[0] == '-' ? 1 : 0);
    if (digits > kIntTextDigitLimit) return digit_limit_error();
  }
  return text;
}

}  // namespace ov
