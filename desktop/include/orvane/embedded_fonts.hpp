// The six font faces built into the program, copied from the distribution's DejaVu files
// at build time. Implemented in src/raster/embedded_fonts.cpp.
#pragma once

#include <cstdint>
#include <span>

namespace orvane {

struct EmbeddedFonts {
  std::span<const std::uint8_t> sans;       // DejaVu Sans Book
  std::span<const std::uint8_t> bold;       // DejaVu Sans Bold
  std::span<const std::uint8_t> mono;       // DejaVu Sans Mono Book
  std::span<const std::uint8_t> serif;      // DejaVu Serif Book
  std::span<const std::uint8_t> serif_it;   // DejaVu Serif Italic
  std::span<const std::uint8_t> serif_bf;   // DejaVu Serif Bold
};

const EmbeddedFonts& embedded_fonts();

}  // namespace orvane
