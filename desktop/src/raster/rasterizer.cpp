// Rendering a rewritten figure document with librsvg onto a cairo image surface.
//
// Text goes through pango and fontconfig. The figure font database is a private
// fontconfig configuration that holds only the three built-in DejaVu faces and maps the
// generic families onto them; it is made the process's current configuration before the
// first render, so no system font is ever consulted and figures look the same on every
// machine. fontconfig and harfbuzz open fonts by path, so each embedded face is handed
// over as an anonymous in-memory file (memfd) reached through /proc/self/fd: nothing is
// written to or read from the disk.
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <span>
#include <string>

#include "orvane/embedded_fonts.hpp"
#include "orvane/rasterizer.hpp"

namespace orvane {
namespace {

// Generic families resolve to the built-in faces; anything unknown ("system-ui") falls
// through to DejaVu Sans.
constexpr char kFigureFontConfig[] = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern">
    <edit name="family" mode="append_last"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)";

struct FigureFontDb {
  FcConfig* config = nullptr;
};

bool add_memory_font(FcConfig* config, const char* name, std::span<const std::uint8_t> data) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // The descriptor stays open for the life of the process: its path is the font's file.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  return FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

FigureFontDb load_figure_fonts() {
  FigureFontDb db;
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) return db;
  FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFigureFontConfig), FcFalse);
  const EmbeddedFonts& fonts = embedded_fonts();
  add_memory_font(config, "DejaVuSans.ttf", fonts.sans);
  add_memory_font(config, "DejaVuSans-Bold.ttf", fonts.bold);
  add_memory_font(config, "DejaVuSansMono.ttf", fonts.mono);
  // Never look at the configuration files again: there are none to look at.
  FcConfigSetRescanInterval(config, 0);
  FcConfigSetCurrent(config);  // takes its own reference
  db.config = config;
  return db;
}

const FigureFontDb& figure_font_db() {
  static const FigureFontDb db = load_figure_fonts();
  return db;
}

std::string pattern_string(FcPattern* p, const char* object) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || s == nullptr) return {};
  return reinterpret_cast<const char*>(s);
}

// The text renderer keeps one font map per thread and never frees it; every computation
// runs on a thread of its own, so without this each one would leave its font map behind.
// The function is looked up in the process (the SVG renderer brings its library in)
// rather than linked, as only this one call is needed.
struct ThreadFontMapRelease {
  bool used = false;
  ~ThreadFontMapRelease() {
    if (!used) return;
    using SetDefault = void (*)(void*);
    static const auto set_default =
        reinterpret_cast<SetDefault>(dlsym(RTLD_DEFAULT, "pango_cairo_font_map_set_default"));
    if (set_default != nullptr) set_default(nullptr);
  }
};
thread_local ThreadFontMapRelease thread_font_map;

}  // namespace

std::vector<std::string> figure_font_faces() {
  std::vector<std::string> faces;
  const FigureFontDb& db = figure_font_db();
  if (db.config == nullptr) return faces;
  FcFontSet* set = FcConfigGetFonts(db.config, FcSetApplication);
  FcFontSet* system = FcConfigGetFonts(db.config, FcSetSystem);
  for (FcFontSet* s : {system, set}) {
    if (s == nullptr) continue;
    for (int i = 0; i < s->nfont; ++i) {
      faces.push_back(pattern_string(s->fonts[i], FC_FAMILY) + "/" + pattern_string(s->fonts[i], FC_STYLE));
    }
  }
  return faces;
}

std::string figure_font_match(std::string_view family_list) {
  const FigureFontDb& db = figure_font_db();
  if (db.config == nullptr) return {};
  FcPattern* pattern = FcPatternCreate();
  // A CSS list: comma-separated names, blanks around them dropped.
  std::size_t start = 0;
  while (start <= family_list.size()) {
    std::size_t comma = family_list.find(',', start);
    if (comma == std::string_view::npos) comma = family_list.size();
    std::string_view name = family_list.substr(start, comma - start);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::string(name).c_str()));
    start = comma + 1;
  }
  FcConfigSubstitute(db.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(db.config, pattern, &result);
  std::string family = match ? pattern_string(match, FC_FAMILY) : std::string();
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

std::optional<RasterImage> rasterize_figure(std::string_view svg, bool dark, float scale) {
  if (svg.empty()) return std::nullopt;
  const std::string text = rewrite_figure_svg(svg, dark);
  figure_font_db();
  thread_font_map.used = true;

  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (handle == nullptr) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  rsvg_handle_set_dpi(handle, 96.0);

  // The document's size in user units: its width and height, else its view box, else the
  // renderer's default of 100 × 100.
  double tree_w = 100.0, tree_h = 100.0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &tree_w, &tree_h)) {
    gboolean has_w = FALSE, has_h = FALSE, has_vb = FALSE;
    RsvgLength w, h;
    RsvgRectangle vb;
    rsvg_handle_get_intrinsic_dimensions(handle, &has_w, &w, &has_h, &h, &has_vb, &vb);
    tree_w = has_vb ? vb.width : 100.0;
    tree_h = has_vb ? vb.height : 100.0;
  }

  RasterImage image;
  image.width = raster_side(static_cast<float>(tree_w), scale);
  image.height = raster_side(static_cast<float>(tree_h), scale);

  // cairo draws straight into the image's own bytes (ARGB32 rows of width × 4 bytes,
  // which is cairo's stride for that width), which are then converted in place: one
  // buffer instead of two, since touching fresh pages dominates the cost of a render.
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  const int stride = static_cast<int>(image.width) * 4;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      image.pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(image.width), static_cast<int>(image.height), stride);
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width)) != stride ||
      cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return std::nullopt;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  const RsvgRectangle viewport{0.0, 0.0, tree_w, tree_h};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  if (error) g_error_free(error);
  cairo_destroy(cr);
  g_object_unref(handle);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (!drawn) return std::nullopt;

  unpremultiply_bgra(image.pixels.data(), static_cast<std::size_t>(stride), image.width, image.height,
                     image.pixels.data());
  return image;
}

}  // namespace orvane
