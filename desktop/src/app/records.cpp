/*
 * Pairs each figure of a result with a texture made from its pixels, and flattens a page's form
 * into one list of strings. The two functions share no state.
 */
#include "records.hpp"

namespace orvane {

std::vector<FigureTexture> upload_figure_textures(ToolkitContext& ctx, std::vector<FigureImage> figures) {
  std::vector<FigureTexture> out;
  out.reserve(figures.size());
  for (FigureImage& figure : figures) {
    FigureTexture ft;
    const RasterImage* image = figure.image.get();
    // Pixels that do not match the stated size would read past the buffer: no texture.
    bool usable = image && image->width > 0 && image->height > 0 &&
                  image->pixels.size() == static_cast<std::size_t>(image->width) * image->height * 4u;
    if (usable && ctx.textures.create) {
      auto texture = std::make_shared<Texture>();
      texture->id = ctx.textures.create(image->pixels.data(), image->width, image->height);
      texture->name = "fig-" + figure.slug;
      texture->width = image->width;
      texture->height = image->height;
      texture->release = ctx.textures.release;
      // An id of 0 counts as no texture; the figure still joins the list, so order and count match
      // the input.
      if (texture->id != 0) ft.texture = std::move(texture);
    }
    ft.figure = std::move(figure);
    out.push_back(std::move(ft));
  }
  return out;
}

std::vector<std::string> form_values(const CapabilityPageData& data) {
  std::vector<std::string> values;
  values.reserve(data.inputs.size() * 2 + 1);
  for (const FormInput& row : data.inputs) {
    values.push_back(row.value);
    values.push_back(row.unit);
  }
  // Two rows and the target give five entries; an unset target adds an empty string, so the length
  // depends only on the number of rows.
  values.push_back(data.target.value_or(""));
  return values;
}

}  // namespace orvane
