// Conventions shared by all procedure code: the per-thread module constants, the
// debug text of an error, and the debug lines written under OV_DEBUG.
#pragma once

#include <string>
#include <string_view>

#include "ov/result.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptError;
using ov::ScriptResult;
using ov::ScriptValue;

// The Int 10: the default largest number of rows and columns of a matrix input.
ScriptResult read_max_dimension();
// The Float 1.0: the residual of a check that finds a result wrong or cannot evaluate it.
ScriptResult read_failure_residual();
// The same constant as a double, for code that needs the number itself.
double failure_residual();

// The debug form of an error: the kind's name and, for the kinds with a message, the
// message quoted and escaped inside parentheses: Unsupported("work limit").
void fmt_script_error_debug(const ScriptError& error, std::string& sink);
std::string script_error_debug_text(const ScriptError& error);

// OV_DEBUG counts when present, whatever its value; it is looked up at every use.
bool debug_enabled();
// Writes one whole line (the text and a line break) to standard error.
void write_debug_line(std::string_view text);

// A residual as the debug lines print it: the shortest digits that read back to the
// same double, never an exponent ("1", "0.000000002", "NaN", "inf").
std::string format_residual(double residual);

}  // namespace la
