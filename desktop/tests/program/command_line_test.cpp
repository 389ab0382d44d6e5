#include "command_line.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

namespace {

using orvane::Command;
using orvane::read_command_line;

// One row of the table; an empty optional means the option must come back unset, which differs
// from an option set to an empty string.
struct Case {
  std::vector<std::string> args;
  Command command;
  std::optional<std::string> open, theme, ask;
};

// Version wins over help, help over the self-test, and the window is the default, wherever the
// arguments stand. Beside another command the options stay unset, as in the row with "--selftest"
// and "--open". The first "--open" counts, and one without a following argument is ignored.
TEST(CommandLine, PrecedenceAndOptionValues) {
  const std::optional<std::string> none;
  const std::vector<Case> cases = {
      {{}, Command::Window, none, none, none},
      {{"--help", "--version"}, Command::Version, none, none, none},
      {{"-V"}, Command::Version, none, none, none},
      {{"--selftest", "-h"}, Command::Help, none, none, none},
      {{"--selftest", "--open", "linear_algebra/adjugate"}, Command::Selftest, none, none, none},
      // A command counts even where it stands as an option's value.
      {{"--ask", "--version"}, Command::Version, none, none, none},
      {{"--theme", "--ask", "Find the adjugate of [[1, 2], [3, 4]]."},
       Command::Window, none, "--ask", "Find the adjugate of [[1, 2], [3, 4]]."},
      {{"--open"}, Command::Window, none, none, none},
      {{"--open", "linear_algebra/a", "--open", "linear_algebra/b"}, Command::Window, "linear_algebra/a", none, none},
      {{"--ask", ""}, Command::Window, none, none, ""},
      // Exact whole arguments only: no joined values, no abbreviations, case matters.
      {{"--theme=dark", "--Version", "-hV", "--self", "-H"}, Command::Window, none, none, none},
      {{"stray", "--theme", "light", "--open", "linear_algebra/"}, Command::Window, "linear_algebra/", "light", none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const orvane::CommandLine line = read_command_line(c.args);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.options.open, c.open);
    EXPECT_EQ(line.options.theme, c.theme);
    EXPECT_EQ(line.options.ask, c.ask);
  }
}

TEST(CommandLine, VersionAndUsageTexts) {
  EXPECT_EQ(orvane::version_line(), "Orvane Linear Algebra 1.2.0 (model linear_algebra)");
  EXPECT_EQ(orvane::usage_line(),
            "usage: orvane-linear-algebra [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | "
            "--selftest | --version");
  EXPECT_EQ(orvane::program_name(), "orvane-linear-algebra");
}

}  // namespace

namespace {

// The callback below captures nothing and reaches the list through this function. The list is not
// cleared, so another test that asks a question would add to it.
std::vector<std::string>& asked() {
  static std::vector<std::string> questions;
  return questions;
}

TEST(CommandLine, ThemeTakesTheOptionNameAndTheQuestionIsStillAsked) {
  const std::vector<std::string> args = {"--theme", "--ask", "Find the determinant of [[2, 1], [1, 3]]."};
  orvane::CommandLine line = read_command_line(args);

  orvane::ToolkitContext ctx;
  ctx.imgui = ImGui::CreateContext();
  orvane::RegionViews views;
  views.ask_question = [](orvane::DesktopApp& app, orvane::ToolkitContext&) { asked().push_back(app.ask_text); };
  static const orvane::WorkerServices services{};
  auto app = orvane::create_app(ctx, std::move(line.options), services, views);
  // "--ask" is no theme: the light theme stays, and the question goes to the reader.
  EXPECT_FALSE(app->dark);
  // Comparing the whole list also shows that the question was asked exactly once.
  EXPECT_EQ(asked(), std::vector<std::string>{"Find the determinant of [[2, 1], [1, 3]]."});
  // The application is destroyed first, while the ImGui context it was created with still exists.
  app.reset();
  ImGui::DestroyContext(ctx.imgui);
}

}  // namespace
