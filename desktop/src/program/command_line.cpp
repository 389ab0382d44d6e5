/*
 * Turns the arguments into a CommandLine by scanning for whole strings, and builds the program's
 * fixed texts. Option values are looked up only when no one-shot command is present. Arguments it
 * does not know are passed over without an error.
 */
#include "command_line.hpp"

#include <algorithm>

#include "la/registration.hpp"

namespace orvane {
namespace {

// An empty `b` stands for no short form, so an empty argument does not match it.
bool any_is(std::span<const std::string> args, std::string_view a, std::string_view b = {}) {
  return std::any_of(args.begin(), args.end(), [&](const std::string& s) { return s == a || (!b.empty() && s == b); });
}

// An option in last place reads as absent. `--theme --ask x` yields "--ask" as the theme and "x"
// as the question.
std::optional<std::string> value_after(std::span<const std::string> args, std::string_view option) {
  auto it = std::find(args.begin(), args.end(), option);
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  return *(it + 1);
}

}  // namespace

CommandLine read_command_line(std::span<const std::string> args) {
  CommandLine line;
  if (any_is(args, "--version", "-V")) {
    line.command = Command::Version;
  } else if (any_is(args, "--help", "-h")) {
    line.command = Command::Help;
  } else if (any_is(args, "--selftest")) {
    line.command = Command::Selftest;
  } else {
    line.options.open = value_after(args, "--open");
    line.options.theme = value_after(args, "--theme");
    line.options.ask = value_after(args, "--ask");
  }
  return line;
}

std::string program_name() { return "orvane-linear-algebra"; }

std::string version_line() {
  return app_title() + " " + std::string(kAppVersion) + " (model " + std::string(la::linear_algebra_registration().id) +
         ")";
}

std::string usage_line() {
  return "usage: " + program_name() +
         " [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version";
}

}  // namespace orvane
