// The program's command line: which one-shot command the arguments ask for (version,
// help, self-test) and, for the window, the option values handed to create_app; with
// the version and usage texts and the program's file name.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "desktop_app.hpp"

namespace orvane {

// What the arguments ask for, by precedence: the version beats help, help beats the
// self-test, and any of the three beats the window.
enum class Command { Version, Help, Selftest, Window };

struct CommandLine {
  Command command = Command::Window;
  LaunchOptions options;  // read only for Command::Window
};

// Reads the arguments, without the program's own name. Every test compares whole
// arguments exactly; a command counts wherever it stands, even as an option's value.
// An option's value is the argument after its first occurrence, whatever it says.
CommandLine read_command_line(std::span<const std::string> args);

// "orvane-linear-algebra": the name in the usage line and the window's class.
std::string program_name();
// "{title} 1.2.0 (model linear_algebra)".
std::string version_line();
// The usage line; it names neither --help nor the short forms.
std::string usage_line();

}  // namespace orvane
