// Random texts for the robustness tests: up to `max_pieces` pieces drawn from a list of
// the fragments a reader treats specially, joined with nothing between them.
#pragma once

#include <random>
#include <span>
#include <string>

namespace ov::test {

inline std::string random_pieces(std::mt19937& rng, std::span<const char* const> pieces, int max_pieces) {
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, max_pieces);
  std::string text;
  for (int n = length(rng); n > 0; --n) text += pieces[piece(rng)];
  return text;
}

}  // namespace ov::test
