// For a capability that moves the letters of a text along the alphabet (a shift cipher
// and its kin): one bar per letter position, how many places the letter moved between
// the user's text and the answer's text. Drawn from the user's own answer alone.
#include "figure_inputs.hpp"
#include "ov/ascii.hpp"
#include "ov/figures_general.hpp"

namespace ov {
namespace {

constexpr std::size_t kMaxBars = 40;
constexpr std::size_t kMaxLetters = 400;

using detail::ascii_upper;
using detail::is_ascii_letter;

// The ASCII letters of a text in order; bytes of other characters are never letters.
std::string letters_of(std::string_view text) {
  std::string out;
  for (char c : text)
    if (is_ascii_letter(c)) out += c;
  return out;
}

}  // namespace

std::optional<DrawnFigure> draw_letter_shift(const PlannerContext& context) {
  for (const NamedInput& input : context.inputs) {
    const InputInfo* info = find_input_info(context, input.name);
    if (info == nullptr || info->type != "text") continue;
    const auto text = figure_input_value_text(input.value);
    if (!text) return std::nullopt;  // a text input holding a list or an object: nothing to read
    const std::string in = letters_of(*text);
    const std::size_t n = in.size();
    if (n < 2 || n > kMaxLetters) continue;
    for (const FigureOutput& out : context.outputs) {
      if (!out.value.is_string()) continue;
      const std::string shifted = letters_of(out.value.as_string());
      if (shifted.size() != n) continue;

      std::vector<std::string> labels;
      BarSeries bars;
      for (std::size_t i = 0; i < n && i < kMaxBars; ++i) {
        labels.push_back(std::string{in[i], shifted[i]});
        const int shift = ((ascii_upper(shifted[i]) - ascii_upper(in[i])) % 26 + 26) % 26;
        bars.values.emplace_back(static_cast<double>(shift));
      }
      DrawnFigure fig;
      fig.body = draw_bars(labels, std::span(&bars, 1), {}, "Letter (in, out)", "Shift in the alphabet",
                           context.answer_line);
      fig.title = "How far each letter of " + input.name + " moves";
      fig.caption = "For each letter of " + input.name + " and the same position of " + out.symbol +
                    ": how many places along the alphabet (A to Z, wrapping round) it moved" +
                    (n > kMaxBars ? " (first 40 letters)" : "") + ".";
      return fig;
    }
  }
  return std::nullopt;
}

}  // namespace ov
