/*
 * Forward declarations let headers name these types in pointers and references without including
 * their definitions, which also avoids include cycles.
 */
#pragma once

#include <framework/stdext/shared_object.h>

class Texture;
class AnimatedTexture;
class Image;
class Painter;
class PainterOGL;
class PainterOGL1;
class PainterOGL2;
class PainterShaderProgram;
class CoordsBuffer;
class VertexArray;
class HardwareBuffer;

using TexturePtr = stdext::shared_object_ptr<Texture>;
using AnimatedTexturePtr = stdext::shared_object_ptr<AnimatedTexture>;
using ImagePtr = stdext::shared_object_ptr<Image>;
