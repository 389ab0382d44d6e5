// Every formula of the model fits the capability page of the narrowest window, measured
// with the window's own fonts: a main formula breaks at the wide spaces its tree gives it
// and no line needs to shrink below its floor, where it would be cut off at the edge.
#include <gtest/gtest.h>

#include <imgui.h>

#include "fonts.hpp"
#include "orvane/formula_widget.hpp"
#include "orvane/index_documents.hpp"

namespace orvane {
namespace {

// The formula area of a capability page in the 760-point minimum window with the side
// panel at its 330 points: the central panel's margins and scroll bar, the page card's
// and the formula box's margins leave about 302 points for a main formula and a little
// more for a condition after its bullet.
constexpr float kNarrowestFormulaWidth = 300.0f;
// A line shrunk to the width exactly may come out a rounding step wider.
constexpr float kWidthTolerance = 0.01f;

class ModelFormulas : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(760.0f, 520.0f);
    io.DeltaTime = 1.0f / 60.0f;
    install_fonts(*io.Fonts);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    ImGui::NewFrame();
  }
  void TearDown() override {
    ImGui::EndFrame();
    ImGui::DestroyContext(context_);
  }

  ImGuiContext* context_ = nullptr;
};

TEST_F(ModelFormulas, EveryFormulaFitsTheNarrowestPage) {
  const ImGuiMathFonts fonts(FormulaFontSet{font_for(FontFamily::Proportional, 14.5f),
                                            font_for(FontFamily::Math, kMainFormulaSize),
                                            font_for(FontFamily::MathIt, kMainFormulaSize),
                                            font_for(FontFamily::MathBf, kMainFormulaSize)});
  const MathLayoutContext ctx{fonts, 0xFFFFFFFF, 0xFFFFFFFF};
  const ModelIndex* index = model_index("linear_algebra");
  ASSERT_NE(index, nullptr);
  std::size_t formulas = 0, conditions = 0;
  for (const auto& [key, cap] : index->caps) {
    if (cap.math && !validate_math_tree(*cap.math)) {
      ++formulas;
      for (const MathBox& line : layout_main_formula_lines(ctx, *cap.math, kNarrowestFormulaWidth)) {
        EXPECT_LE(line.width, kNarrowestFormulaWidth + kWidthTolerance) << key;
      }
    }
    for (std::size_t i = 0; i < cap.cond_math.size(); ++i) {
      if (!cap.cond_math[i] || validate_math_tree(*cap.cond_math[i])) continue;
      ++conditions;
      for (const MathBox& line : layout_condition_formula_lines(ctx, *cap.cond_math[i], kNarrowestFormulaWidth)) {
        EXPECT_LE(line.width, kNarrowestFormulaWidth + kWidthTolerance) << key << " (condition " << i + 1 << ")";
      }
    }
  }
  EXPECT_EQ(formulas, index->caps.size());
  EXPECT_GT(conditions, 0u);
}

}  // namespace
}  // namespace orvane
