// The normal form of a word and the content words of a text. The rules are a few fixed
// endings, not a stemmer: "matrices" becomes "matrice" and does not meet "matrix".
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/ascii.hpp"
#include "ov/builtins.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"
#include "reader_text.hpp"

namespace ov {

std::string normalise_word(std::string_view word) {
  for (const GreekLetterName& g : GREEK_LETTER_NAMES)
    if (word == g.letter) return std::string(g.name);
  if (word == "times") return std::string(word);
  const std::size_t n = detail::count_scalars(word);
  if (n <= 3) return std::string(word);
  if (n >= 5 && word.ends_with("ies")) return std::string(word.substr(0, word.size() - 3)) + "y";
  if (word.ends_with("s") && !word.ends_with("ss") && !word.ends_with("us") && !word.ends_with("is"))
    return std::string(word.substr(0, word.size() - 1));
  return std::string(word);
}

std::vector<std::string> content_words(std::string_view text) { return content_words(tokenize_question(text)); }

std::vector<std::string> content_words(std::span<const Token> tokens) {
  std::vector<std::string> out;
  for (const Token& token : tokens) {
    if (token.kind != TokenKind::Word) continue;
    const std::string w = reader_detail::without_apostrophes(token.word);
    std::string nw = normalise_word(w);
    const bool stop = in_word_list(STOP_WORDS, w) || in_word_list(STOP_WORDS, nw);
    if (!stop) out.push_back(std::move(nw));
    reader_detail::for_each_hyphen_piece(w, [&](std::string_view piece) {
      if (!piece.empty() && !in_word_list(STOP_WORDS, piece)) out.push_back(normalise_word(piece));
    });
  }
  return out;
}

namespace reader_detail {

bool is_fit_word(std::string_view word) {
  // Most words are not: their first letters tell so before the word is normalised.
  return word.starts_with("fit") && normalise_word(word) == "fit";
}

namespace {

// The word two pieces make where a capability's name writes them as one ("pseudo" and
// "inverse", "eigen" and "values"): pieces of three letters or more, the first no word of
// the index itself. Nothing otherwise, nor for a word only other texts write ("non" and
// "singular": the property asked stays as typed).
std::optional<std::string> joined_word(const ReaderIndex& index, std::string_view first, std::string_view second) {
  constexpr std::size_t kShortestPiece = 3;
  const auto letters = [](std::string_view piece) {
    return piece.size() >= kShortestPiece &&
           std::all_of(piece.begin(), piece.end(), [](char c) { return detail::is_ascii_letter(static_cast<unsigned char>(c)); });
  };
  if (!letters(first) || !letters(second) || index.word_weights.contains(std::string(first))) return std::nullopt;
  std::string word(first);
  word.append(second);
  const std::string normal = normalise_word(word);
  if (!index.word_weights.contains(normal) ||
      std::none_of(index.titles.begin(), index.titles.end(), [&](const TitleWords& title) {
        return std::binary_search(title.words.begin(), title.words.end(), normal);
      }))
    return std::nullopt;
  return word;
}

// The adjective the capabilities' texts make of a name before the method it names ("Gauss
// elimination" is the Gaussian elimination they write), so that the method is not read as
// another one that bears the same name ("Gauss-Seidel").
std::optional<std::string> adjective_of_name(const ReaderIndex& index, const Token& name, const Token& next) {
  if (name.word != "gauss" || next.kind != TokenKind::Word || next.word != "elimination" || !next.spaced ||
      next.opens_line)
    return std::nullopt;
  std::string adjective = name.word + "ian";
  if (!index.word_weights.contains(normalise_word(adjective))) return std::nullopt;
  return adjective;
}

// The method a question names by two names joined, each capitalised, where no capability's
// name holds both and one holds the last ("Gauss-Jacobi" is the Jacobi iteration, while
// "Gauss-Seidel" and "Gauss-Legendre" are methods of their own): that last name, so that the
// first is no word the method's capability lacks, nor the method another one's that bears it.
std::optional<std::string> method_of_last_name(const ReaderIndex& index, const Token& t) {
  const std::size_t hyphen = t.word.find('-');
  if (hyphen == std::string::npos) return std::nullopt;
  const std::string_view first = std::string_view(t.word).substr(0, hyphen);
  const std::string_view last = std::string_view(t.word).substr(hyphen + 1);
  // The dash between them may be typed as another character than the word's "-".
  if (t.text.size() <= first.size() + last.size()) return std::nullopt;
  const auto name = [](std::string_view word, char initial) {
    return word.size() >= 3 && initial >= 'A' && initial <= 'Z' &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  };
  if (!name(first, t.text[0]) || !name(last, t.text[t.text.size() - last.size()])) return std::nullopt;
  const auto holds = [](const TitleWords& title, std::string_view word) {
    return std::binary_search(title.words.begin(), title.words.end(), word);
  };
  bool holds_last = false;
  for (const TitleWords& title : index.titles) {
    if (!holds(title, last)) continue;
    if (holds(title, first)) return std::nullopt;
    holds_last = true;
  }
  if (!holds_last) return std::nullopt;
  return std::string(last);
}

// The two words a hyphenated word is where a capability's name writes them apart and none
// writes them joined ("divided-difference" of "Newton divided differences"): pieces of
// three letters or more. Nothing otherwise.
std::optional<std::pair<std::string, std::string>> words_apart(const ReaderIndex& index, const Token& t) {
  const std::size_t hyphen = t.word.find('-');
  if (hyphen == std::string::npos || t.word.find('-', hyphen + 1) != std::string::npos) return std::nullopt;
  const std::string whole = normalise_word(t.word);
  if (std::any_of(index.titles.begin(), index.titles.end(), [&](const TitleWords& title) {
        return std::binary_search(title.words.begin(), title.words.end(), whole);
      }))
    return std::nullopt;
  const std::string first = t.word.substr(0, hyphen);
  const std::string second = t.word.substr(hyphen + 1);
  const auto letters = [](std::string_view piece) {
    return piece.size() >= 3 && std::all_of(piece.begin(), piece.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  };
  if (!letters(first) || !letters(second)) return std::nullopt;
  const std::string a = normalise_word(first);
  const std::string b = normalise_word(second);
  if (std::none_of(index.titles.begin(), index.titles.end(), [&](const TitleWords& title) {
        return std::binary_search(title.words.begin(), title.words.end(), a) &&
               std::binary_search(title.words.begin(), title.words.end(), b);
      }))
    return std::nullopt;
  return std::pair{first, second};
}

// The fit a question asks for where it calls it the best ("the line of best fit", "the
// best-fit line", "the parabola that fits best"): the least-squares fit is the best one, so
// "best" says nothing the fit does not, and read apart it is the word of another capability
// ("Best rank-k approximation"). The fit's own word, with the number of tokens it takes.
std::optional<std::pair<std::string, std::size_t>> fit_called_best(std::span<const Token> tokens, std::size_t i) {
  const auto next_word = [&](std::size_t k) {
    return k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Word && tokens[k + 1].spaced &&
           !tokens[k + 1].opens_line;
  };
  const std::string& word = tokens[i].word;
  if (word.starts_with("best-") && is_fit_word(std::string_view(word).substr(5))) return std::pair(word.substr(5), 1);
  if (word == "best" && next_word(i) && is_fit_word(tokens[i + 1].word)) return std::pair(tokens[i + 1].word, 2);
  if (is_fit_word(word) && next_word(i) && tokens[i + 1].word == "best") return std::pair(word, 2);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Token>> words_joined_as_the_index_writes(const ReaderIndex& index,
                                                                   std::span<const Token> tokens) {
  std::optional<std::vector<Token>> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    std::optional<std::string> word;
    std::size_t pieces = 1;
    if (t.kind == TokenKind::Word) {
      const std::size_t hyphen = t.word.find('-');
      if (hyphen != std::string::npos && t.word.find('-', hyphen + 1) == std::string::npos) {
        word = joined_word(index, std::string_view(t.word).substr(0, hyphen), std::string_view(t.word).substr(hyphen + 1));
      } else if (hyphen == std::string::npos && i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Word &&
                 tokens[i + 1].spaced && !tokens[i + 1].opens_line) {
        word = joined_word(index, t.word, tokens[i + 1].word);
        pieces = 2;
      }
    }
    if (!word && t.kind == TokenKind::Word && i + 1 < tokens.size()) word = adjective_of_name(index, t, tokens[i + 1]);
    if (!word && t.kind == TokenKind::Word) word = method_of_last_name(index, t);
    if (!word && t.kind == TokenKind::Word)
      if (auto fit = fit_called_best(tokens, i)) {
        word = std::move(fit->first);
        pieces = fit->second;
      }
    if (!word && t.kind == TokenKind::Word)
      if (auto apart = words_apart(index, t)) {
        if (!out) out.emplace(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(i));
        std::vector<Token> two = tokenize_question(apart->first + " " + apart->second);
        if (two.size() == 2) {
          two[0].spaced = t.spaced;
          two[0].opens_line = t.opens_line;
          for (Token& piece : two) out->push_back(std::move(piece));
          continue;
        }
        out->push_back(t);
        continue;
      }
    if (!word) {
      if (out) out->push_back(t);
      continue;
    }
    if (!out) out.emplace(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(i));
    // The word as the index writes it, its text as typed, so that what is quoted is the user's.
    Token joined = t;
    joined.word = std::move(*word);
    if (pieces == 2) joined.text += " " + tokens[i + 1].text;
    out->push_back(std::move(joined));
    i += pieces - 1;
  }
  return out;
}

}  // namespace reader_detail
}  // namespace ov
