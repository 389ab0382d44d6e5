// The typesetter's core: glyph runs, the dispatch by tag, groups with their spacing,
// scripts and primes, fractions and roots. Vertical metrics of runs come from fixed
// character classes rather than from the font, so a formula's height does not jump
// between fonts or sizes; all arithmetic is in f32 as the painter takes it.
#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "math_text.hpp"
#include "orvane/typesetter.hpp"

namespace orvane {
namespace {

using detail::code_point_count;
using detail::code_points;
using detail::is_one_of;
using detail::node_arg;
using detail::node_tag;
using detail::text_arg;

// One character from this set makes a whole run tall in layout_glyph_run. Capitals and the digits
// 0 to 9 are tested there separately, so they are not listed.
constexpr std::u32string_view kTallChars = U"bdfhklt()[]{}|/∑∏∫√‖⌊⌋⌈⌉ℓ∂";
constexpr std::u32string_view kDeepChars = U"gjpqyβγζημξρφχψ()[]{}|/,;∫⌊⌋";
constexpr std::u32string_view kInfixOperators = U"+−·×÷±∓∩∪∖∧∨⊕⊗⊙∘∗∙⊔";

// A maximum that ignores a NaN operand, so one broken measurement cannot poison a box.
float max_keep(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

MathPoint moved(MathPoint p, float dx, float dy) { return {p.x + dx, p.y + dy}; }

// Shifts an item in place when its box is put into a parent. The last branch takes whatever
// alternative is left and needs a centre, so a new item type without one fails to compile until it
// gets its own branch.
void translate_item(MathItem& item, float dx, float dy) {
  std::visit(
      [&](auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, MathTextItem>) {
          it.top_left = moved(it.top_left, dx, dy);
        } else if constexpr (std::is_same_v<T, MathRuleItem>) {
          it.min = moved(it.min, dx, dy);
          it.max = moved(it.max, dx, dy);
        } else if constexpr (std::is_same_v<T, MathStrokeItem>) {
          for (MathPoint& p : it.points) p = moved(p, dx, dy);
        } else {
          it.centre = moved(it.centre, dx, dy);
        }
      },
      item);
}

// Each level shrinks to 0.71 of the one around it, but not below half the base size. From a base
// of 20 the sizes run 14.2, 10.08, then 10, because 7.16 would fall under the floor.
float script_size(const MathStyle& style) { return std::max(0.71f * style.size, 0.5f * style.base_size); }

// base_size is passed on unchanged so that the floor stays the same at any depth of nesting.
MathStyle script_style(const MathStyle& style) { return {script_size(style), style.base_size, false}; }

bool is_prime_text(std::string_view t) { return is_one_of(t, {"′", "″", "‴"}); }

bool is_prime_node(const MathTree& v) {
  return node_tag(v) == "r" && is_prime_text(text_arg(v.as_array(), 1));
}

// An upright run of two or more letters is a function name ("det", "rank", "cos").
bool is_function_name(std::string_view text) {
  const std::vector<char32_t> cps = code_points(text);
  if (cps.size() < 2) return false;
  return std::all_of(cps.begin(), cps.end(), [](char32_t c) { return u_isUAlphabetic(static_cast<UChar32>(c)); });
}

// Tags after which, and before which, a function name keeps a thin space.
bool takes_function_space(std::string_view tag) {
  return is_one_of(tag, {"^_", "^", "_", "a", "d", "f", "g", "i", "k", "n", "q"});
}
// A closing bracket counts before a name but not after it: layout_group tests the next node by its
// raw tag, which is "r" for a bracket. So "sin(" stays tight while ") sin" gets a space.
bool spaces_function_name(std::string_view kind) { return kind == "close" || takes_function_space(kind); }

// At the start of a group, or after an opening bracket or another operator, an infix sign belongs
// to what follows, as in "(−x", and layout_group gives it no space.
bool is_unary_position(std::string_view previous_kind) {
  return previous_kind.empty() || is_one_of(previous_kind, {"open", "o", "p", "s"});
}

// The view points into the node's own tag or at a literal, so layout_group may keep it for the
// next round while the nodes stay in place.
std::string_view group_kind(const MathTree& node) {
  const std::string_view tag = node_tag(node);
  if (tag == "r") {
    const std::string_view text = text_arg(node.as_array(), 1);
    if (is_one_of(text, {"(", "[", "{"})) return "open";
    if (is_one_of(text, {")", "]", "}"})) return "close";
  }
  return tag;
}

// The whole text must read as an integer, so "0" counts but "0.0" does not, as the parse stops at
// the point. A missing argument gives false, which keeps a fraction's rule.
bool reads_as_integer_zero(const ov::JsonValue* v) {
  if (v == nullptr || !v->is_number()) return false;
  const std::string& t = v->number_text();
  std::int64_t i = 1;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), i);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && i == 0;
}

}  // namespace

// Joins a child to the parent with the child's baseline moved by dx and dy. Positive dy is
// downward, so it lowers the ascent and raises the depth: a child of ascent 10 and depth 2 at dy =
// -5 counts as 15 and -3. The parent's width is left alone; the caller has to set it.
void append_child_box(MathBox& parent, MathBox&& child, float dx, float dy) {
  parent.items.reserve(parent.items.size() + child.items.size());
  for (MathItem& item : child.items) {
    translate_item(item, dx, dy);
    parent.items.push_back(std::move(item));
  }
  parent.ascent = max_keep(parent.ascent, child.ascent - dy);
  parent.depth = max_keep(parent.depth, child.depth + dy);
}

// Takes the width from the font and the height from the character classes. At size 20 "x" has
// ascent 10.8 and depth 0.4, while one "g" in the run makes the depth 4.4. Without a run the box
// has no item and zero width but keeps these heights.
MathBox layout_glyph_run(const MathFonts& fonts, std::string_view text, std::string_view family, float size,
                         std::uint32_t colour) {
  const float em = size;
  std::shared_ptr<const MathTextRun> run = fonts.layout_text(text, family, size, colour);
  bool tall = false, deep = false;
  for (char32_t c : code_points(text)) {
    tall = tall || u_isUUppercase(static_cast<UChar32>(c)) || (c >= U'0' && c <= U'9') ||
           kTallChars.find(c) != std::u32string_view::npos;
    deep = deep || kDeepChars.find(c) != std::u32string_view::npos;
  }
  MathBox box;
  box.width = run ? run->width : 0.0f;
  box.ascent = (tall ? 0.74f : 0.54f) * em;
  box.depth = (deep ? 0.22f : 0.02f) * em;
  // Read before run is moved into the item below. Placing the top of the text at -b puts its
  // baseline at y = 0, the line on which boxes are joined.
  const float b = run && run->baseline ? *run->baseline : 0.93f * em;
  if (run) box.items.push_back(MathTextItem{std::move(run), {0.0f, -b}});
  return box;
}

// Lays out one node by its tag and recurses through the layout functions below. A missing argument
// or an unknown tag gives an empty box, so the pointers from arg and limit are tested before they
// are dereferenced or are passed on as optional.
MathBox layout_math_node(const MathLayoutContext& ctx, const MathTree& node, const MathStyle& style) {
  const std::string_view tag = node_tag(node);
  if (tag.empty()) return {};
  const ov::JsonArray& a = node.as_array();
  const float em = style.size;
  auto arg = [&](std::size_t i) -> const MathTree* { return node_arg(a, i); };
  auto limit = [&](std::size_t i) -> const MathTree* {
    const MathTree* v = arg(i);
    return v && !v->is_null() ? v : nullptr;
  };

  if (tag.size() == 1) {
    switch (tag[0]) {
      case 'i': {
        MathBox box = layout_glyph_run(ctx.fonts, text_arg(a, 1), "math-it", em, ctx.colour);
        // layout_scripts reads this flag to set a prime or superscript further from a lone "i"
        // letter.
        box.single_letter = code_point_count(text_arg(a, 1)) == 1;
        return box;
      }
      case 'k': return layout_glyph_run(ctx.fonts, text_arg(a, 1), "math-bf", em, ctx.colour);
      case 'n':
      case 'o':
      case 'p':
      case 'r': return layout_glyph_run(ctx.fonts, text_arg(a, 1), "math", em, ctx.colour);
      case 't': return layout_glyph_run(ctx.fonts, text_arg(a, 1), "prose", 0.94f * em, ctx.text_colour);
      case 's': {
        MathBox box;
        const std::optional<double> value = arg(1) ? math_number_value(*arg(1)) : std::nullopt;
        // The number may be negative; in a group it then pulls the next node to the left, by 2
        // units for -0.1 at size 20.
        box.width = static_cast<float>(value.value_or(0.0)) * em;
        return box;
      }
      case 'g': {
        if (!arg(1) || !arg(1)->is_array()) return {};
        return layout_group(ctx, arg(1)->as_array(), style);
      }
      case '_': return arg(2) ? layout_scripts(ctx, *arg(1), arg(2), nullptr, style) : MathBox{};
      case '^': return arg(2) ? layout_scripts(ctx, *arg(1), nullptr, arg(2), style) : MathBox{};
      case 'f': {
        if (!arg(2)) return {};
        return layout_fraction(ctx, *arg(1), *arg(2), !reads_as_integer_zero(arg(3)), style);
      }
      case 'q': return arg(1) ? layout_root(ctx, *arg(1), arg(2), style) : MathBox{};
      case 'L': return layout_big_operator(ctx, text_arg(a, 1), limit(2), limit(3), style);
      case 'a': return arg(2) ? layout_accent(ctx, text_arg(a, 1), *arg(2), style) : MathBox{};
      case 'd': {
        if (!arg(3)) return {};
        return layout_delimited(ctx, text_arg(a, 1), text_arg(a, 2), layout_math_node(ctx, *arg(3), style), em,
                                ctx.colour);
      }
      case 'm': {
        // A static empty array gives both sides of the choice an lvalue, so rows binds to the
        // tree's own array without copying it.
        static const ov::JsonArray kNoRows;
        const ov::JsonArray& rows = arg(1) && arg(1)->is_array() ? arg(1)->as_array() : kNoRows;
        const std::string_view alignment = arg(4) && arg(4)->is_string() ? std::string_view(arg(4)->as_string()) : "c";
        return layout_matrix(ctx, rows, text_arg(a, 2), text_arg(a, 3), alignment, style);
      }
      default: return {};
    }
  }
  // This tag has two characters, so the switch on a single character can't reach it.
  if (tag == "^_") return arg(3) ? layout_scripts(ctx, *arg(1), arg(2), arg(3), style) : MathBox{};
  return {};
}

// Sets the nodes from left to right on one baseline, with x as the running position. Spacing
// depends on the kind of the previous node and, after a function name, on the tag of the next one.
MathBox layout_group(const MathLayoutContext& ctx, const ov::JsonArray& nodes, const MathStyle& style) {
  const float em = style.size;
  // Operator spaces shrink inside scripts and limits; other spaces of a group never do.
  const bool spaced = em >= 0.99f * style.base_size || style.display;
  MathBox box;
  float x = 0.0f;
  std::string_view previous;  // kind of the previous node: "" at the start
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const MathTree& node = nodes[i];
    const std::string_view tag = node_tag(node);
    // Skipped before previous is updated, so such a value doesn't affect the spacing of its
    // neighbours.
    if (tag.empty()) continue;
    const std::string_view text = text_arg(node.as_array(), 1);
    if (tag == "o") {
      const std::vector<char32_t> cps = code_points(text);
      // The space goes on both sides. At size 20 and full spacing, "=" gets 5.6 and a "+" between
      // two letters 4.4; in a script of size 14.2 the "+" gets 0.22 × 14.2 × 0.6 = 1.87.
      float s = 0.28f * em;
      if (cps.size() == 1 && kInfixOperators.find(cps[0]) != std::u32string_view::npos) {
        s = is_unary_position(previous) ? 0.0f : 0.22f * em;
      }
      if (!spaced) s *= 0.6f;
      x += s;
      MathBox op = layout_glyph_run(ctx.fonts, text, "math", em, ctx.colour);
      // The width is saved before the box is handed over as an rvalue; the other branches do the
      // same.
      const float w = op.width;
      append_child_box(box, std::move(op), x, 0.0f);
      x += w + s;
    } else if (tag == "r" && is_function_name(text)) {
      if (spaces_function_name(previous)) x += 0.2f * em;
      MathBox fn = layout_math_node(ctx, node, style);
      const float w = fn.width;
      append_child_box(box, std::move(fn), x, 0.0f);
      x += w;
      // The last node of a group gets no trailing space, and the index test also keeps nodes[i +
      // 1] in range.
      if (i + 1 < nodes.size() && takes_function_space(node_tag(nodes[i + 1]))) x += 0.2f * em;
    } else {
      MathBox child = layout_math_node(ctx, node, style);
      const float w = child.width;
      append_child_box(box, std::move(child), x, 0.0f);
      x += w;
      if (tag == "p") x += 0.17f * em;
    }
    previous = group_kind(node);
  }
  box.width = x;
  // Even a group that holds one letter is not a single letter to layout_scripts, so its scripts
  // get the smaller gap.
  box.single_letter = false;
  return box;
}

// Places scripts beside a base; a null pointer means that script is absent. A leading prime is
// split off and set first, then the remaining scripts are laid out small, shifted up by u or down
// by v, and started at the same place after the base and prime.
MathBox layout_scripts(const MathLayoutContext& ctx, const MathTree& base, const MathTree* subscript,
                       const MathTree* superscript, const MathStyle& style) {
  const float em = style.size;
  // The scripts of an "L" base are handed over as its limits, and the big operator's layout
  // decides where they go.
  if (node_tag(base) == "L") {
    return layout_big_operator(ctx, text_arg(base.as_array(), 1), subscript, superscript, style);
  }
  MathBox box = layout_math_node(ctx, base, style);
  float w = box.width;
  bool letter = box.single_letter;

  // A prime is set beside the base at nearly full size, not as a script.
  MathTree rest;  // what a superscript group holds after its prime
  if (superscript != nullptr) {
    const bool bare = is_prime_node(*superscript);
    const ov::JsonArray* list = nullptr;
    if (node_tag(*superscript) == "g" && superscript->as_array().size() > 1 && superscript->as_array()[1].is_array()) {
      list = &superscript->as_array()[1].as_array();
    }
    // The list must be known to hold something before its first node is read. An empty superscript
    // group falls through and is laid out as an ordinary script.
    const bool grouped = !bare && list != nullptr && !list->empty() && is_prime_node((*list)[0]);
    if (bare || grouped) {
      const MathTree& prime_node = bare ? *superscript : (*list)[0];
      MathBox prime = layout_glyph_run(ctx.fonts, text_arg(prime_node.as_array(), 1), "math", 0.92f * em, ctx.colour);
      // A lone letter gets a wider gap before its prime: 3.4 rather than 0.8 at size 20.
      const float k = letter ? 0.17f * em : 0.04f * em;
      const float pw = prime.width;
      append_child_box(box, std::move(prime), w + k, -0.06f * em);
      // The prime now counts as part of the base, so a subscript also starts to the right of it.
      w += k + pw;
      if (grouped && list->size() > 1) {
        ov::JsonArray others(list->begin() + 1, list->end());
        rest = make_group_node(std::move(others));
        // superscript now points at rest, which is declared outside this block so that it is still
        // alive when the script is laid out further down.
        superscript = &rest;
      } else {
        superscript = nullptr;
      }
      // What follows now stands next to the prime, not the letter, so it takes the small gap.
      letter = false;
      if (superscript == nullptr && subscript == nullptr) {
        box.width = w;
        box.single_letter = false;
        return box;
      }
    }
  }

  const MathStyle small = script_style(style);
  std::optional<MathBox> sup, sub;
  if (superscript != nullptr) sup = layout_math_node(ctx, *superscript, small);
  if (subscript != nullptr) sub = layout_math_node(ctx, *subscript, small);

  float u = 0.0f, v = 0.0f;
  // The shift follows the height of the base, has a minimum, and keeps the bottom of a deep
  // superscript at least 0.25 em above the baseline. For "x" with a digit at size 20 the three
  // values are 4.8, 8.4 and 5.28, so u is 8.4.
  if (sup) u = std::max({box.ascent - 0.3f * em, 0.42f * em, sup->depth + 0.25f * em});
  if (sub) {
    // The last bound keeps the top of the subscript no higher than 0.55 em above the baseline. For
    // "x" with a digit below at size 20, v is 3.6, raised to 5 when there is also a superscript.
    v = std::max({box.depth + 0.06f * em, 0.18f * em, sub->ascent - 0.55f * em});
    if (sup) {
      v = std::max(v, 0.25f * em);
      // Keep the two scripts apart when both are tall.
      const float gap = (u - sup->depth) + (v - sub->ascent);
      // The subscript alone moves down; u stays as it is. With digits as both scripts of "x" at
      // size 20 the gap is 8.116 - 5.508 = 2.608, above the 2.4 needed, so nothing moves.
      if (gap < 0.12f * em) v += 0.12f * em - gap;
    }
  }
  const float ks = letter ? 0.06f * em : 0.02f * em;
  float extra = 0.0f;
  if (sup) {
    // The scripts stand one above the other, so the wider one sets the width, not their sum.
    extra = std::max(extra, sup->width + ks);
    append_child_box(box, std::move(*sup), w + ks, -u);
  }
  if (sub) {
    extra = std::max(extra, sub->width + 0.02f * em);
    append_child_box(box, std::move(*sub), w + 0.02f * em, v);
  }
  box.width = w + extra + 0.04f * em;
  box.single_letter = false;
  return box;
}

MathBox layout_fraction(const MathLayoutContext& ctx, const MathTree& numerator, const MathTree& denominator,
                        bool rule, const MathStyle& style) {
  const float em = style.size;
  // Display parts keep the full size but lose the display flag, so a fraction inside a fraction is
  // the first to shrink: at size 20 the outer parts are set at 20 and the inner ones at 14.2.
  const MathStyle part{style.display ? em : script_size(style), style.base_size, false};
  MathBox n = layout_math_node(ctx, numerator, part);
  MathBox d = layout_math_node(ctx, denominator, part);
  const float pad = 0.12f * em;
  const float width = std::max(n.width, d.width) + 2.0f * pad;
  const float axis = 0.3f * em;
  // Half the thickness of the rule, which is at least one unit in total: 0.55 at size 20, but 0.5
  // at size 10.
  const float h = std::max(0.055f * em, 1.0f) / 2.0f;
  const float gap = style.display ? 0.16f * em : 0.1f * em;

  MathBox box;
  // The rule is centred on the axis above the baseline, and each part keeps the gap from its edge.
  // In display at size 20 with "x" over "x", ny is -(6 + 0.55 + 3.2 + 0.4) = -10.15 and dy is -6 +
  // 0.55 + 3.2 + 10.8 = 8.55.
  const float nx = (width - n.width) / 2.0f, ny = -(axis + h + gap + n.depth);
  const float dx = (width - d.width) / 2.0f, dy = -axis + h + gap + d.ascent;
  append_child_box(box, std::move(n), nx, ny);
  append_child_box(box, std::move(d), dx, dy);
  // The rule lies between the parts, so it takes no part in the box's extents.
  if (rule) box.items.emplace_back(std::in_place_type<MathRuleItem>, MathRuleItem{{pad / 2.0f, -axis - h}, {width - pad / 2.0f, -axis + h}});
  box.width = width;
  return box;
}

// Draws the sign and the bar as one stroke around the radicand, with an optional index over the
// left part of the sign. inner is the height of the bar above the baseline and tail the depth of
// the sign's lowest point, so both grow with the radicand.
MathBox layout_root(const MathLayoutContext& ctx, const MathTree& radicand, const MathTree* index,
                    const MathStyle& style) {
  const float em = style.size;
  MathBox s = layout_math_node(ctx, radicand, style);
  const float inner = s.ascent + 0.16f * em;
  const float tail = s.depth + 0.04f * em;
  const float sign = 0.62f * em;

  MathBox box;
  float shift = 0.0f;
  if (index != nullptr) {
    // The index is one step smaller than a script: 10.08 at a base and size of 20, with the same
    // floor of half the base size.
    const MathStyle index_style{std::max(0.71f * script_size(style), 0.5f * style.base_size), style.base_size, false};
    MathBox ix = layout_math_node(ctx, *index, index_style);
    // The index may overlap the first 35% of the sign, and a wider one pushes the sign right. At
    // size 20 the sign is 12.4 wide, so an index of width 8 gives a shift of 8 - 4.34 = 3.66.
    shift = std::max(ix.width - 0.35f * sign, 0.0f);
    const float iy = -(0.1f * em + 0.15f * inner + ix.depth);
    append_child_box(box, std::move(ix), 0.0f, iy);
  }
  const float t = std::max(0.06f * em, 1.0f);
  // The points run from the small tick down to the tail, up to the bar and along it. The bar ends
  // 0.05 em past the radicand, which starts 0.05 em after the sign.
  box.items.push_back(MathStrokeItem{{{shift, -0.3f * inner},
                                      {shift + 0.18f * sign, -0.4f * inner},
                                      {shift + 0.48f * sign, tail},
                                      {shift + sign, -inner},
                                      {shift + sign + s.width + 0.1f * em, -inner}},
                                     t});
  const float sw = s.width;
  append_child_box(box, std::move(s), shift + sign + 0.05f * em, 0.0f);
  // The stroke was added to the items directly, without append_child_box, so its extents have to
  // be counted here.
  box.ascent = max_keep(box.ascent, inner + t);
  box.depth = max_keep(box.depth, tail);
  box.width = shift + sign + sw + 0.16f * em;
  return box;
}

namespace {

// The shortest decimal that reads back as the same f32; NaN and inf spelled out.
std::string f32_text(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // The shortest form of a float is far shorter than 64 characters, so the conversion has room.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

// Returns the size of the formula laid out in display style, or a message that says why it was
// refused. Validation comes first, so a malformed tree is reported by its fault and not laid out.
// The colours don't matter, because the box is measured and then dropped.
std::variant<TypesetSize, std::string> check_typeset(const MathFonts& fonts, const MathTree& tree, float size) {
  if (auto error = validate_math_tree(tree)) return *error;
  const MathLayoutContext ctx{fonts, 0xFFFFFFFFu, 0xFFFFFFFFu};
  const MathBox box = layout_math_node(ctx, tree, MathStyle{size, size, true});
  // A width of zero is refused too, so a valid but empty group gives a message instead of a size.
  // Ascent and depth need only be finite.
  if (!std::isfinite(box.width) || !std::isfinite(box.ascent) || !std::isfinite(box.depth) || !(box.width > 0.0f)) {
    return "empty or not finite: " + f32_text(box.width) + " x " + f32_text(box.ascent) + "+" + f32_text(box.depth);
  }
  return TypesetSize{box.width, box.ascent, box.depth};
}

}  // namespace orvane
