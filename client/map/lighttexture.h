#pragma once

#include <framework/graphics/declarations.h>

namespace LightTexture {

constexpr int kSize = 512;

// The soft disc every light source is drawn with: grey levels falling from white at the centre
// to black at the edge, the outer tenth of the radius black.
ImagePtr generateImage();
// The disc as a smooth texture with mipmaps.
TexturePtr generate();

} // namespace LightTexture
