#include "window_runner.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <cstdio>
#include <string>

#include "frame_schedule.hpp"
#include "key_events.hpp"
#include "orvane/rasterizer.hpp"

namespace orvane {

namespace {

std::string& last_glfw_error() {
  static std::string text;  // GUI thread only
  return text;
}

void on_glfw_error(int code, const char* description) {
  last_glfw_error() = description ? description : ("GLFW error " + std::to_string(code));
}

// A figure is drawn at twice its size and shown smaller: the texture holds every smaller
// level down to one pixel, each averaged from the one before, and is sampled between the
// two levels nearest the shown size (trilinear filtering), so that thin strokes and text
// stay whole and smooth at any size the window gives them.
std::uint64_t create_texture(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
  GLuint id = 0;
  glGenTextures(1, &id);
  if (id == 0) return 0;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Straight RGBA, as Dear ImGui blends it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba);
  RasterImage level{std::vector<std::uint8_t>(rgba, rgba + static_cast<std::size_t>(width) * height * 4), width,
                    height};
  GLint levels = 0;
  while (level.width > 1 || level.height > 1) {
    level = half_size(level);
    glTexImage2D(GL_TEXTURE_2D, ++levels, GL_RGBA8, static_cast<GLsizei>(level.width),
                 static_cast<GLsizei>(level.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, level.pixels.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
  // Half a level towards the larger one: the blend of two levels is otherwise softer than
  // the shown size needs (at the default window size, a figure shows at 0.41 of its image).
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, -0.5f);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return id;
}

void release_texture(std::uint64_t id) {
  GLuint name = static_cast<GLuint>(id);
  glDeleteTextures(1, &name);
}

void wake_event_loop() { glfwPostEmptyEvent(); }

KeyEventQueue& key_queue() {
  static KeyEventQueue queue;  // GUI thread only
  return queue;
}

// GLFW's key callback in the backend's place: presses and releases wait in the queue, which
// hands them to the backend one change of each key per frame. Repeats change no key's state
// and go straight through.
void queue_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
  if (key < 0 || action == GLFW_REPEAT) {
    ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
    return;
  }
  key_queue().push({key, scancode, action == GLFW_PRESS, mods});
}

int fail(const std::string& why) {
  std::fprintf(stderr, "Orvane could not open its window: %s\n", why.c_str());
  return 1;
}

}  // namespace

int run_window(const WindowOptions& options,
               const std::function<std::unique_ptr<DesktopApp>(ToolkitContext&)>& create,
               const FrameObserver& observer) {
  glfwSetErrorCallback(on_glfw_error);
  if (!glfwInit()) return fail(last_glfw_error().empty() ? "no display" : last_glfw_error());
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  if (!options.app_id.empty()) {
    glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());
  }
  GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (!window) {
    std::string why = last_glfw_error().empty() ? "the window could not be created" : last_glfw_error();
    glfwTerminate();
    return fail(why);
  }
  if (!options.icon_rgba.empty() &&
      options.icon_rgba.size() == static_cast<std::size_t>(options.icon_width) * options.icon_height * 4) {
    GLFWimage icon{options.icon_width, options.icon_height, const_cast<unsigned char*>(options.icon_rgba.data())};
    glfwSetWindowIcon(window, 1, &icon);
  }
  glfwSetWindowSizeLimits(window, options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  IMGUI_CHECKVERSION();
  ToolkitContext ctx;
  ctx.imgui = ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // nothing is saved between runs
  ctx.repaint->arm(&wake_event_loop);
  ctx.textures.create = &create_texture;
  ctx.textures.release = &release_texture;
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  glfwSetKeyCallback(window, &queue_key);
  ImGui_ImplOpenGL3_Init("#version 130");

  std::unique_ptr<DesktopApp> app = create(ctx);

  // Frames are drawn for input, for a worker's repaint, and for a few frames after either
  // so that what the input changed settles, while key changes wait for their frame, and
  // once each time the cursor of a text field being edited blinks; otherwise the loop
  // sleeps in glfwWaitEvents.
  unsigned long frame = 0;
  FrameSchedule schedule;
  std::uint64_t seen_repaints = ctx.repaint->requests.load();
  while (!glfwWindowShouldClose(window)) {
    if (schedule.may_sleep(!key_queue().empty())) {
      if (const std::optional<float> timer = editing_cursor_timer()) {
        // Nothing but the blink is due: a wait that runs its full time woke for it.
        const double wait = seconds_to_next_blink(*timer);
        const double start = glfwGetTime();
        glfwWaitEventsTimeout(wait);
        schedule.woke(glfwGetTime() - start >= wait ? Wake::Blink : Wake::Input);
      } else {
        glfwWaitEvents();
        schedule.woke(Wake::Input);
      }
    } else {
      glfwPollEvents();
    }
    std::uint64_t repaints = ctx.repaint->requests.load();
    if (repaints != seen_repaints) {
      seen_repaints = repaints;
      schedule.woke(Wake::Repaint);
    }
    key_queue().deliver([window](const KeyEvent& e) {
      ImGui_ImplGlfw_KeyCallback(window, e.key, e.scancode, e.down ? GLFW_PRESS : GLFW_RELEASE, e.mods);
    });
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    update_frame(*app, ctx);
    ++frame;
    ImGui::Render();
    int fb_w = 0, fb_h = 0;
    glfwGetFramebufferSize(window, &fb_w, &fb_h);
    glViewport(0, 0, fb_w, fb_h);
    const ImVec4 clear = to_imgui_colour(palette_for(app->dark).panel);
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
    schedule.drew();
    if (observer) observer(*app, ctx, frame);
  }

  // Workers still running will request repaints after GLFW is gone: from here on their
  // requests only count, and none is inside GLFW when it is terminated.
  ctx.repaint->disarm();
  app.reset();  // releases the page's textures while the context still exists
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext(ctx.imgui);
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}

}  // namespace orvane
