// Private: quantities a question writes as formulas of its values. A formula that some
// capability's result formula reads whole ("AB", "u x v", "A^-1") is that capability's
// question; one that none reads whole ("tr(AB)", "2A + B", "||u + v||"), or a quantity the
// words ask of a formula read whole ("the norm of u x v"), takes two steps or more, and no
// capability answers it: reading it as the capability of one part would compute something
// else. Implemented in written_formulas.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "notation.hpp"
#include "ov/model.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"

namespace ov::reader_detail {

// The question with each name it gives a formula of its values ("w = u x v", "C = AB",
// "v = 2u") written in parentheses where the question speaks of that name afterwards, its
// naming left out: "Let u = (1, 2, 0), v = (0, 1, 3) and w = u x v. Find the norm of w."
// reads as "Let u = (1, 2, 0), v = (0, 1, 3). Find the norm of (u x v).". Nothing when the
// question gives no such name, or speaks of none again.
std::optional<std::vector<Token>> formulas_in_place(std::span<const Token> tokens);

// The question with each vector it writes by its two end points, points it names ("ZM" for
// "Z is a point (-1, 8) and M is a point (2, 12)", "PQ" for "P(1, 2)" and "Q(3, 4)"), as
// the vector or its length, written as the difference of the two: "the magnitude of ZM"
// reads as "the magnitude of (M - Z)", "|PQ|" as "|Q - P|", "the vector PQ" as "the vector
// (Q - P)". Nothing when it writes none.
std::optional<std::vector<Token>> segments_in_place(std::span<const Token> tokens);

// The question with the value of each name a naming gives another name's value ("Let w =
// u.") written in that naming, where the other name is given one value, the first name is
// given no other, and the question speaks of both: "Let u = (1, 2, 3). Let w = u. Find the
// cross product of u and w." reads as "Let u = (1, 2, 3). Let w = (1, 2, 3). ...", so that
// w is given, by its own name. Nothing when the question renames no such value.
std::optional<std::vector<Token>> renamed_values_in_place(std::span<const Token> tokens);

// The question with a name given words that describe a quantity rather than a value ("Let
// n be the number of pivots of A = [[...]].") written as those words where the request asks
// for that name alone ("Find n."), the sentence that names it left out: the question reads
// as "Find the number of pivots of A = [[...]].". Nothing for any other question.
std::optional<std::vector<Token>> described_quantities_in_place(std::span<const Token> tokens);

// The place of the capability `key` among the index's capabilities, if it is there.
std::optional<std::size_t> entry_of(const ReaderIndex& index, std::string_view key);

// The question with a name given the inverse or the transpose of another in words ("B is
// the inverse of C", "Let B be the transpose of C") written as the formula it is given
// ("B = C^{-1}", "B = C^T"), which then stands for it where the question speaks of it;
// the other name given its value right there keeps it ("B is the inverse of C = [[...]]"
// as "B = C^{-1}, C = [[...]]"). Nothing where it gives none.
std::optional<std::vector<Token>> inverses_named_as_formulas(std::span<const Token> tokens);

// The question with the norm, length or magnitude of a formula of its values written as
// that formula between bars ("the norm of (u x v)" and "||u x v||" as "|u x v|"), where
// some capability's result formula is that very length (the parallelogram's area |u x v|,
// the distance |p - r|). Nothing for any other question.
std::optional<std::vector<Token>> lengths_between_bars(const Model& model, std::span<const Token> tokens);

// The question with each vector it writes as a transposed row and lists ("x1 = (4, 2, 2,
// 1)^T, x2 = ...") written as the vector itself: a column of those entries, no formula.
// Nothing where it writes none.
std::optional<std::vector<Token>> columns_as_written(std::span<const Token> tokens);

// The question with "the columns of M", M a matrix it writes or names, written as the
// vectors those columns are ("Are the columns of [[1, 2], [3, 4], [5, 6]] linearly
// independent?" as "Are the vectors [[1, 3, 5], [2, 4, 6]] linearly independent?"), for a
// capability that takes its vectors one per row. Nothing where it speaks of no columns so.
std::optional<std::vector<Token>> columns_read_as_vectors(std::span<const Token> tokens);

// The question with the transpose it asks a quantity of that the matrix and its transpose
// share ("the determinant of A^T", "the singular values of A^T", the rank of "A^T A")
// written as the matrix ("the determinant of A"): the matrix's own question, whose answer
// is the one asked. Nothing for any other question.
std::optional<std::vector<Token>> transpose_read_as_its_matrix(std::span<const Token> tokens);

// The sentence that says the request asks for a quantity that no capability of the model
// computes in one step: "the question writes 'tr(AB)', which no capability of this model
// computes in one step" for a formula of the question's values that no capability's
// result formula reads whole, or "the question asks for 'the norm of (u x v)', which ..."
// where the words ask another capability's result of a formula one capability reads.
// Nothing for any other question.
// `request` is the request the tokens write (`read_request`).
std::optional<std::string> formula_of_several_steps(const Model& model, const ReaderIndex& index,
                                                    std::span<const Token> tokens, const RequestAtoms& request);

}  // namespace ov::reader_detail
