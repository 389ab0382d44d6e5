// ASCII digit and letter tests and case changes, for texts whose letters are ASCII by rule
// (genotypes, shift ciphers, logic formulas); other bytes are never letters and keep their case.
// Inline, one of the text helpers of src/text/.
#pragma once

namespace ov::detail {

constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace ov::detail
