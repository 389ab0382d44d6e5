// The page of a question that names its values, as the program shows it: every text of
// the page (the reading, the header's formula and runs, the form, the answer, the method,
// the explanation, the figures' titles, captions and drawn labels) calls each value by the
// question's name where that stays true, and gives no name of the question to another
// value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "capability_page.hpp"
#include "headless_ui.hpp"
#include "program_services.hpp"
#include "question_routing.hpp"

namespace orvane::page_names_test {
namespace {

using testing::HeadlessUi;
using testing::RecordedThreads;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A formula tree's texts in order, without the nodes' tags: "(BA)ij=∑kbikakj".
std::string leaves(const ov::JsonValue& node) {
  if (!node.is_array()) return {};
  const ov::JsonArray& items = node.as_array();
  const bool tagged = !items.empty() && items[0].is_string();
  std::string out;
  for (std::size_t k = tagged ? 1 : 0; k < items.size(); ++k)
    out += items[k].is_string() ? items[k].as_string() : leaves(items[k]);
  return out;
}

// The texts an SVG document draws, one a line.
std::string drawn_texts(std::string_view svg) {
  std::string out;
  for (std::size_t at = svg.find("<text"); at != std::string_view::npos; at = svg.find("<text", at + 1)) {
    const std::size_t open = svg.find('>', at);
    const std::size_t close = svg.find("</text>", open);
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    out.append(svg.substr(open + 1, close - open - 1)).push_back('\n');
  }
  return out;
}

// Every text of the page a question opened, once its computation and figures are in: the
// frame's texts without the question itself, the header's formula tree and runs, and what
// each figure draws.
struct AskedPage {
  std::string key;
  std::string texts;
};

AskedPage ask(const char* question) {
  HeadlessUi ui{1320.0f, 6000.0f};
  ui.create({}, program_worker_services(), program_region_views());
  ui.app->ask_text = question;
  ask_question(*ui.app, ui.ctx);
  RecordedThreads::run_all();  // the warm-up thread, the computation and its figures
  ui.frame();
  AskedPage out;
  const auto* page = std::get_if<CapabilityPage>(&ui.app->page);
  if (page == nullptr) return out;
  out.key = page->key;
  const std::string frame = ui.frame_text();
  for (std::size_t at = 0; at < frame.size();) {
    const std::size_t end = std::min(frame.find('\n', at), frame.size());
    const std::string_view line = std::string_view(frame).substr(at, end - at);
    if (!line.starts_with("Your question:")) out.texts.append(line).push_back('\n');
    at = end + 1;
  }
  const CapData* header = shown_cap_data(*page);
  if (header != nullptr) {
    if (header->math) out.texts += leaves(*header->math) + "\n";
    for (const EqRun& run : header->eq) out.texts += run.text;
    out.texts += "\n";
  }
  for (const FigureTexture& figure : page->figure_textures) out.texts += drawn_texts(figure.figure.svg);
  return out;
}

// A question's page: texts it must show, and texts that would be false on it.
struct Case {
  const char* question;
  const char* key;
  std::vector<const char*> shown;
  std::vector<const char*> never;
};

void expect_page(const Case& c) {
  SCOPED_TRACE(c.question);
  const AskedPage page = ask(c.question);
  ASSERT_EQ(page.key, c.key);
  for (const char* text : c.shown) EXPECT_TRUE(contains(page.texts, text)) << text << "\nnot in:\n" << page.texts;
  for (const char* text : c.never) EXPECT_FALSE(contains(page.texts, text)) << text << "\nin:\n" << page.texts;
}

TEST(PageNames, EveryTextOfThePageStaysTrueUnderTheQuestionsNames) {
  const Case cases[] = {
      // I is the identity of the page's texts: the matrix keeps its name, with a note.
      {"Let I = [[2, 1], [1, 1]]. Find the inverse of I.",
       "matrix_inverse",
       {"Read from the question: A = [[2, 1], [1, 1]] (I in the question).", "Gauss-Jordan elimination on [A | I]",
        "AA\u22121=A\u22121A=I", "The matrix A^-1, as computed"},
       {"[I | I]", "I^-1"}},
      // x is the polynomial's variable, and y would read as its value.
      {"Let x = 1 and y = 2. Use bisection to find the root of x^2 - 2 between x and y.",
       "bisection_root",
       {"a = 1 (x in the question), b = 2 (y in the question)", "p(a)p(m)", "the root in [a, b]",
        "The root in [a, b]"},
       {"p(x)p(m)", "[x, y]", "(x+y)"}},
      // A word of the sentence names nothing.
      {"Let = [[1, 2], [3, 4]]. Find the trace.",
       "matrix_trace",
       {"Read from the question: A = [[1,2],[3,4]].", "tr A", "tr(A)"},
       {"Let"}},
      // n comes from "2-point", not from b.
      {"Let a = 0 and b = 2. Use 2-point Gauss-Legendre quadrature to integrate x^3 + x from a to b.",
       "gauss_legendre_integral",
       {"a = 0, b = 2, n = 2."},
       {"in the question"}},
      // The runs of the formula are renamed as its tree.
      {"Let A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]. Find BA.",
       "matrix_multiplication",
       {"(BA)ij = \u2211 bik akj", "(BA)ij=\u2211kbikakj", "the matrix BA", "The matrix BA, as computed"},
       {"aik bkj", "AB"}},
      // The user's v is v everywhere; the other input takes the name the rename freed.
      {"Let v = (3, 4). Find the projection of v onto (1, 0).",
       "vector_projection",
       {"Read from the question: v = 3, 4, u = 1, 0.", "projuv=v\u00B7uu\u00B7uu", "vector projection of v onto u",
        "orthogonal projection of vector v onto vector u", "v (3, 4)", "u (1, 0)", "Your inputs: v = 3, 4, u = 1, 0."},
       {"v (1, 0)", "u (3, 4)", "(v in the question)"}},
      // The names cross the page's symbols: the projected vector is the question's v, the
      // direction its u, and each is called so in every text.
      {"Let u = (1, 0) and v = (3, 4). Project v onto u.",
       "vector_projection",
       {"Read from the question: v = 3, 4, u = 1, 0.", "vector projection of v onto u", "v (3, 4)", "u (1, 0)",
        "Your inputs: v = 3, 4, u = 1, 0."},
       {"v (1, 0)", "u (3, 4)", "u = 3, 4", "in the question)"}},
      // The question's u is another value: (2, 0, 1) is not called u anywhere.
      {"Let u = (9, 9, 9). Find the cross product of (2, 0, 1) and (1, 3, 0).",
       "cross_product",
       {"Read from the question: w = 2, 0, 1 (not the question's u), v = 1, 3, 0.", "w\u00D7v=(", "the vector w x v",
        "(w2 v3 - w3 v2", "Your inputs: w = 2, 0, 1, v = 1, 3, 0."},
       {"u x v", "u\u00D7v", "u = 2, 0, 1", "u2"}},
      // An empty field that stands for a name the question never gives is called by it,
      // in the form and in every text, the reader's message included.
      {"Let A = [[1, 2], [3, 4]]. Solve Ax = c.",
       "solve_linear_system",
       {"Read as:\nSolve a square linear system Ax = c\n", "This looks like Solve a square linear system Ax = c, but",
        "(the question never gives c a value)", "Ax=c", "c\nright-hand side\n"},
       {"system Ax = b, found", "Ax=b", "b\nright-hand side"}},
      {"Let M = [[1, 2], [3, 4]]. Find the eigenvalues of N.",
       "eigenvalues_2x2",
       {"(the question never gives N a value)", "(tr N)\u03BB + det N", "N\na 2 x 2 matrix\n"},
       {"tr A", "det A", "A\na 2 x 2 matrix", "M\na 2 x 2 matrix"}},
      // A number is called by the question's name though the entries of A are a_ij: the
      // number is written without an index.
      {"With A = [[1, 2], [3, 4]] and a = 3, compute aA.",
       "scalar_matrix_multiplication",
       {"Read from the question: a = 3, A = [[1,2],[3,4]].", "the matrix a A", "(aA)ij = a aij",
        "Your inputs: a = 3, A = [[1,2],[3,4]]."},
       {"k A", "k = 3", "(kA)", "(a in the question)"}},
      // The question's B holds the left matrix; its A, never given, is the right one, and
      // the message speaks of the question's A.
      {"Let B = [[1, 2], [3, 4]]. Find BA.",
       "matrix_multiplication",
       {"(the question never gives A a value)", "B\nleft matrix\n", "A\nright matrix\n", "(BA)ij"},
       {"never gives B", "(AB)"}},
      // A refused value is blamed by the question's name for it, once, on the page.
      {"Let A = [[1, 2], [3, 4]] and B = [[1, 2, 3]]. Find BA.",
       "matrix_multiplication",
       {"Product of two matrices: the number of columns of B must equal the number of rows of A."},
       {"number of columns of A"}},
      {"Let A = [[1, 2], [3, 4]] and B = [[1, 2], [3, 4], [5]]. Find the trace of B.",
       "matrix_trace",
       {"B: expected a rectangular matrix (rows of equal length)."},
       {"A: expected"}},
      {"Let B = [[5, 6], [7, 8]] and A = [[1, 1], [1, 1, 1]]. Compute B - A.",
       "matrix_subtraction",
       {"A: expected a rectangular matrix (rows of equal length)."},
       {"B: expected"}},
      {"Let M = [[1, 2, 3], [4, 5, 6]]. Find the inverse of M.",
       "matrix_inverse",
       {"Inverse of a square matrix: M must be square."},
       {"A must be square"}},
      {"Let p = (1, 2) and q = (1, 2, 3). Find the dot product of p and q.",
       "dot_product",
       {"Dot product of two vectors: p and q must have the same number of entries."},
       {"u and v must"}},
      // A system's unknowns name the entries of its solution everywhere, and the vector x
      // and the right-hand side b give up the letters the question gives its unknowns (the
      // side list keeps the capabilities' own titles, "... Ax = b").
      {"Solve for t, x, y, z: x + y + z + t = 10; -x + y + 2t = 3; x + 2y - z = 4; z - y + t = 2",
       "solve_linear_system",
       {"Unknowns, in the order of the columns of A: t = 1, x = 2, y = 3, z = 4.", "Solve a square linear system Aw = b",
        "Aw=b", "for the unknown vector w.", "The solution vector w = [1, 2, 3, 4]", "t as entry 1 of b varies",
        "gives t = 1.", "t = 1 at entry 1 of b = 10", "(4 entries: t = 1, x = 2, y = 3, z = 4)"},
       {"Ax = b,", "Ax=b", "vector x", "Entry 1 of the solution", "entry 1\n", "solution[1]"}},
      {"Solve for x, y, z: x + y + z = 6; x - y + z = 2; 2x + y - z = 1",
       "solve_linear_system",
       {"Aw = b", "x as entry 1 of b varies", "x = 1 at entry 1 of b = 6", "The solution vector w = [1, 2, 3]"},
       {"Ax = b,", "vector x", "entry 1\n"}},
      {"Solve for a, b, c, d: a + b + c + d = 10; -a + b + 2d = 3; a + 2b - c = 4; c - b + d = 2",
       "solve_linear_system",
       {"Read from the question: A = [[1,1,1,1],[-1,1,0,2],[1,2,-1,0],[0,-1,1,1]], f = 10, 3, 4, 2 (not the "
        "question's b).",
        "Unknowns, in the order of the columns of A: a = 2, b = 3, c = 4, d = 1.", "Ax = f", "a as entry 1 of f varies",
        "a = 2 at entry 1 of f = 10"},
       {"b = 10", "Ax = b,", "Ax=b", "of b", "b[1]"}},
      {"Solve the system a + b + c = 6, 2a - b + c = 3, a + 2b - c = 2 by Cramer's rule.",
       "solve_3x3_system",
       {"d = 6, 3, 2 (not the question's b).", "the solution (a, b, c)", "(3 entries: a = 1, b = 2, c = 3)"},
       {"(x, y, z)", "b = 6, 3, 2"}},
      // Unknowns in capitals take the matrix's letter from it; entries of x named out of their
      // places take x; an unknown w that an equation gives alone stays the question's w.
      {"Solve for A, B: A + B = 3, A - B = 1.",
       "solve_linear_system",
       {"Read from the question: C = [[1,1],[1,-1]] (not the question's A), b = 3, 1.",
        "Unknowns, in the order of the columns of C: A = 2, B = 1.", "Solve a square linear system Cx = b"},
       {"A = [[", "Ax = b,", "Ax=b", "a = 2"}},
      {"Solve for x2, x1: x1 + x2 = 3, x1 - x2 = -1.",
       "solve_linear_system",
       {"Unknowns, in the order of the columns of A: x2 = 2, x1 = 1.", "Solve a square linear system Aw = b",
        "The solution vector w = [2, 1]"},
       {"Ax = b,", "Ax=b", "vector x"}},
      {"Solve the linear system 5x + w = 36; 4x - 2y + z - 2w = 0; w = 6; 5x + 3y + z - 3w = 30.",
       "solve_linear_system",
       {"Unknowns, in the order of the columns of A: x = 6, y = 6, z = 0, w = 6.", "Solve a square linear system Av = b"},
       {"vector w", "Aw = b", "vector x"}},
  };
  for (const Case& c : cases) expect_page(c);
}

// What the page says of where its values came from and how they were computed holds of
// the question's own values.
TEST(PageNames, ThePageSaysOnlyWhatHoldsOfTheQuestionsValues) {
  const Case cases[] = {
      // The question's values, though the worked example's too, are not the example.
      {"Find the unit vector in the direction of (3, 4).",
       "unit_vector",
       {"Read from the question: v = 3, 4.", "Fill in the inputs, then press Compute."},
       {"prefilled"}},
      {"Use bisection to find the root of x^2 - 2 on [1, 2].",
       "bisection_root",
       {"Read from the question: coefficients = 1, 0, -2, a = 1, b = 2."},
       {"prefilled"}},
      // Entries past a double's digits: the exact determinant of the typed matrix is 1, of
      // the numbers as read 0. Nothing says the typed matrix is computed exactly.
      {"Find the determinant of [[229500000000000000000000000001, 229500000000000000000000000000], "
       "[229500000000000000000000000002, 229500000000000000000000000001]].",
       "determinant",
       {"is read as 2.295e+29", "computed exactly by elimination: the signed product of the pivots (for the numbers "
        "as read, not all as typed).",
        "in exact rational arithmetic: det = (-1)^swaps x product of pivots (for the numbers as read, not all as typed)",
        "] is 0 (for the numbers as read, not all as typed)."},
       {"no rounding enters", "pivots.\n", "product of pivots\n", "rounded only at the end"}},
      // Numbers read as typed keep every text as it is.
      {"Find the determinant of [[1, 2], [3, 4]].",
       "determinant",
       {"computed exactly by elimination: the signed product of the pivots.\n", "so that no rounding enters"},
       {"as read"}},
  };
  for (const Case& c : cases) expect_page(c);
}

}  // namespace
}  // namespace orvane::page_names_test
