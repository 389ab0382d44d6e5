// Private: what the model declares of the shape of a list input (a matrix's size, a
// vector's length, a symmetric matrix), and whether a value the question states has it.
// The reader holds these against the values it places, and `ask` against the lists a
// question states. Implemented in declared_shapes.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/reader_index.hpp"

namespace ov::reader_detail {

using ov::DeclaredSizes;

// What the model fixes about the sizes of a list input: a vector's lengths when it
// declares both the least and the greatest ("2 or 3 entries"); a matrix's size when its
// meaning or an assumption of the capability writes one, an assumption that names the
// input ("A is 2 x 2") or none; a square matrix where its meaning calls it one ("a
// square matrix") or an assumption begins so ("A is square and nonsingular"), or a
// symmetric one. A limit ("at most 10 x 10") fixes nothing.
// `words`, where given, are the procedure's (the index's), which hold what its inputs
// declare (`read_declared_shapes`); without them it is read from the model's texts.
DeclaredSizes declared_sizes(const Procedure& procedure, const InputSpec& input, const ProcedureWords* words = nullptr);

// Reads what each input of the procedure declares of its shape into `words`, which already
// hold the content words of the inputs' meanings.
void read_declared_shapes(const Procedure& procedure, ProcedureWords& words);

inline bool within(std::uint64_t n, std::uint64_t least, std::uint64_t most) { return least <= n && n <= most; }

// Whether the rows of a whole matrix value (each a list) have the declared sizes.
bool matrix_fits(const DeclaredSizes& sizes, const JsonArray& rows);

// Why the declared form or sizes of a vector or matrix input refuse a whole value placed
// into it ("A must be 2 x 2, but the question's matrix is 3 x 3", "A must be a matrix,
// but the question's value is a vector"), or nothing when they take it.
std::optional<std::string> shape_refusal(const Procedure& procedure, const InputSpec& input, const JsonValue& value,
                                         const ProcedureWords* words = nullptr);

// Whether the input is a matrix the model declares symmetric and the value a square
// matrix that is not: in its meaning ("a symmetric matrix"), or in an assumption that
// begins with it ("A is symmetric positive definite").
bool symmetry_refuses(const Procedure& procedure, const InputSpec& input, const JsonValue& value,
                      const ProcedureWords* words = nullptr);

// Whether a capability refuses a value for this input by what it declares of its shape:
// its sizes, or a symmetric matrix ("a symmetric matrix", "A is symmetric") for a square
// value that is not.
bool shape_refuses(const Procedure& procedure, const InputSpec& input, const JsonValue& value,
                   const ProcedureWords* words = nullptr);

}  // namespace ov::reader_detail
