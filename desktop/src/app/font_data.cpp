// The DejaVu files, embedded at build time straight from the distribution's font package.
#include "fonts.hpp"

#define OV_EMBED(sym, file)                                                     \
  __asm__(".section .rodata\n.balign 16\n.global " #sym "\n" #sym ":\n.incbin \"" \
          OV_FONT_DIR "/" file "\"\n.global " #sym "_end\n" #sym "_end:\n.byte 0\n.previous\n")

OV_EMBED(ov_face_sans, "DejaVuSans.ttf");
OV_EMBED(ov_face_bold, "DejaVuSans-Bold.ttf");
OV_EMBED(ov_face_mono, "DejaVuSansMono.ttf");
OV_EMBED(ov_face_serif, "DejaVuSerif.ttf");
OV_EMBED(ov_face_serif_it, "DejaVuSerif-Italic.ttf");
OV_EMBED(ov_face_serif_bf, "DejaVuSerif-Bold.ttf");

extern "C" {
extern const unsigned char ov_face_sans[], ov_face_sans_end[];
extern const unsigned char ov_face_bold[], ov_face_bold_end[];
extern const unsigned char ov_face_mono[], ov_face_mono_end[];
extern const unsigned char ov_face_serif[], ov_face_serif_end[];
extern const unsigned char ov_face_serif_it[], ov_face_serif_it_end[];
extern const unsigned char ov_face_serif_bf[], ov_face_serif_bf_end[];
}

namespace orvane {

namespace {
std::span<const unsigned char> span_of(const unsigned char* begin, const unsigned char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}
}  // namespace

std::span<const FontFace> embedded_faces() {
  static const FontFace faces[] = {
      {"sans", span_of(ov_face_sans, ov_face_sans_end)},
      {"bold", span_of(ov_face_bold, ov_face_bold_end)},
      {"mono", span_of(ov_face_mono, ov_face_mono_end)},
      {"serif", span_of(ov_face_serif, ov_face_serif_end)},
      {"serif-it", span_of(ov_face_serif_it, ov_face_serif_it_end)},
      {"serif-bf", span_of(ov_face_serif_bf, ov_face_serif_bf_end)},
  };
  return faces;
}

}  // namespace orvane
