// A Dear ImGui context without a window for the application's tests: frames are run with
// input set through the context's io, and textures and thread starts are recorded
// instead of made, so the state can be checked after each frame.
#pragma once

#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_app.hpp"
#include "ov/reader_index.hpp"
#include "service_records.hpp"
#include "fonts.hpp"
#include "key_events.hpp"
#include "text_capture.hpp"
#include "ov/unicode.hpp"
#include <imgui_internal.h>

namespace orvane::testing {

// Stand-ins for the workers' services: a compute that never answers, the real catalog
// ranking alone, and a count of the questions the Ask box sent.
inline ComputeResult no_compute(const la::ModelRegistration&, const CapabilityPageData&) { return {}; }
inline std::string real_search(const ov::Model& model, std::string_view query, std::size_t limit) {
  return ov::search_capabilities(model, query, limit);
}
inline const WorkerServices kSearchServices{&no_compute, nullptr, nullptr, nullptr, nullptr, &real_search};
inline int asks = 0;
inline void count_ask(DesktopApp&, ToolkitContext&) { ++asks; }

// Keys indexed as the GLFW backend indexes them.
inline constexpr int kKeyEnter = 257;
inline constexpr int kKeyPadEnter = 335;
inline constexpr int kKeyK = 'K';
inline constexpr int kKeyEscape = 256;
inline constexpr int kKeyTab = 258;
inline constexpr int kKeyUp = 265;
inline constexpr int kKeyDown = 264;
inline constexpr int kKeyLeftCtrl = 341;
inline constexpr int kKeyLeftShift = 340;

struct RecordedTextures {
  static std::vector<std::string>& log() {
    static std::vector<std::string> entries;
    return entries;
  }
  static std::uint64_t& next() {
    static std::uint64_t id = 0;
    return id;
  }
  static std::uint64_t create(const std::uint8_t*, std::uint32_t w, std::uint32_t h) {
    log().push_back("create " + std::to_string(w) + "x" + std::to_string(h));
    return ++next();
  }
  static void release(std::uint64_t id) { log().push_back("release " + std::to_string(id)); }
};

// Thread starts recorded and run on demand, or refused.
struct RecordedThreads {
  static std::vector<std::function<void()>>& bodies() {
    static std::vector<std::function<void()>> b;
    return b;
  }
  static bool& refuse() {
    static bool r = false;
    return r;
  }
  static bool start(std::function<void()> body) {
    if (refuse()) return false;
    bodies().push_back(std::move(body));
    return true;
  }
  static void run_all() {
    auto pending = std::move(bodies());
    bodies().clear();
    for (auto& b : pending) b();
  }
  static void reset() {
    bodies().clear();
    refuse() = false;
  }
};

class HeadlessUi {
 public:
  HeadlessUi(float width = 1320.0f, float height = 860.0f) {
    ctx.imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx.imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.DeltaTime = 1.0f / 60.0f;
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;  // as the GLFW backend: edges resize
    io.KeyMap[ImGuiKey_Enter] = kKeyEnter;
    io.KeyMap[ImGuiKey_KeyPadEnter] = kKeyPadEnter;
    io.KeyMap[ImGuiKey_Tab] = 258;
    io.KeyMap[ImGuiKey_Backspace] = 259;
    io.KeyMap[ImGuiKey_Escape] = 256;
    io.KeyMap[ImGuiKey_LeftArrow] = 263;
    io.KeyMap[ImGuiKey_RightArrow] = 262;
    io.KeyMap[ImGuiKey_UpArrow] = 265;
    io.KeyMap[ImGuiKey_DownArrow] = 264;
    io.KeyMap[ImGuiKey_V] = 'V';
    ctx.textures.create = &RecordedTextures::create;
    ctx.textures.release = &RecordedTextures::release;
    RecordedThreads::reset();
  }
  ~HeadlessUi() {
    app.reset();
    ImGui::DestroyContext(ctx.imgui);
  }
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // Builds the application as the window would, with recorded threads.
  void create(LaunchOptions options, const WorkerServices& services, RegionViews views = {}) {
    app = create_app(ctx, std::move(options), services, views);
    app->start_thread = &RecordedThreads::start;
    build_atlas();
  }
  void build_atlas() {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }

  // One frame of update_frame with the input set now, after the key changes the queue
  // hands this frame, as the window's loop does.
  void frame() {
    keys.deliver([](const KeyEvent& e) {
      // What the GLFW backend does with a key event: the key's state, then the modifiers
      // read from the keys' states.
      ImGuiIO& io = ImGui::GetIO();
      io.KeysDown[e.key] = e.down;
      io.KeyCtrl = io.KeysDown[kKeyLeftCtrl];
      io.KeyShift = io.KeysDown[kKeyLeftShift];
    });
    ImGui::NewFrame();
    update_frame(*app, ctx);
    ImGui::Render();
    ImGuiIO& io = ImGui::GetIO();
    // Key presses last one frame unless a test holds them.
    for (int k : held_once_) io.KeysDown[k] = false;
    held_once_.clear();
  }
  // One frame whose drawn text is captured and returned, a line per text item.
  std::string frame_text() {
    std::string text;
    text_capture = &text;
    frame();
    text_capture = nullptr;
    return text;
  }
  void press(int key, bool ctrl = false, bool shift = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[key] = true;
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
    held_once_.push_back(key);
    frame();
    io.KeyCtrl = false;
    io.KeyShift = false;
    frame();
  }
  // A key pressed and released (with Ctrl around it) before the next frame, then frames
  // until every change has been seen.
  void tap(int key, bool ctrl = false) {
    if (ctrl) keys.push({kKeyLeftCtrl, 0, true, 0});
    keys.push({key, 0, true, 0});
    keys.push({key, 0, false, 0});
    if (ctrl) keys.push({kKeyLeftCtrl, 0, false, 0});
    settle_keys();
  }
  void settle_keys() {
    while (!keys.empty()) frame();
    frame();
  }
  void mouse_to(float x, float y) {
    ImGui::GetIO().MousePos = ImVec2(x, y);
    frame();
  }
  void click(float x, float y) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, y);
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
  }
  // The mouse wheel turned `notches` towards the user over the central panel.
  void scroll_page(float notches) {
    mouse_to(800.0f, 500.0f);
    ImGui::GetIO().MouseWheel = -notches;
    frame();
    frame();
  }
  // How far the central panel's page is scrolled down.
  static float page_scroll() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(window->Name).find("##central-scroll") != std::string_view::npos) return window->Scroll.y;
    return -1.0f;
  }
  void type(const char* utf8) {
    ImGui::GetIO().AddInputCharactersUTF8(utf8);
    frame();
  }

  ToolkitContext ctx;
  std::unique_ptr<DesktopApp> app;
  KeyEventQueue keys;

 private:
  std::vector<int> held_once_;
};

}  // namespace orvane::testing
