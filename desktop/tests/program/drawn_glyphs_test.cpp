// Every character of the model's texts that the program may draw is in the glyph set of
// the face that draws it: in the window, the fonts as baked (a character outside the
// baked ranges is drawn as "?"), with every combining mark over the glyph before it, as
// the toolkit draws text without shaping; in a figure, the face its text's class names.
#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_truetype.h>
#include <unicode/uchar.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fonts.hpp"
#include "la/registration.hpp"
#include "la_worked_examples.hpp"
#include "orvane/embedded_fonts.hpp"
#include "orvane/formula_tree.hpp"
#include "orvane/formula_widget.hpp"
#include "orvane/index_documents.hpp"
#include "ov/figures.hpp"
#include "ov/model.hpp"
#include "ov/utf8.hpp"
#include "theme.hpp"

namespace orvane::drawn_glyphs_test {

struct Text {
  std::string where;
  std::string text;
};

std::string code_point_name(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

// ---- The window --------------------------------------------------------------------

// The window's fonts, baked as the window bakes them, in a context of their own.
class BakedFonts {
 public:
  BakedFonts() : ctx_(ImGui::CreateContext()) {
    ImGui::SetCurrentContext(ctx_);
    install_fonts(*ImGui::GetIO().Fonts);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~BakedFonts() { ImGui::DestroyContext(ctx_); }
  BakedFonts(const BakedFonts&) = delete;
  BakedFonts& operator=(const BakedFonts&) = delete;

 private:
  ImGuiContext* ctx_;
};

// What `font` draws wrongly of `text`: a character it has no glyph for, and a combining
// mark that takes an advance or reaches right of the pen, so that it does not stand over
// the glyph before it. Empty when every character is drawn.
std::string misdrawn(std::string_view text, const ImFont& font) {
  std::string faults;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = ov::utf8::next(text, i);
    const ImFontGlyph* glyph = c <= 0xFFFF ? font.FindGlyphNoFallback(static_cast<ImWchar>(c)) : nullptr;
    if (glyph == nullptr) {
      faults += " " + code_point_name(c) + " has no glyph;";
    } else if (u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK && (glyph->AdvanceX != 0.0f || glyph->X1 > 0.0f)) {
      faults += " " + code_point_name(c) + " does not stand over the glyph before it;";
    }
  }
  return faults;
}

void add(std::vector<Text>& out, std::string where, std::string_view text) {
  if (!text.empty()) out.push_back({std::move(where), std::string(text)});
}

// Every text of the catalog, the index and the model that the window sets in prose:
// names, topics, summaries, purposes, equation runs, conditions, explanations, example
// values, questions, methods, assumptions and the meanings of inputs and outputs.
std::vector<Text> prose_texts() {
  std::vector<Text> out;
  for (const IndexModel& m : model_list()) {
    add(out, "catalog display", m.display);
    add(out, "catalog field", m.field);
    add(out, "catalog summary", m.summary);
    for (const IndexTopic& topic : m.topics) {
      add(out, "topic", topic.name);
      for (const CapTriple& cap : topic.caps) add(out, cap.key + " title", cap.title);
    }
  }
  const ModelIndex* index = model_index(la::linear_algebra_registration().id);
  EXPECT_TRUE(index != nullptr && !index->read_error);
  if (index == nullptr) return out;
  for (const auto& [key, cap] : index->caps) {
    add(out, key + " name", cap.name);
    add(out, key + " purpose", cap.purpose);
    for (const EqRun& run : cap.eq) add(out, key + " equation run", run.text);
    for (const ov::JsonValue& condition : cap.conditions)
      if (condition.is_string()) add(out, key + " condition", condition.as_string());
    for (const Output& output : cap.outputs) {
      add(out, key + " output meaning", output.meaning);
      add(out, key + " output unit", output.unit);
    }
    add(out, key + " question", cap.question);
    for (const auto& [symbol, example] : cap.example) add(out, key + " example " + symbol, example.value);
  }
  for (const auto& [key, explain] : index->explain) {
    if (explain.short_template) add(out, key + " short explanation", *explain.short_template);
    if (explain.standard) add(out, key + " explanation", *explain.standard);
  }
  const ov::Model& model = la::linear_algebra_model();
  for (const ov::Procedure& p : model.procedures) {
    add(out, p.key + " procedure name", p.name);
    add(out, p.key + " method", p.method);
    for (const std::string& a : p.assumptions) add(out, p.key + " assumption", a);
    for (const std::string& q : p.templates) add(out, p.key + " template", q);
    for (const std::string& q : p.questions) add(out, p.key + " question", q);
    for (const ov::InputSpec& in : p.inputs) add(out, p.key + " input meaning", in.meaning);
    for (const ov::OutputSpec& o : p.outputs) add(out, p.key + " output meaning", o.meaning);
  }
  for (const ov::JsonValue& form : model.forms)
    if (const ov::JsonValue* q = form.find("q"); q != nullptr && q->is_string()) add(out, "documented question", q->as_string());
  return out;
}

// The figures of every worked example, built as the program builds them.
const std::vector<ov::Figure>& worked_figures() {
  static const std::vector<ov::Figure> figures = [] {
    std::vector<ov::Figure> out;
    for (const la::test::WorkedExample& e : la::test::worked_examples())
      for (ov::Figure& f : la::test::still_clock_figures(e)) out.push_back(std::move(f));
    return out;
  }();
  return figures;
}

TEST(DrawnGlyphs, TheWindowDrawsEveryCharacterOfTheModelsTexts) {
  const BakedFonts baked;
  const std::vector<Text> prose = prose_texts();
  ASSERT_GT(prose.size(), 500u);
  // Prose is set in the proportional family, headings and titles in "bold", the asked
  // question in "math-it"; each family's faces end with the proportional ones.
  const struct {
    const char* name;
    FontFamily family;
    float size;
  } families[] = {{"proportional", FontFamily::Proportional, TextStyles::body},
                  {"bold", FontFamily::Bold, TextStyles::heading},
                  {"math-it", FontFamily::MathIt, 21.0f}};
  for (const auto& f : families) {
    const ImFont* font = font_for(f.family, f.size);
    ASSERT_NE(font, nullptr);
    for (const Text& t : prose) EXPECT_EQ(misdrawn(t.text, *font), "") << f.name << ", " << t.where << ": " << t.text;
  }
  // Symbols stand in the monospace family, whose face gives a combining mark a cell of
  // its own: no text with one may be set there.
  const ImFont* mono = font_for(FontFamily::Monospace, TextStyles::monospace);
  EXPECT_EQ(misdrawn("x\u0302", *mono), " U+0302 does not stand over the glyph before it;");
  for (const ov::Procedure& p : la::linear_algebra_model().procedures) {
    for (const ov::InputSpec& in : p.inputs) EXPECT_EQ(misdrawn(in.symbol, *mono), "") << p.key << " input " << in.symbol;
    for (const ov::OutputSpec& o : p.outputs) EXPECT_EQ(misdrawn(o.symbol, *mono), "") << p.key << " output " << o.symbol;
  }
  // The window's title over a figure and its caption under it.
  const ImFont* bold = font_for(FontFamily::Bold, 15.0f);
  const ImFont* small = font_for(FontFamily::Proportional, TextStyles::small);
  ASSERT_FALSE(worked_figures().empty());
  for (const ov::Figure& figure : worked_figures()) {
    EXPECT_EQ(misdrawn(figure.title, *bold), "") << figure.slug << " title: " << figure.title;
    EXPECT_EQ(misdrawn(figure.caption, *small), "") << figure.slug << " caption: " << figure.caption;
  }
}

// Every run the typesetter lays out of a formula, in the font it paints the run with.
TEST(DrawnGlyphs, TheWindowDrawsEveryCharacterOfTheFormulas) {
  const BakedFonts baked;
  const ImGuiMathFonts fonts(FormulaFontSet{font_for(FontFamily::Proportional, TextStyles::body),
                                            font_for(FontFamily::Math, 21.0f), font_for(FontFamily::MathIt, 21.0f),
                                            font_for(FontFamily::MathBf, 21.0f)});
  const ModelIndex* index = model_index(la::linear_algebra_registration().id);
  ASSERT_NE(index, nullptr);
  std::size_t runs = 0;
  auto check = [&](const std::string& where, const MathTree& tree) {
    if (validate_math_tree(tree)) return;  // the window shows the equation runs instead
    for (const MathItem& item : layout_formula(fonts, tree, 21.0f, 0xFFFFFFFF).items) {
      const auto* text = std::get_if<MathTextItem>(&item);
      if (text == nullptr || text->run->text.empty()) continue;
      ++runs;
      const auto* font = static_cast<const ImFont*>(text->run->font);
      ASSERT_NE(font, nullptr) << where;
      EXPECT_EQ(misdrawn(text->run->text, *font), "") << where << ", " << text->run->family << ": " << text->run->text;
    }
  };
  for (const auto& [key, cap] : index->caps) {
    if (cap.math) check(key + " formula", *cap.math);
    for (const std::optional<MathTree>& condition : cap.cond_math)
      if (condition) check(key + " condition formula", *condition);
  }
  EXPECT_GT(runs, 1000u);
}

// ---- The figures -------------------------------------------------------------------

// The face a figure text of this class is set in, from the figure style sheet: the
// monospace face where its family is monospace, the bold face where its weight is 600 or
// more, the sans face otherwise. The renderer's font database holds these three only.
std::string_view face_of_class(std::string_view css_class) {
  std::string declarations;
  const std::string_view sheet = ov::FIGURE_STYLE;
  for (std::size_t start = 0; start < sheet.size();) {
    const std::size_t open = sheet.find('{', start), close = sheet.find('}', start);
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    const std::string selectors = "," + std::string(sheet.substr(start, open - start)) + ",";
    if (selectors.find("." + std::string(css_class) + ",") != std::string::npos)
      declarations.append(sheet.substr(open + 1, close - open - 1)).append(";");
    start = close + 1;
  }
  if (declarations.find("monospace") != std::string::npos) return "mono";
  for (const char* weight : {"font-weight:600", "font-weight:700", "font-weight:bold"})
    if (declarations.find(weight) != std::string::npos) return "bold";
  return "sans";
}

// The text of XML character data with the entities the figures write read back.
std::string unescaped(std::string_view xml) {
  static const std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
  std::string out;
  for (std::size_t i = 0; i < xml.size();) {
    bool replaced = false;
    for (const auto& [entity, text] : kEntities) {
      if (xml.substr(i, entity.size()) == entity) {
        out += text;
        i += entity.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += xml[i++];
  }
  return out;
}

TEST(DrawnGlyphs, EveryFigureTextIsInTheFaceItsClassNames) {
  const EmbeddedFonts& embedded = embedded_fonts();
  std::map<std::string_view, stbtt_fontinfo> faces;
  for (const auto& [key, data] : {std::pair<std::string_view, std::span<const std::uint8_t>>{"sans", embedded.sans},
                                  {"bold", embedded.bold},
                                  {"mono", embedded.mono}})
    ASSERT_TRUE(stbtt_InitFont(&faces[key], data.data(), 0)) << key;

  ASSERT_FALSE(worked_figures().empty());
  std::size_t texts = 0;
  for (const ov::Figure& figure : worked_figures()) {
    const std::string& svg = figure.svg;
    for (std::size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
      const std::size_t open_end = svg.find('>', at), close = svg.find("</text>", at);
      ASSERT_TRUE(open_end != std::string::npos && close != std::string::npos) << figure.slug;
      const std::string_view open_tag(svg.data() + at, open_end - at);
      const std::size_t class_at = open_tag.find("class=\"");
      ASSERT_NE(class_at, std::string_view::npos) << figure.slug << ": " << open_tag;
      const std::string_view css_class = open_tag.substr(class_at + 7, open_tag.find('"', class_at + 7) - class_at - 7);
      const std::string_view face = face_of_class(css_class);
      const std::string text = unescaped(std::string_view(svg).substr(open_end + 1, close - open_end - 1));
      ++texts;
      for (std::size_t i = 0; i < text.size();) {
        const char32_t c = ov::utf8::next(text, i);
        EXPECT_NE(stbtt_FindGlyphIndex(&faces[face], static_cast<int>(c)), 0)
            << figure.slug << ", " << face << ": " << code_point_name(c) << " in " << text;
      }
    }
  }
  EXPECT_GT(texts, 100u);
}

}  // namespace orvane::drawn_glyphs_test
