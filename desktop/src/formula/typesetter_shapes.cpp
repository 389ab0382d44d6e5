// The constructs that draw shapes of their own or arrange boxes in two dimensions: big
// operators with limits, accents, stretchy delimiters and matrices. Delimiters are drawn
// as strokes rather than glyphs because a font's brackets do not grow with a tall body.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "math_text.hpp"
#include "orvane/typesetter.hpp"

namespace orvane {
namespace {

using detail::code_point_count;
using detail::is_one_of;

// Lays out the two-dimensional parts of a formula by recursion: child nodes go through
// layout_math_node, and the boxes that come back are measured, then placed in a parent with
// append_child_box. Coordinates have their origin on the baseline with y growing downwards, so a
// point above it is negative while ascent and depth are both positive distances. Sizes are
// fractions of the em, which keeps shapes in proportion at any script level. Boxes are moved into
// their parent, so their widths and extents must be read first. Both layout_delimited and
// layout_matrix draw tall brackets through layout_delimiter.
constexpr float kPi = std::numbers::pi_v<float>;

// The floor of half the base size stops nested limits from shrinking away: with a base of 20 the
// levels go 20, 14.2, 10.08, then stay at 10.
float limit_size(const MathStyle& style) { return std::max(0.71f * style.size, 0.5f * style.base_size); }

// A spacer: it draws nothing, but lets gaps pass through append_in_row and count towards the width
// like real parts.
MathBox empty_box(float width) {
  MathBox b;
  b.width = width;
  return b;
}

// Appends boxes left to right; the width is the sum of theirs.
void append_in_row(MathBox& row, MathBox&& part) {
  const float w = part.width;
  append_child_box(row, std::move(part), row.width, 0.0f);
  row.width += w;
}

// The brace's horizontal profile, 0.08 at the point in the middle, 0.45 along the arms,
// 0.82 at the tips; smoothstep joins between them.
float brace_profile(float q) {
  // At q = 0.82 and q = 0.18 z is 0, where smoothstep has no slope, so the curves meet the
  // straight arms without a kink. Halfway to the tip, q = 0.91 gives 0.45 + 0.37 × 0.5 = 0.635.
  if (q > 0.82f) {
    const float z = (q - 0.82f) / 0.18f;
    return 0.45f + 0.37f * z * z * (3.0f - 2.0f * z);
  }
  if (q < 0.18f) {
    const float z = (0.18f - q) / 0.18f;
    return 0.45f - 0.37f * z * z * (3.0f - 2.0f * z);
  }
  return 0.45f;
}

}  // namespace

// The symbol is built first with known extents, then the limits are set either beside it or above
// and below it, measured from those extents. Either limit may be null and then takes no room.
MathBox layout_big_operator(const MathLayoutContext& ctx, std::string_view op, const MathTree* lower,
                            const MathTree* upper, const MathStyle& style) {
  const float em = style.size;
  const MathStyle limits{limit_size(style), style.base_size, false};
  std::optional<MathBox> lo, up;
  if (lower != nullptr) lo = layout_math_node(ctx, *lower, limits);
  if (upper != nullptr) up = layout_math_node(ctx, *upper, limits);

  MathBox symbol;
  bool integral = false;
  bool under_over = true;
  // Counts code points, not bytes: "∑" is three bytes in UTF-8 but must take the single-symbol
  // branch.
  if (code_point_count(op) >= 2) {
    symbol = layout_glyph_run(ctx.fonts, op, "math", em, ctx.colour);  // "max", "min": limits always under
  } else {
    integral = is_one_of(op, {"∫", "∬", "∭", "∮", "∯"});
    const float f = integral ? (style.display ? 1.75f : 1.25f) : (style.display ? 1.45f : 1.1f);
    MathBox run = layout_glyph_run(ctx.fonts, op, "math", f * em, ctx.colour);
    // Fixed extents, centred on the axis 0.3 em above the baseline.
    const float a = (integral ? 0.93f : 0.77f) * f * em;
    const float c = (integral ? 0.26f : 0.25f) * f * em;
    // Shifts the glyph so that the middle of its extents lands on the axis. For a display sum at
    // em 20, a = 22.33 and c = 7.25 give b = 1.54, so ascent 20.79 and depth 8.79, whose middle is
    // 6 above the baseline.
    const float b = -0.3f * em + (a - c) / 2.0f;
    const float rw = run.width;
    run.ascent = 0.0f;
    run.depth = 0.0f;
    append_child_box(symbol, std::move(run), 0.0f, b);
    symbol.width = rw;
    symbol.ascent = a - b;
    symbol.depth = c + b;
    // Integrals keep their limits at the side even in display style; other single symbols do so
    // only inline.
    under_over = style.display && !integral;
  }

  MathBox box;
  const float sa = symbol.ascent, sd = symbol.depth, sw = symbol.width;
  if (!under_over) {
    const float k = integral ? 0.0f : 0.04f * em;
    // Pulls the lower limit of an integral back under the sign, whose foot lies further left than
    // its top.
    const float j = integral ? 0.18f * em : 0.0f;
    float widest = 0.0f;
    append_child_box(box, std::move(symbol), 0.0f, 0.0f);
    if (up) {
      widest = std::max(widest, up->width);
      // The limit's depth raises it by at most 0.1 em, so a deep upper limit, such as a fraction,
      // is not pushed far up.
      const float y = -(sa - 0.35f * em + std::min(up->depth, 0.1f * em));
      append_child_box(box, std::move(*up), sw + k, y);
    }
    if (lo) {
      widest = std::max(widest, lo->width);
      const float y = sd - 0.1f * em + 0.5f * lo->ascent;
      append_child_box(box, std::move(*lo), sw - j, y);
    }
    box.width = sw + widest + 0.12f * em;
  } else {
    // The widest of the three sets the common width, and each part is centred in it; a wide limit
    // therefore moves the symbol to the right.
    const float m = std::max({sw, up ? up->width : 0.0f, lo ? lo->width : 0.0f});
    append_child_box(box, std::move(symbol), (m - sw) / 2.0f, 0.0f);
    if (up) {
      const float uw = up->width, y = -(sa + 0.12f * em + up->depth);
      append_child_box(box, std::move(*up), (m - uw) / 2.0f, y);
    }
    if (lo) {
      const float lw = lo->width, y = sd + 0.12f * em + lo->ascent;
      append_child_box(box, std::move(*lo), (m - lw) / 2.0f, y);
    }
    box.width = m + 0.1f * em;
  }
  box.single_letter = false;
  return box;
}

// Draws the mark above the laid-out base and raises the ascent; the width stays that of the base,
// so an accent does not change the spacing around it.
MathBox layout_accent(const MathLayoutContext& ctx, std::string_view name, const MathTree& base,
                      const MathStyle& style) {
  const float em = style.size;
  MathBox box = layout_math_node(ctx, base, style);
  const float w = box.width;
  const float o = box.ascent + 0.1f * em;
  const float r = std::max(0.05f * em, 1.0f);
  const float t = 0.08f * em;
  // Over an italic letter the accent sits right of the middle, where the letter leans.
  const float u = w / 2.0f + (box.single_letter ? t : 0.0f);
  // Half the width of a stretching mark. At em 20 a base 10 wide gives 4.5, one 4 wide is held at
  // 3.6 and one 100 wide at 40.
  const float h = std::min(std::max(0.45f * w, 0.18f * em), 2.0f * em);

  if (name == "hat") {
    box.items.push_back(MathStrokeItem{{{u - h, -o}, {u, -o - 0.16f * em}, {u + h, -o}}, r});
  } else if (name == "bar") {
    box.items.emplace_back(std::in_place_type<MathRuleItem>, MathRuleItem{{u - h, -o - r}, {u + h, -o}});
  } else if (name == "vec") {
    box.items.push_back(MathStrokeItem{{{u - h, -o - t}, {u + h, -o - t}}, r});
    box.items.push_back(
        MathStrokeItem{{{u + h - 0.12f * em, -o - 2.0f * t}, {u + h, -o - t}, {u + h - 0.12f * em, -o}}, r});
  } else if (name == "dot") {
    box.items.push_back(MathDotItem{{u, -o - 0.06f * em}, 0.055f * em});
  } else if (name == "ddot") {
    box.items.push_back(MathDotItem{{u - 0.12f * em, -o - 0.06f * em}, 0.055f * em});
    box.items.push_back(MathDotItem{{u + 0.12f * em, -o - 0.06f * em}, 0.055f * em});
  } else if (name == "ring") {
    box.items.push_back(MathRingItem{{u, -o - 0.09f * em}, t, 0.8f * r});
  } else {
    // Any other name is a tilde: one full wave that rises first.
    MathStrokeItem wave{{}, r};
    wave.points.reserve(13);
    for (int k = 0; k <= 12; ++k) {
      // Subtracting the sine makes the first half of the wave rise, since smaller y is higher.
      wave.points.push_back({u - h + 2.0f * h * static_cast<float>(k) / 12.0f,
                             -o - t - 0.06f * em * std::sin(2.0f * kPi * static_cast<float>(k) / 12.0f)});
    }
    box.items.push_back(std::move(wave));
  }
  // The same room is kept for every mark, so accents of different kinds raise the line equally. At
  // em 20 it is 4.4 above o, and the ring, the tallest, reaches 3.8.
  box.ascent = std::max(box.ascent, o + 0.22f * em);
  // A second accent around this box is then centred, without the shift for a leaning letter.
  box.single_letter = false;
  return box;
}

// Strokes run from -ascent to depth exactly, while width and thickness follow em, so a taller
// bracket does not get wider or heavier. The colour argument reaches only the glyph fallback;
// strokes are coloured when painted.
MathBox layout_delimiter(const MathLayoutContext& ctx, std::string_view text, float ascent, float depth, float em,
                         std::uint32_t colour) {
  const float w = 0.45f * em;
  const float y0 = -ascent, y1 = depth, ym = (depth - ascent) / 2.0f;
  const float s = std::max(0.075f * em, 1.3f);
  MathBox box;
  box.width = w;
  box.ascent = ascent;
  box.depth = depth;
  auto stroke = [&](std::vector<MathPoint> points) { box.items.push_back(MathStrokeItem{std::move(points), s}); };

  if (text == "(" || text == ")") {
    std::vector<MathPoint> pts;
    pts.reserve(17);
    for (int k = 0; k <= 16; ++k) {
      // Half a sine wave: no bulge at the ends and the full 0.45 w in the middle, so "(" runs from
      // 0.7 w to 0.25 w and back, and ")" is its mirror image.
      const float bulge = 0.45f * w * std::sin(kPi * static_cast<float>(k) / 16.0f);
      const float x = text == "(" ? 0.7f * w - bulge : 0.3f * w + bulge;
      pts.push_back({x, y0 + (static_cast<float>(k) / 16.0f) * (y1 - y0)});
    }
    stroke(std::move(pts));
  } else if (text == "[") {
    stroke({{0.8f * w, y0}, {0.35f * w, y0}, {0.35f * w, y1}, {0.8f * w, y1}});
  } else if (text == "]") {
    stroke({{0.2f * w, y0}, {0.65f * w, y0}, {0.65f * w, y1}, {0.2f * w, y1}});
  } else if (text == "⌈") {
    stroke({{0.8f * w, y0}, {0.35f * w, y0}, {0.35f * w, y1}});
  } else if (text == "⌊") {
    stroke({{0.35f * w, y0}, {0.35f * w, y1}, {0.8f * w, y1}});
  } else if (text == "⌉") {
    stroke({{0.2f * w, y0}, {0.65f * w, y0}, {0.65f * w, y1}});
  } else if (text == "⌋") {
    stroke({{0.65f * w, y0}, {0.65f * w, y1}, {0.2f * w, y1}});
  } else if (text == "{" || text == "}") {
    std::vector<MathPoint> pts;
    pts.reserve(49);
    // Divides the distance below, so ascent + depth must be above zero. With 49 points, k = 24
    // falls on the middle and draws the brace's point in full.
    const float half = (ascent + depth) / 2.0f;
    for (int k = 0; k <= 48; ++k) {
      const float y = y0 + (static_cast<float>(k) / 48.0f) * (y1 - y0);
      const float q = std::min(std::fabs(y - ym) / half, 1.0f);
      const float p = brace_profile(q);
      pts.push_back({(text == "{" ? p : 1.0f - p) * w, y});
    }
    stroke(std::move(pts));
  } else if (text == "|") {
    stroke({{0.5f * w, y0}, {0.5f * w, y1}});
  } else if (text == "‖") {
    stroke({{0.35f * w, y0}, {0.35f * w, y1}});
    stroke({{0.65f * w, y0}, {0.65f * w, y1}});
  } else if (text == "⟨") {
    stroke({{0.8f * w, y0}, {0.25f * w, ym}, {0.8f * w, y1}});
  } else if (text == "⟩") {
    stroke({{0.2f * w, y0}, {0.75f * w, ym}, {0.2f * w, y1}});
  } else {
    // Text with no drawn shape stays at font size: the requested ascent and depth are dropped and
    // the glyph run brings its own.
    return layout_glyph_run(ctx.fonts, text, "math", em, colour);
  }
  return box;
}

MathBox layout_delimited(const MathLayoutContext& ctx, std::string_view opening, std::string_view closing,
                         MathBox body, float em, std::uint32_t colour) {
  // Up to 1.15 em the font's own brackets fit. At em 20 a body with ascent 16 and depth 8 is 24
  // tall, above the limit of 23, so strokes are drawn with a = 17.6 and d = 9.6.
  const bool small = body.ascent + body.depth <= 1.15f * em;
  const float a = std::max(0.74f * em, body.ascent) + 0.08f * em;
  const float d = std::max(0.22f * em, body.depth) + 0.08f * em;
  auto delimiter = [&](std::string_view text) {
    // An absent side leaves a sliver of space; it has to be caught before the text is handed on as
    // a glyph.
    if (text.empty()) return empty_box(0.05f * em);
    if (small) return layout_glyph_run(ctx.fonts, text, "math", em, colour);
    return layout_delimiter(ctx, text, a, d, em, colour);
  };
  const float gap = small ? 0.04f * em : 0.1f * em;
  MathBox row;
  append_in_row(row, delimiter(opening));
  append_in_row(row, empty_box(gap));
  append_in_row(row, std::move(body));
  append_in_row(row, empty_box(gap));
  append_in_row(row, delimiter(closing));
  row.single_letter = false;
  return row;
}

// Works in two passes, because column widths and row heights are known only once all cells are
// laid out. Rows may differ in length; a short one leaves its last columns blank.
MathBox layout_matrix(const MathLayoutContext& ctx, const ov::JsonArray& rows, std::string_view opening,
                      std::string_view closing, std::string_view alignment, const MathStyle& style) {
  const float em = style.size;
  const MathStyle cell_style{em, style.base_size, false};
  std::vector<std::vector<MathBox>> cells(rows.size());
  std::size_t columns = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].is_array()) continue;  // a row without cells
    for (const MathTree& cell : rows[i].as_array()) cells[i].push_back(layout_math_node(ctx, cell, cell_style));
    columns = std::max(columns, cells[i].size());
  }
  std::vector<float> cw(columns, 0.0f);
  std::vector<float> ra(rows.size()), rd(rows.size());
  float height = 0.0f;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // These minimums keep rows of low letters evenly spaced and give a row without cells a height
    // of 0.9 em.
    ra[i] = 0.7f * em;
    rd[i] = 0.2f * em;
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      cw[j] = std::max(cw[j], cells[i][j].width);
      ra[i] = std::max(ra[i], cells[i][j].ascent);
      rd[i] = std::max(rd[i], cells[i][j].depth);
    }
    height += ra[i] + rd[i];
  }
  // The check matters: with no rows, size() - 1 would wrap round to a huge unsigned number.
  if (!cells.empty()) height += static_cast<float>(cells.size() - 1) * 0.28f * em;
  const float top = height / 2.0f + 0.3f * em;  // the body is centred on the axis

  auto gap_after = [&](std::size_t j) {
    if (j + 1 >= columns) return 0.0f;
    if (alignment == "l") return em;
    if (alignment == "rl") return j % 2 == 0 ? em : 0.0f;
    return 0.8f * em;
  };
  MathBox body;
  float y = 0.0f;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Two plain rows at em 20 give height 41.6 and top 26.8, so the baselines are at -12.8 and
    // 10.8.
    const float baseline = y - top + ra[i];
    float x = 0.0f;
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      const float w = cells[i][j].width;
      // Where the cell's spare room goes: a cell 10 wide in a column of 30 starts at 0 when
      // left-aligned, 10 when centred and 20 when right-aligned.
      float offset;
      if (alignment == "l") {
        offset = 0.0f;
      } else if (alignment == "rl") {
        offset = j % 2 == 0 ? cw[j] - w : 0.0f;
      } else {
        offset = (cw[j] - w) / 2.0f;
      }
      append_child_box(body, std::move(cells[i][j]), x + offset, baseline);
      x += cw[j] + gap_after(j);
    }
    y += ra[i] + rd[i] + 0.28f * em;
  }
  float width = 0.0f;
  for (std::size_t j = 0; j < columns; ++j) width += cw[j] + gap_after(j);
  body.width = width;
  // Covers the full nominal height, so brackets also span rows that hold no cells.
  body.ascent = std::max(body.ascent, top);
  body.depth = std::max(body.depth, height - top);
  body.single_letter = false;
  if (opening.empty() && closing.empty()) return body;

  const float a = body.ascent + 0.06f * em, d = body.depth + 0.06f * em;
  MathBox row;
  append_in_row(row, opening.empty() ? empty_box(0.0f) : layout_delimiter(ctx, opening, a, d, em, ctx.colour));
  append_in_row(row, empty_box(0.18f * em));
  append_in_row(row, std::move(body));
  append_in_row(row, empty_box(0.18f * em));
  if (!closing.empty()) append_in_row(row, layout_delimiter(ctx, closing, a, d, em, ctx.colour));
  row.single_letter = false;
  return row;
}

}  // namespace orvane
