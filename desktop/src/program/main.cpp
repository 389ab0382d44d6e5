// The program's entry: the one-shot commands (version, help, self-test) print on
// standard output without opening a window; otherwise the window opens with the options
// of the command line. On this platform a program started from a terminal already
// writes to it, so nothing needs attaching before the output.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "program_services.hpp"
#include "window_icon.hpp"
#include "window_runner.hpp"
#include "worker_threads.hpp"

namespace {

// Every figure allocates and frees blocks of hundreds of kilobytes (its image and the
// renderer's scratch surfaces). By default the allocator hands such blocks back to the
// system on free, and the next figure faults fresh zeroed pages in again, which cost
// more than the drawing itself. Kept in the process, they are reused.
void keep_large_blocks() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

// Ends the process at once with `status`, after its output, without exit handlers: the
// model and the other one-time data are not torn down, and the libraries the workers
// draw with (libxml2, HarfBuzz) keep their global state for any thread still using it.
[[noreturn]] void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

// How long a closed window waits for computations and redraws still under way.
constexpr std::chrono::milliseconds kWorkerEndWait{2000};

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
    case Command::Selftest:
      end_process(run_selftest(program_selftest_env()));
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
  const int status = run_window(window, [&](ToolkitContext& ctx) {
    return create_app(ctx, std::move(options), program_worker_services(), program_region_views());
  });
  // The window is closed, but detached workers may still be computing or drawing. They
  // get up to kWorkerEndWait to finish, so the process usually ends with none running; a
  // longer computation ends with the process. Either way no exit handler runs under them.
  (void)wait_for_detached_threads(kWorkerEndWait);
  end_process(status);
}
