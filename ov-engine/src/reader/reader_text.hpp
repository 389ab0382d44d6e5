// Private: small text helpers shared by the reader's files.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov/builtins.hpp"
#include "ov/reader.hpp"

namespace ov::reader_detail {

// Whether the token is the word `word`, in any case (`word` lower-cased).
inline bool is_word(const Token& t, std::string_view word) { return t.kind == TokenKind::Word && t.word == word; }

// Whether the token is the mark `text`.
inline bool is_punct(const Token& t, std::string_view text) { return t.kind == TokenKind::Punct && t.text == text; }

// Whether the token at `k` is one of the words.
inline bool word_among(std::span<const Token> tokens, std::size_t k, std::initializer_list<std::string_view> words) {
  return k < tokens.size() && tokens[k].kind == TokenKind::Word &&
         std::find(words.begin(), words.end(), tokens[k].word) != words.end();
}

// Whether two tokens are alike in every field a reader reads.
inline bool same_token(const Token& a, const Token& b) {
  const bool same_value = a.value == b.value || (a.value != a.value && b.value != b.value);  // NaN alike
  return a.kind == b.kind && a.spaced == b.spaced && a.opens_line == b.opens_line && same_value && a.text == b.text &&
         a.word == b.word && a.written == b.written;
}

// The token sequences being read on the thread, each while a reading of it is under way
// (`TokensRead`): tokens that lie where they lay are the same tokens while that reading
// lasts, for nothing frees or changes what a reader reads. Each reading has a mark of its
// own, never given again.
namespace tokens_read_detail {
struct Open {
  const Token* data;
  std::size_t size;
  std::size_t mark;
  std::shared_ptr<const std::vector<Token>> copy;  // made for the first store that keeps them
};
inline thread_local std::vector<Open> open;
inline thread_local std::size_t last_mark = 0;
}  // namespace tokens_read_detail

// The mark of the reading under way of these very tokens; 0 where none is.
inline std::size_t mark_of_reading(std::span<const Token> tokens) {
  for (const tokens_read_detail::Open& o : tokens_read_detail::open)
    if (o.data == tokens.data() && o.size == tokens.size()) return o.mark;
  return 0;
}

// A copy of the tokens for a store to keep them by: one for every store that keeps
// something of the same reading, which all read the same version of the question.
inline std::shared_ptr<const std::vector<Token>> copy_of_reading(std::span<const Token> tokens) {
  for (tokens_read_detail::Open& o : tokens_read_detail::open)
    if (o.data == tokens.data() && o.size == tokens.size()) {
      if (!o.copy) o.copy = std::make_shared<const std::vector<Token>>(tokens.begin(), tokens.end());
      return o.copy;
    }
  return std::make_shared<const std::vector<Token>>(tokens.begin(), tokens.end());
}

// A reading of a question's tokens, under way while this lives: made by a reader that asks
// many things of the tokens it was handed, where they live and stay as they are until it
// returns, so that what is kept of them is found by the reading's mark.
class TokensRead {
 public:
  explicit TokensRead(std::span<const Token> tokens) {
    if (mark_of_reading(tokens) != 0) return;
    tokens_read_detail::open.push_back({tokens.data(), tokens.size(), ++tokens_read_detail::last_mark, nullptr});
    opened_ = true;
  }
  ~TokensRead() {
    if (opened_) tokens_read_detail::open.pop_back();
  }
  TokensRead(const TokensRead&) = delete;
  TokensRead& operator=(const TokensRead&) = delete;

 private:
  bool opened_ = false;
};

// What a reader reads of a question's tokens, kept on the thread for the last few token
// sequences it read: the readers of one question ask for it again and again, of the
// question as asked and of the few versions they read it as (its values in place, its
// namings first). Each answer is a copy, so that no later reading changes what a caller
// holds. Tokens under a reading are found by its mark, others by comparing every token;
// what is read is read under a reading of its tokens, for it asks them much.
template <typename T, std::size_t N = 16>
class KeptByTokens {
 public:
  template <typename Read>
  T get(std::span<const Token> tokens, Read read) {
    return kept(tokens, read);
  }

  // `use` called on what is kept of the tokens, read first where nothing is, without a
  // copy; `use` asks nothing of this store.
  template <typename Read, typename Use>
  decltype(auto) look(std::span<const Token> tokens, Read read, Use use) {
    return use(static_cast<const T&>(kept(tokens, read)));
  }

 private:
  struct Kept {
    bool filled = false;
    std::size_t mark = 0;  // of a reading its tokens were read or found under
    std::shared_ptr<const std::vector<Token>> tokens;
    T value;
  };

  template <typename Read>
  T& kept(std::span<const Token> tokens, Read& read) {
    const std::size_t mark = mark_of_reading(tokens);
    if (mark != 0)
      for (Kept& k : kept_)
        if (k.filled && k.mark == mark) return k.value;
    for (Kept& k : kept_)
      if (k.filled && std::equal(tokens.begin(), tokens.end(), k.tokens->begin(), k.tokens->end(), same_token)) {
        if (mark != 0) k.mark = mark;
        return k.value;
      }
    const TokensRead reading(tokens);
    // Read before a slot is taken: the reading may ask this very store of other tokens.
    T value = read();
    Kept& slot = kept_[next_];
    next_ = (next_ + 1) % N;
    slot.tokens = copy_of_reading(tokens);
    slot.value = std::move(value);
    slot.mark = mark_of_reading(tokens);
    slot.filled = true;
    return slot.value;
  }

  std::array<Kept, N> kept_;
  std::size_t next_ = 0;
};

// Whether the word is "fit" as normalise_word reads it ("fit", "fits").
bool is_fit_word(std::string_view word);

// The word without its apostrophes ("don't" -> "dont"), a possessive as the noun it is
// made of ("Jacobi's" -> "jacobi", as "Newton's" is "newton" once its "s" is dropped).
inline std::string without_apostrophes(std::string_view word) {
  if (word.find('\'') == std::string_view::npos) return std::string(word);
  if (word.size() > 3 && word.ends_with("'s")) word.remove_suffix(2);
  return replace_char_in_str(word, U'\'', "");
}

// Calls f on every piece of `text` split at `separator`, empty pieces included.
template <typename F>
void for_each_piece(std::string_view text, char separator, F f) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      f(text.substr(start));
      return;
    }
    f(text.substr(start, end - start));
    start = end + 1;
  }
}

// Calls f on every piece of a word split at its hyphens ("least-squares" gives "least"
// and "squares"), empty pieces included; a word without a hyphen has none.
template <typename F>
void for_each_hyphen_piece(std::string_view word, F f) {
  if (word.find('-') != std::string_view::npos) for_each_piece(word, '-', f);
}

// "[" + text + "]", built without the temporaries that make g++ warn.
inline std::string in_brackets(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('[');
  out.append(text);
  out.push_back(']');
  return out;
}

// The text of tokens [first, last] as the question writes them, so that what the reader
// says quotes the user: a blank where one stood, a sign read as another as it was typed.
inline std::string written_text(std::span<const Token> t, std::size_t first, std::size_t last) {
  std::string out;
  for (std::size_t k = first; k <= last && k < t.size(); ++k) {
    if (k > first && t[k].spaced) out.push_back(' ');
    out += t[k].written.empty() ? t[k].text : t[k].written;
  }
  return out;
}

// Lists typed with an empty place: an empty entry ("[1, , 3]", "(1, , 3)", "[[1, , 0],
// [2, 3, 1]]") or an empty row among rows ("[[1, 2], [], [3, 4]]"). Such a value is no
// list of numbers, and no other value may take its place: it goes into its input as
// typed, for the engine to refuse by its place as it refuses it in a form. Its JSON holds
// "" in each empty entry and [] for each empty row, and serves for its sizes alone.
// Implemented in list_reader.cpp.
bool has_empty_place(const JsonValue& list);
// An empty entry of such a list: "", as the engine reads an empty text in a list.
inline bool is_empty_place(const JsonValue& v) { return v.is_string() && v.as_string().empty(); }
// A bracket or parenthesised group read as a list: a list of numbers as
// `parse_bracket_list` reads it, else one typed with an empty place; nothing for any
// other group.
std::optional<JsonValue> parse_stated_list(std::string_view text);
// The depth of a list, its first entries followed down: 1 for [1, 2] and [], 2 for
// [[1, 2]] and [[]]; 0 for a value that is no list. Implemented in list_reader.cpp.
std::size_t list_depth(const JsonValue& list);
// The input value that hands a list typed with an empty place on as typed, in the
// engine's vector or matrix grammar with every empty place where it was typed ("1, , 3",
// "[[1, , 0], [2, 3, 1]]"); nothing for a list without one.
std::optional<InputValue> empty_place_input(const JsonValue& list);
// The question with each run of rows in square brackets of one length, one after the
// other (one a line, or as the Ask box joins such lines, a blank apart) or joined by ";",
// made one matrix ("[1, 2, 3]" / "[4, 5, 6]" is "[[1, 2, 3], [4, 5, 6]]", "[1 2]" / "[3
// 4]" is "[1 2; 3 4]"), and where each matrix so made stands; nothing where it writes no
// such rows.
struct RowsAsMatrices {
  std::vector<Token> tokens;
  std::vector<std::size_t> matrices;
};
std::optional<RowsAsMatrices> bracketed_rows_as_matrix(std::span<const Token> tokens);

// Whether the number at `p` labels a part of a course or a text the question refers to,
// standing right after a noun that names one ("from lecture 7", "in section 2.4", both
// ends of "Exercises 3-6"): no value of the problem. A number the question writes on into
// a term or a row of data ("problem 2x + y = 3", "table 1 2 3") is none. Implemented in
// stated_values.cpp.
bool labels_a_reference(std::span<const Token> t, std::size_t p);

// Where the noun of a reference stands before the number at `p`: right before it ("lecture
// 7") or abbreviated before its "." ("Ex. 2.4"); nothing where none does. Implemented in
// stated_values.cpp.
std::optional<std::size_t> reference_noun_before(std::span<const Token> t, std::size_t p);

}  // namespace ov::reader_detail
