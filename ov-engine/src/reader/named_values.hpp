// Private: the values a question names ("A = [[1, 2], [3, 4]]", "Let M be [2 1; 1 3]",
// "where k = 3", "the matrix A given by [[...]]"), each naming read by the one recogniser of
// naming.hpp, and the question read as if each value it uses were written where its name
// stands. Implemented in named_values.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "naming.hpp"
#include "ov/json.hpp"
#include "ov/reader.hpp"

namespace ov::reader_detail {

// A value the question names once: the name as written and the token of the value. A
// context value is one the question never speaks of again while it says which values it
// asks about, by writing them or by their names ("Let u = (9, 9, 9). Find the cross
// product of (1, 2, 3) and (4, 5, 6)."): it fills no input but one of its own name that
// the question leaves empty.
struct NamedValue {
  std::string name;
  Token value;
  bool context = false;
  bool in_words = false;  // written in place of its name where the question speaks of it as a word
  std::size_t times_spoken_of = 0;  // the times the question speaks of its name, past its naming
};

// A name given a value the reader cannot read, and what is wrong with it (`UnreadNaming`).
struct UnreadValue {
  std::string name;
  std::string reason;
};

// The context namings of a question (see `NamedValue`), for the readers to set aside, and
// the names it speaks of as values and never gives one (`names_never_given`): where there
// are such names, no context value fills an input, for it might stand in for one of them.
struct QuestionContext {
  std::vector<Naming> namings;
  std::vector<std::string> never_given;
};

// A question and the values it names.
struct NamedValues {
  std::vector<NamedValue> values;  // in the order the question names them
  // The question with each named value it uses written where its name stands, its naming
  // left out: "Let M = [[1, 2], [3, 4]]. Find the LU decomposition of M." reads as "Find
  // the LU decomposition of [[1, 2], [3, 4]].", and "... of A = [[1, 2], [3, 4]]." as "...
  // of [[1, 2], [3, 4]]."; a number named where it is spoken of keeps its name ("by k =
  // -2"). Context namings stay, for the readers to set aside. Nothing when that is the
  // question as written. This version, `asked`, `bare` and `nouned` are the documented
  // forms', made only where they read them: for a question that gives a value to every name
  // it speaks of as one, and this one only where `asked` is nothing.
  std::optional<std::vector<Token>> in_place;
  // The question as asked: `in_place` with the context namings left out too ("Let B = ....
  // Find the inverse of [[2, 1], [1, 1]]." reads as "Find the inverse of [[2, 1], [1,
  // 1]]."). Nothing when the question names no context value.
  std::optional<std::vector<Token>> asked;
  // The question as asked with the names of the numbers it names where it speaks of them
  // left out too ("Scale (3, 1) by c = -2." reads as "Scale (3, 1) by -2."). Nothing when
  // it names no number so.
  std::optional<std::vector<Token>> bare;
  // The question as the general readers read it: the values of the clauses that name them
  // where their names stand, each a list as a list in square brackets, for a named value is
  // a vector and never a point (x, y); a naming where its value is spoken of, and a context
  // naming, stay as written. Nothing when no value moves.
  std::optional<std::vector<Token>> for_readers;
  // The question as asked with each list it speaks of by a bare name spoken of with its
  // noun ("Let v = (1, 2, 2). Find the magnitude of v." reads as "Find the magnitude of the
  // vector (1, 2, 2)."), as the documented forms write it. Nothing when no such name.
  std::optional<std::vector<Token>> nouned;
  // The request alone, asked of the one list the sentences before it name and nothing else:
  // "Let A = [[1, 2], [3, 4]]. Find its determinant." and "A: [[1, 2], [3, 4]]. Find the
  // determinant of A." read as "Find the determinant of [[1, 2], [3, 4]].", as the documented
  // forms write it. Nothing for any other question.
  std::optional<std::vector<Token>> request_of_value;
  // The question's context (`question_context`): its context namings and the names it
  // speaks of as values and never gives one (`names_never_given`); and those of them it
  // gives a value it cannot read ("v = ()", "v = (1, 2, three)"), each with what is wrong
  // with that value.
  QuestionContext context;
  std::vector<UnreadValue> unread;
  // The tokens of the namings the values were read from, each name to its value's end;
  // empty where the question has no clause that names values.
  std::vector<bool> in_naming;
};

// The values the question names, and the question read with them in place. A list value
// (a matrix or a vector) is written in place of its name only where the name stands as a
// word of the sentence ("of M", "M and N"); one that the question also writes in a formula
// ("det(B)", "B - A", "u x v") keeps its name and its naming, so that the formula is read
// as written, and so does a name the question never speaks of again ("Let u = ... and v =
// .... Find the cross product."). A number is written in place of its name everywhere
// ("A^k" -> "A^3", "rank-k" -> "rank-1"). A name given twice names nothing. A name stands
// as one only as a word of its own: not the "x" of "2 x 2", the "D" of "3-D" or the "R" of
// "in R^3".
NamedValues read_named_values(std::span<const Token> tokens);

// The context of a question, read from the same namings as its named values.
QuestionContext question_context(std::span<const Token> tokens);

// The one reason given for a name the question never gives a value: "the question never
// gives w a value"; for one given a value the reader cannot read, what is wrong with that
// value (`UnreadNaming`).
std::string never_given_reason(std::string_view name);

// Whether every input whose symbol the question gives a value as its name ("u = (1, 2)"
// for the input u, in either case, as the explicit assignments read it) holds that value,
// or the value of another name the question speaks of as a word, which its words put
// there ("the dot product of v and w" for the inputs u and v). A
// question read with its values in place answers only so: a user who names values as a
// capability's inputs says by the names where each goes, where the words do not. Context
// values say nothing of it.
bool gives_each_name_its_value(std::span<const NamedInput> inputs, std::span<const NamedValue> named);

// Whether an input holds the value the token writes: the same number, or a list of the
// same numbers however it is written.
bool holds_value(const InputValue& input, const Token& value);

// The one message of an input given two values, each as the question writes it: "k is
// given twice, as 5 and 2".
std::string given_twice(std::string_view name, std::string_view first, std::string_view second);

// The finite number an input holds; nothing for any other value.
std::optional<double> held_number(const InputValue& value);
// A number as the message of an input given twice writes it: "2" for a whole number, else
// the shortest text that reads back to it.
std::string written_number(double value);

// Where the question names a number by an input's symbol, in either case, and never speaks
// of it again ("Let k = 5 and A = [[1, 2], [3, 4]]. Find A^2."), or only where the number
// takes its name's place ("... Find A^2 and A^k."), while the input holds another number
// the question writes (the exponent of "A^2", "starting from 3", "with 4 subintervals",
// an end of "over [0, 2]"), the message of that input given twice, the named number
// first; nothing where every such input holds its named number, or the value of another
// name the question speaks of. What the question writes is the value read, but which of
// the two the user means is for the user to say. A list named so and never spoken of is
// another value, no input's ("Let u = (9, 9, 9). Find the cross product of (1, 2, 3) and
// (4, 5, 6).").
std::optional<std::string> number_given_twice(std::span<const NamedInput> inputs, std::span<const NamedValue> named);

// The names the question gives the values of a reading's inputs, as a JSON object: input
// symbol -> name, for every input whose value came from one name: the input of the name's
// own symbol, or any input that holds the value where the question writes that value
// nowhere else (`tokens`, the question as written). A name fills at most as many inputs as
// the question speaks of it, or one: "b = 2 ... from a to b" fills b, and the n of
// "2-point" is no b's. Empty when the question names none of them.
JsonValue question_names_of(std::span<const NamedInput> inputs, const NamedValues& named,
                            std::span<const Token> tokens);

// The names of the context values (named and never spoken of again) that no input of a
// reading holds, as a JSON list in the order the question names them ("u" of "Let u = (9,
// 9, 9). Find the cross product of (2, 0, 1) and (1, 3, 0)."): a page that shows the
// reading gives them to none of its values. A number named by an input's symbol is that
// input's, given twice, and not listed. On the reading of a written system (`system`),
// also the numbers written into its equations where their names stand, which no input
// holds either ("b" of "Let b = 2. Solve x + y = b, x - y = 0.", whose right-hand side is
// no b of the question's).
JsonValue unused_names_of(std::span<const NamedInput> inputs, std::span<const NamedValue> named, bool system = false);

}  // namespace ov::reader_detail
