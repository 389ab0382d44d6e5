// Figures of a solved answer as SVG documents: the records drawers read, the texts of
// numbers and labels, the document wrapper, the chart primitives and the drawers that
// work from the user's own answer (line and bar charts, matrix cells, vector outputs,
// points, vectors and complex roots in the plane).
// Implemented in src/figures/.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/json.hpp"
#include "ov/json_members.hpp"
#include "ov/model.hpp"

namespace ov {

struct Sampler;  // the what-if sampler of one figure build (ov/figure_sampler.hpp)

// ---- Records of one figure build ----------------------------------------------------------

// One output of an answer as drawers read it.
struct FigureOutput {
  std::string symbol;
  std::string unit;     // the unit the answer carries for it; empty for plain numbers
  std::string meaning;  // the declared meaning; empty when none is declared
  JsonValue value;
  // What each entry of a list is called where its page names the entries one by one (the
  // unknowns of a system, `EntrySymbols`); empty: the entries go by their places.
  std::vector<std::string> entry_symbols{};
};

// One declared input of the capability.
struct InputInfo {
  std::optional<double> lower;
  std::optional<double> upper;
  std::optional<InputSpec> spec;  // absent for a formula capability's symbol
  std::string symbol;
  std::string meaning;
  std::string type;  // "number" when the declaration leaves it empty
  std::string unit;
  std::vector<std::string> choices;
};

// A series a chart plots: a whole numeric output, or entry `index` of a list output.
struct SeriesRef {
  std::string symbol;
  std::optional<std::uint64_t> index;  // absent: the whole output
};

// One number a figure may change.
struct VariedInput {
  enum class Kind : std::uint8_t { Whole, Entry };
  Kind kind = Kind::Whole;
  std::uint64_t entry_index = 0;  // row-major for a matrix
  std::optional<double> lower;
  std::optional<double> upper;
  std::optional<double> step;
  bool matrix = false;
  std::uint64_t columns = 0;
  std::string name;
  std::string suffix;
  std::string label;
  std::string unit;
  std::vector<double> entries;
  std::vector<SeriesRef> series;
  std::optional<std::string> text_template;
  std::uint64_t span_start = 0;
  std::uint64_t span_end = 0;
  std::optional<std::string> shade_symbol;
  std::optional<std::vector<double>> allowed_values;
  double value = 0.0;
  bool integer = false;
  bool symmetric = false;
  bool logarithmic = false;
  bool walk = false;
};

// What every drawer reads of one figure build.
struct PlannerContext {
  std::string primary_symbol;
  std::vector<FigureOutput> outputs;
  std::vector<SeriesRef> default_series;
  std::string answer_line;
  std::vector<InputInfo> input_infos;
  std::optional<std::string> shade_output;
  std::span<const NamedInput> inputs;  // the request's inputs, borrowed
  // The answer's line on numbers below the double range where it says that a 0 it shows
  // may stand for a nonzero value (ov::says_zero_shown_for_nonzero); else empty.
  std::string zero_line;
};

// The first output with this symbol; nothing when none has it.
const FigureOutput* find_output(std::span<const FigureOutput> outputs, std::string_view symbol);
// Finds the first output with the series' symbol: a whole series needs a finite number,
// an entry series a list whose element at the index is a finite number.
std::optional<double> series_value(std::span<const FigureOutput> outputs, const SeriesRef& series);
// Every element a JSON number with a finite value, else nothing; [] gives [].
std::optional<std::vector<double>> finite_number_list(std::span<const JsonValue> items);

// ---- Drawings and documents -----------------------------------------------------------------

// What a drawer hands back: plain texts; the body may hold the token "CLIPID".
struct DrawnFigure {
  std::string title;
  std::string body;
  std::string caption;
};

struct Figure {
  std::string slug;
  std::string title;
  std::string svg;
  std::string caption;
};

// The one style sheet of every figure document (1230 bytes).
extern const std::string_view FIGURE_STYLE;

// Numbers and wraps a drawing into a complete document; an absent drawing and any
// drawing beyond the fourth figure are dropped.
void add_figure(std::vector<Figure>& figures, std::string_view figure_key, std::string_view inputs_tail,
                std::optional<DrawnFigure> drawing);

// ---- Texts of numbers and labels ------------------------------------------------------------

std::string truncate_label(std::string_view text, std::size_t max_chars);
// The same for texts inside a figure: cut to at most max_chars characters (at least 2),
// ending in one "…" character rather than three dots.
std::string cut_label(std::string_view text, std::size_t max_chars);
// What an entry series is called where its output names its entries one by one; nothing
// for a whole output or an entry that goes by its place.
const std::string* entry_symbol(std::span<const FigureOutput> outputs, const SeriesRef& series);
// "x" for a whole output, "x[2]" for its second entry, or the entry's own symbol.
std::string entry_label(std::span<const FigureOutput> outputs, const SeriesRef& series);
std::optional<std::string> short_value_text(const JsonValue& value);
// "{Name}, entry {k} ({unit})", or "{entry symbol} ({unit})": an axis or legend label of a
// series.
std::string output_label(std::span<const FigureOutput> outputs, const SeriesRef& series);
std::optional<std::string> output_value_text(std::span<const FigureOutput> outputs,
                                             std::optional<std::string_view> symbol);
std::string capitalize_first(std::string_view text);
std::string lowercase_first_word(std::string_view text);
std::string lowercase_first(std::string_view text);
std::string strip_parenthetical(std::string_view text);
std::string varied_input_label(const VariedInput& input);
std::string varied_axis_title(const VariedInput& input);
std::optional<std::pair<double, double>> complex_from_json(const JsonValue& value);
std::string complex_text(double re, double im);
// "The computed {name}", or "{Name}, as computed" for a name that begins with "the ".
std::string computed_title(std::string_view name);
// The plain name a declared meaning gives a value in titles and captions (the symbol's
// words when the meaning holds none): qualifiers after ", ", ": ", "; " and " = " and a
// closing remark in parentheses are dropped, the names of a list's entries go with the
// list, "its"/"their" become "the", "true when C" becomes "whether C", a closing formula
// applied to a word ("spline value S(at)") goes, and a meaning that
// lists alternatives or opens with a bracketed list gives way to the symbol. The case of
// the meaning is kept: "Frobenius norm", "eigenvalues", "u . (v x w)".
std::string plain_name(std::string_view meaning, std::string_view symbol);
// The plain name of the first output with this symbol; the symbol when none has it.
std::string output_name(std::span<const FigureOutput> outputs, std::string_view symbol);
// The output's name, or "entry {k} of the {name}" for an entry series (the entry's own
// symbol where it has one).
std::string series_name(std::span<const FigureOutput> outputs, const SeriesRef& series);
// "the {name}", with "a"/"an" made "the"; a name that opens with "the", "whether" or a
// symbol stays as it is.
std::string with_article(std::string_view name);
// Whether the text opens with a word of ordinary text rather than a symbol or formula.
bool opens_with_word(std::string_view text);
// The text capitalised when it opens with an ordinary word; "p(x)" and "u . v" stay.
std::string sentence_start(std::string_view text);
// An input value as figures quote it: a text as it is, an integer in decimal, a float
// by repr (as input_value_text words them), a JSON boolean as "true" or "false", a JSON
// string as it is; nothing for JSON null, numbers, lists and objects.
std::optional<std::string> figure_input_value_text(const InputValue& value);
// The number at the start of a text and the trimmed rest; nothing when there is none,
// it is not finite, or an arithmetic continuation follows it ("3+4", "2^3").
std::optional<std::pair<double, std::string>> read_leading_number(std::string_view text);

// ---- Text extents -------------------------------------------------------------------------------

// The faces the style sheet's text classes are set in: DejaVu Sans, Sans Bold and Sans Mono.
enum class FigureFace : std::uint8_t { Sans, SansBold, Mono };
struct FigureTextStyle {
  FigureFace face;
  double size;  // in canvas units
};
inline constexpr FigureTextStyle kTickTextStyle{FigureFace::Mono, 14};        // ovp-t
inline constexpr FigureTextStyle kAxisTitleStyle{FigureFace::SansBold, 15};   // ovp-l
inline constexpr FigureTextStyle kChartTitleStyle{FigureFace::Mono, 15};      // ovp-mt
inline constexpr FigureTextStyle kBoldLabelStyle{FigureFace::SansBold, 13};   // ovp-bt
inline constexpr FigureTextStyle kLegendTextStyle{FigureFace::Sans, 13};      // ovp-lt

// The width the text is set in: the sum of its characters' advances (a character the
// faces' tables do not hold counts one em).
double figure_text_width(std::string_view text, FigureTextStyle style);
// The text when it fits the room; else its longest start that ends between words, then
// "…" (between characters for one long word); empty when not even "…" fits.
std::string fit_words(std::string_view text, FigureTextStyle style, double room);
// A line of values such as "ok = yes;  v = [2, 3, 4]" fitted to the room: its longest
// start that ends after a whole list item, closed as ", …]", or after a whole statement,
// the statements after it left out; by words when no such start fits.
std::string fit_values(std::string_view text, FigureTextStyle style, double room);

// ---- Chart primitives ---------------------------------------------------------------------------

struct ChartAxis {
  double min = 0.0;
  double max = 1.0;
  double pix_min = 0.0;
  double pix_max = 1.0;
  bool log = false;
  bool whole = false;  // every value shown is a whole number: a linear axis ticks whole numbers only
};

// The pixel of a value; not clamped, and non-finite for a non-positive value on a log axis.
double axis_pixel(const ChartAxis& axis, double value);
// The ends held within the doubles.
std::pair<double, double> held_range(double lo, double hi);
// A range that shows lo..hi: one collapsed (lo = hi, or an end not finite) opened by a
// tenth of its value, by 1 at 0, and held within the doubles.
std::pair<double, double> opened_range(double lo, double hi);
// The ends of a linear axis that shows the values lo..hi: the opened range with the room
// `pads(span)` gives, a pair (below, above), added beyond its ends. A span past the
// largest double is measured in halves (the room for half of it, twice), and the ends
// are held within the doubles, so that near the largest double they and every pixel
// between them stay finite.
template <class Pads>
std::pair<double, double> axis_range(double lo, double hi, Pads&& pads) {
  const auto [from, to] = opened_range(lo, hi);
  const double span = to - from;
  if (span <= std::numeric_limits<double>::max()) {
    const auto [below, above] = pads(span);
    return held_range(from - below, to + above);
  }
  const auto [below, above] = pads(to / 2 - from / 2);
  return held_range(from - 2 * below, to + 2 * above);
}
// The same with `below` and `above` of the span as the room.
std::pair<double, double> axis_range(double lo, double hi, double below, double above);

struct LegendEntry {
  std::string label;
  const char* css_class;  // a class of FIGURE_STYLE
};

// One point of a path; an absent point is a gap.
using PathPoint = std::optional<std::pair<double, double>>;

// Returns where the row above the plot is free from, at its left, for the legend: the
// y title takes the corner there when tick labels leave it no room beside them.
double draw_axes(std::string& svg, const ChartAxis* x_axis, const ChartAxis* y_axis, std::string_view x_title,
                 std::string_view y_title, std::string_view title);
std::vector<double> axis_ticks(const ChartAxis& axis);
std::string path_data(std::span<const PathPoint> points, const ChartAxis& x_axis, const ChartAxis& y_axis);
// Entries right to left from the plot's right edge, none left of `left`.
void draw_legend(std::string& svg, std::span<const LegendEntry> entries, double left);
void chart_title(std::string& svg, std::string_view title);
// Escapes & < > and double quotes, and drops the characters a document may not hold
// (C0 controls other than tab, line feed and carriage return; U+FFFE and U+FFFF).
std::string xml_escape(std::string_view text);
// The text, or ".." and its last max_chars - 2 characters.
std::string shorten_label(std::string_view text, std::size_t max_chars);

// ---- Line chart ---------------------------------------------------------------------------------

struct ChartPoint {
  bool present = false;
  double x = 0.0;
  double y = 0.0;
};

struct ChartSeries {
  std::string label;
  std::vector<ChartPoint> points;
};

struct ChartBand {
  double x = 0.0;
  std::optional<std::string> label;
};

// How a line chart shows the samples of its series.
enum class ChartSamples : std::uint8_t {
  Joined,  // by a line, with a dot at each where they are few
  Marked,  // by a line, with a dot at each (the first 64 of a series)
  Apart,   // as dots alone: samples of a whole-number input, which takes no value between them
};

std::string draw_line_chart(std::span<const ChartSeries> series, std::span<const ChartBand> bands, double x_min,
                            double x_max, std::string_view x_title, std::string_view y_title, ChartPoint marker,
                            std::string_view marker_label, std::string_view title, ChartSamples samples,
                            bool allow_log_x);

// ---- Bar charts -----------------------------------------------------------------------------------

struct BarSeries {
  std::string label;
  std::vector<std::optional<double>> values;
};

std::string draw_bars(std::span<const std::string> categories, std::span<const BarSeries> series,
                      std::span<const std::size_t> highlighted, std::string_view x_title, std::string_view y_title,
                      std::string_view title);
std::optional<DrawnFigure> draw_named_value_bars(const PlannerContext& context, std::size_t min_count);
std::optional<DrawnFigure> draw_side_by_side(const PlannerContext& context, std::size_t min_count);

// ---- Matrix cells -------------------------------------------------------------------------------

std::string draw_matrix_cells(std::span<const std::vector<double>> rows, std::span<const std::string> row_labels,
                              std::span<const std::string> column_labels, std::string_view title);

// ---- Vector outputs -----------------------------------------------------------------------------

std::optional<DrawnFigure> draw_values_against_input(const PlannerContext& context);
// 1 to 40 rows of one length (1 to 40), every entry a finite number.
std::optional<std::vector<std::vector<double>>> finite_number_matrix(const JsonValue& value);

// ---- The plane ----------------------------------------------------------------------------------

// An equal-aspect frame that shows every given value.
std::pair<ChartAxis, ChartAxis> plane_view(std::span<const double> xs, std::span<const double> ys);
std::vector<std::string> number_labels(std::span<const double> values);
// The points figure of a two-column matrix input, or else the vectors figure.
std::optional<DrawnFigure> draw_plane_points(const PlannerContext& context);

// How many values the root locus asks for with `left` samples left.
std::size_t root_sample_count(std::uint64_t left);
// The complex outputs as points, with the tracks they follow, sampled through the
// figure build's sampler, when a varied input is given.
std::optional<DrawnFigure> draw_complex_roots(Sampler& sampler, const PlannerContext& context,
                                              const VariedInput* varied);

}  // namespace ov
