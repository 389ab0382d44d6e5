/*
 * Holds two script constants per thread, the debug text of script errors, and helpers for writing
 * diagnostics to stderr. The readers fill a thread's cell on first use and hand back a copy, so a
 * caller cannot change the stored result. Error text is built by appending to a caller's string:
 * the kind's name, then for some kinds the message in quotes with unprintable characters escaped.
 * write_debug_line does not ask debug_enabled itself, so a caller that wants silence by default
 * has to test it first.
 */
#include "la/conventions.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace la {
namespace {

// One cell per constant and thread, made on the thread's first read and never written again.
thread_local std::optional<ScriptResult> t_max_dimension;
thread_local std::optional<ScriptResult> t_failure_residual;

ScriptResult init_max_dimension() { return ScriptValue::from_int(10); }
ScriptResult init_failure_residual() { return ScriptValue::from_float(1.0); }

bool is_printable(UChar32 c) {
  // The plain space belongs to U_SPACE_SEPARATOR, which the switch rejects, so it has to be let
  // through first. Other spaces of that category, such as U+00A0, end up escaped.
  if (c == ' ') return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED:
      return false;
    default:
      return true;
  }
}

void append_hex_escape(std::string& sink, std::uint32_t c) {
  char buf[16];
  // A 32-bit value has at most 8 hex digits, so the buffer cannot run out and the error code may
  // be dropped.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, c, 16);
  (void)ec;
  sink += "\\u{";
  sink.append(buf, end);
  sink += '}';
}

void append_quoted(std::string& sink, std::string_view text) {
  sink += '"';
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto n = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < n) {
    std::int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) {  // a byte that is not UTF-8: shown by its value
      append_hex_escape(sink, s[start]);
      continue;
    }
    switch (c) {
      case '"': sink += "\\\""; break;
      case '\\': sink += "\\\\"; break;
      case '\t': sink += "\\t"; break;
      case '\r': sink += "\\r"; break;
      case '\n': sink += "\\n"; break;
      case '\0': sink += "\\0"; break;
      default:
        if (is_printable(c)) sink.append(text.substr(start, i - start));
        else append_hex_escape(sink, static_cast<std::uint32_t>(c));
    }
  }
  sink += '"';
}

}  // namespace

ScriptResult read_max_dimension() {
  if (!t_max_dimension) t_max_dimension.emplace(init_max_dimension());
  return *t_max_dimension;
}

ScriptResult read_failure_residual() {
  if (!t_failure_residual) t_failure_residual.emplace(init_failure_residual());
  return *t_failure_residual;
}

double failure_residual() {
  ScriptResult r = read_failure_residual();
  // The fallback repeats the number in init_failure_residual; change the two together.
  return r.ok() ? r.value().as_float() : 1.0;
}

void fmt_script_error_debug(const ScriptError& error, std::string& sink) {
  sink += ov::error_kind_name(error.kind());
  if (!ScriptError::carries_text(error.kind())) return;
  sink += '(';
  append_quoted(sink, error.message());
  sink += ')';
}

std::string script_error_debug_text(const ScriptError& error) {
  std::string text;
  fmt_script_error_debug(error, text);
  return text;
}

bool debug_enabled() { return std::getenv("OV_DEBUG") != nullptr; }

void write_debug_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string format_residual(double residual) {
  if (std::isnan(residual)) return "NaN";
  if (std::isinf(residual)) return residual > 0 ? "inf" : "-inf";
  char buf[512];  // a double written without exponent needs at most ~330 digits
  // Fixed format without a precision gives the shortest digits that read back as the same double,
  // so 1e-7 prints as 0.0000001.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, residual, std::chars_format::fixed);
  if (ec != std::errc()) return "NaN";
  return std::string(buf, end);
}

}  // namespace la
