/*
 * Runs the formula widgets inside real ImGui frames but with no window system or renderer. The
 * fixture builds a context and a font atlas for each test, and frame() draws one frame and reports
 * how far the cursor moved and how many vertices the window holds. The tests lay the same tree out
 * separately and expect the widget to take exactly the height of those lines. They also cover the
 * text shown when a tree is missing or invalid.
 */
#include "orvane/formula_widget.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "orvane/embedded_fonts.hpp"

namespace {

// A toolkit context without a window: fonts from the built-in faces, one frame at a time.
class FormulaWidget : public ::testing::Test {
 protected:
  // The context must exist before GetIO is called. No platform backend is present, so the display
  // size is set by hand.
  void SetUp() override {
    ctx_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800, 600);
    // Keeps ImGui from reading or writing a settings file, which could carry window state from one
    // run to the next.
    io.IniFilename = nullptr;
    const orvane::EmbeddedFonts& f = orvane::embedded_fonts();
    auto add = [&](std::span<const std::uint8_t> data) {
      ImFontConfig cfg;
      // The bytes belong to the embedded fonts. With the default setting the atlas would free them
      // when the context is destroyed.
      cfg.FontDataOwnedByAtlas = false;
      return io.Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data.data()), static_cast<int>(data.size()),
                                            20.0f, &cfg);
    };
    set_.prose = add(f.sans);
    set_.math = add(f.serif);
    set_.math_it = add(f.serif_it);
    set_.math_bf = add(f.serif_bf);
    unsigned char* pixels;
    int w, h;
    // Asking for the pixels builds the atlas. It has to come after the last font is added and
    // before the first NewFrame; the pixels themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  // Destroys the atlas too, so the font pointers in set_ end here; each test gets a new fixture.
  void TearDown() override { ImGui::DestroyContext(ctx_); }

  // Runs fn inside a window of the given width; returns the height it took.
  template <class Fn>
  float frame(float width, Fn fn) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, 590));
    // No title bar or scrollbar takes room, so the content width is the window's width less its
    // padding on both sides.
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
    const float top = ImGui::GetCursorPosY();
    fn();
    // The cursor has already moved past the last item, so the height includes one trailing item
    // spacing.
    const float height = ImGui::GetCursorPosY() - top;
    // Must be read before End, while "page" is still the current window.
    vertices_ = ImGui::GetWindowDrawList()->VtxBuffer.Size;
    ImGui::End();
    ImGui::Render();
    return height;
  }

  ImGuiContext* ctx_ = nullptr;
  orvane::FormulaFontSet set_;
  // Includes what the window draws for itself, so a test for painted items compares it with an
  // empty frame.
  int vertices_ = 0;
};

// Throws if the text is not valid JSON, so a typo in a tree fails its test at once.
ov::JsonValue parse(const char* text) { return std::get<ov::JsonValue>(ov::parse_json_text(text)); }

TEST_F(FormulaWidget, MeasuresRunsInTheFamilyFonts) {
  const orvane::ImGuiMathFonts fonts(set_);
  const auto x = fonts.layout_text("x", "math-it", 21.0f, 0xFFFFFFFF);
  const auto xx = fonts.layout_text("xx", "math-it", 21.0f, 0xFFFFFFFF);
  const auto upright = fonts.layout_text("x", "math", 21.0f, 0xFFFFFFFF);
  EXPECT_GT(x->width, 0.0f);
  EXPECT_NEAR(xx->width, 2 * x->width, 0.01f);
  EXPECT_EQ(x->font, set_.math_it);
  EXPECT_EQ(upright->font, set_.math);
  EXPECT_EQ(fonts.layout_text("x", "prose", 21.0f, 0)->font, set_.prose);
  ASSERT_TRUE(x->baseline.has_value());
  // The baseline is measured down from the top of the run: between 12.6 and 21 for a 21 pixel run.
  EXPECT_GT(*x->baseline, 0.6f * 21.0f);
  EXPECT_LT(*x->baseline, 21.0f);
  EXPECT_FALSE(fonts.layout_text("", "math", 21.0f, 0)->baseline.has_value());

  // The typesetting check with the window's fonts.
  const auto ok = orvane::check_typeset(fonts, parse(R"(["i", "x"])"), 21.0f);
  ASSERT_TRUE(std::holds_alternative<orvane::TypesetSize>(ok));
  // A lone letter adds no space of its own, so the formula is as wide as the measured run.
  EXPECT_NEAR(std::get<orvane::TypesetSize>(ok).width, x->width, 1e-4f);
  const auto empty = orvane::check_typeset(fonts, parse(R"(["g", []])"), 21.0f);
  EXPECT_EQ(std::get<std::string>(empty), "empty or not finite: 0 x 0+0");
}

TEST_F(FormulaWidget, MainFormulaAllocatesOneSpacePerLine) {
  const orvane::ImGuiMathFonts fonts(set_);
  const ov::JsonValue tree =
      parse(R"(["g", [["i", "Ax"], ["o", "="], ["i", "b"], ["s", 1], ["r", "where"], ["s", 1], ["i", "x"], ["o", "∈"], ["i", "R"]]])");
  const float spacing = 7.0f;
  ImGui::GetStyle().ItemSpacing = ImVec2(8.0f, spacing);
  const orvane::MathLayoutContext ctx{fonts, 0xFFFFFFFF, 0xFFFFFFFF};
  for (float width : {700.0f, 150.0f}) {
    float expected = 0.0f;
    // Must equal the width the widget finds inside the window, or the two could break lines at
    // different places.
    const auto lines = orvane::layout_main_formula_lines(ctx, tree, width - 2 * ImGui::GetStyle().WindowPadding.x);
    // The toolkit floors each allocated height when it advances its cursor.
    for (const auto& line : lines) expected += std::floor(line.ascent + line.depth + 4.0f) + spacing;
    const float height = frame(width, [&] { orvane::show_main_formula(fonts, &tree, {}, 0xFFFFFFFF); });
    EXPECT_NEAR(height, expected, 0.5f) << width;
    EXPECT_GT(vertices_, 0);
    if (width < 200.0f) {
      // Makes sure the narrow width really covers a broken formula.
      EXPECT_GT(lines.size(), 1u);
    }
  }
}

TEST_F(FormulaWidget, InvalidTreesFallBackToText) {
  const orvane::ImGuiMathFonts fonts(set_);
  // A "^" node with one argument parses as JSON but cannot be typeset, so the widget has to fall
  // back to the equation runs.
  const ov::JsonValue bad = parse(R"(["^", ["i", "x"]])");
  const orvane::EquationRunView eq[] = {{"x", 0}, {"2", 1}, {" + y", 0}, {"i", 2}};
  const float with_eq = frame(400, [&] { orvane::show_main_formula(fonts, &bad, eq, 0xFFFFFFFF); });
  // The fallback is one line of 1.25 times the 20 pixel font, 25, plus the spacing, even with runs
  // of different styles.
  EXPECT_NEAR(with_eq, 20.0f * 1.25f + ImGui::GetStyle().ItemSpacing.y, 0.5f);
  EXPECT_GT(vertices_, 0);
  const float none = frame(400, [&] { orvane::show_main_formula(fonts, nullptr, eq, 0xFFFFFFFF); });
  EXPECT_NEAR(none, with_eq, 0.01f);

  // A condition without a tree is its plain text after the bullet.
  const float text = frame(400, [&] {
    orvane::show_condition_formula(fonts, nullptr, ov::JsonValue::string("A is square"), 0xFF0000FF, 0xFFFFFFFF);
  });
  EXPECT_NEAR(text, ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y, 0.5f);
  const ov::JsonValue cond = parse(R"(["g", [["r", "det"], ["i", "A"], ["o", "≠"], ["n", "0"]]])");
  const float tree = frame(400, [&] { orvane::show_condition_formula(fonts, &cond, cond, 0xFF0000FF, 0xFFFFFFFF); });
  const orvane::MathLayoutContext ctx{fonts, 0, 0};
  const auto lines = orvane::layout_condition_formula_lines(ctx, cond, 400);
  ASSERT_EQ(lines.size(), 1u);
  const auto& box = lines[0];
  // The bullet shares the line, so a formula lower than a text line still takes the full text
  // line.
  EXPECT_NEAR(tree, std::max(box.ascent + box.depth + 2.0f, ImGui::GetTextLineHeight()) + ImGui::GetStyle().ItemSpacing.y,
              0.5f);
}

TEST_F(FormulaWidget, ABrokenConditionAllocatesOneSpacePerLineAfterItsBullet) {
  const orvane::ImGuiMathFonts fonts(set_);
  const ov::JsonValue cond =
      parse(R"(["g", [["t", "the first part of a condition"], ["s", 1], ["t", "and the second part of it"]]])");
  const float spacing = 7.0f;
  ImGui::GetStyle().ItemSpacing = ImVec2(8.0f, spacing);
  const orvane::MathLayoutContext ctx{fonts, 0xFFFFFFFF, 0xFFFFFFFF};
  for (float width : {700.0f, 260.0f}) {
    float bullet = 0.0f;
    // A first frame draws only a bullet to learn the width left beside it, the width the widget
    // has for its lines.
    frame(width, [&] {
      ImGui::TextUnformatted("\xe2\x80\xa2");
      ImGui::SameLine();
      bullet = ImGui::GetContentRegionAvail().x;
    });
    const auto lines = orvane::layout_condition_formula_lines(ctx, cond, bullet);
    // The lines stand in one group beside the bullet's text line; the toolkit floors each
    // allocated height when it advances its cursor.
    float group = -spacing;
    for (const auto& line : lines) group += std::floor(line.ascent + line.depth + 2.0f) + spacing;
    const float height =
        frame(width, [&] { orvane::show_condition_formula(fonts, &cond, cond, 0xFF0000FF, 0xFFFFFFFF); });
    EXPECT_NEAR(height, std::max(group, ImGui::GetTextLineHeight()) + spacing, 0.5f) << width;
    EXPECT_EQ(lines.size(), width < 300.0f ? 2u : 1u) << width;
  }
}

// The accents stand over a bare space, which paints nothing, so added vertices must come from the
// dot or the ring. The empty group is the opposite case and must add none.
TEST_F(FormulaWidget, PaintsEveryKindOfItem) {
  const orvane::ImGuiMathFonts fonts(set_);
  const orvane::MathLayoutContext ctx{fonts, 0xFFFFFFFF, 0xFFFFFFFF};
  const struct {
    const char* tree;
  } cases[] = {{R"(["i", "x"])"}, {R"(["f", ["n", "1"], ["n", "2"]])"}, {R"(["q", ["i", "x"]])"},
               {R"(["a", "dot", ["s", 1]])"}, {R"(["a", "ring", ["s", 1]])"}, {R"(["g", []])"}};
  frame(400, [] {});
  const int window_only = vertices_;
  for (const auto& c : cases) {
    const auto box = orvane::layout_math_node(ctx, parse(c.tree), orvane::MathStyle{21, 21, true});
    frame(400, [&] { orvane::paint_math_box(ImGui::GetWindowDrawList(), ImVec2(50, 50), box.items, 0xFFFFFFFF); });
    if (box.items.empty()) {
      EXPECT_EQ(vertices_, window_only) << c.tree;
    } else {
      EXPECT_GT(vertices_, window_only) << c.tree;
    }
  }
}

}  // namespace
