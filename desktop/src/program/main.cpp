// The program's entry: the one-shot commands (version, help, self-test) print on
// standard output without opening a window; otherwise the window opens with the options
// of the command line. On this platform a program started from a terminal already
// writes to it, so nothing needs attaching before the output.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "program_services.hpp"
#include "window_icon.hpp"
#include "window_runner.hpp"

namespace {

// Every figure allocates and frees blocks of hundreds of kilobytes (its image and the
// renderer's scratch surfaces). By default the allocator hands such blocks back to the
// system on free, and the next figure faults fresh zeroed pages in again, which cost
// more than the drawing itself. Kept in the process, they are reused.
void keep_large_blocks() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  keep_large_blocks();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  CommandLine line = read_command_line(args);
  switch (line.command) {
    case Command::Version:
      std::printf("%s\n", version_line().c_str());
      return 0;
    case Command::Help:
      std::printf("%s\n", usage_line().c_str());
      return 0;
    case Command::Selftest: {
      // The run is over: the process ends at once with its status, without tearing the
      // model and the other one-time data down.
      const int status = run_selftest(program_selftest_env());
      std::fflush(stdout);
      std::fflush(stderr);
      std::_Exit(status);
    }
    case Command::Window:
      break;
  }
  WindowOptions window;
  window.title = app_title();
  window.app_id = program_name();
  // An icon that does not decode leaves the window without one.
  if (std::optional<IconPixels> icon = decode_png_rgba(window_icon_png())) {
    window.icon_width = icon->width;
    window.icon_height = icon->height;
    window.icon_rgba = std::move(icon->rgba);
  }
  LaunchOptions options = std::move(line.options);
  return run_window(window, [&](ToolkitContext& ctx) {
    return create_app(ctx, std::move(options), program_worker_services(), program_region_views());
  });
}
