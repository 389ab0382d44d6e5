// The window's faces by name, over the DejaVu files the program embeds once at build time.
#include "fonts.hpp"
#include "orvane/embedded_fonts.hpp"

namespace orvane {

std::span<const FontFace> embedded_faces() {
  const EmbeddedFonts& f = embedded_fonts();
  static const FontFace faces[] = {
      {"sans", f.sans},   {"bold", f.bold},         {"mono", f.mono},
      {"serif", f.serif}, {"serif-it", f.serif_it}, {"serif-bf", f.serif_bf},
  };
  return faces;
}

}  // namespace orvane
