#pragma once

// Whether the model build uploads its textures to GL (needs a current context) or only
// works out their size (for tools and tests without a context).
enum class TextureUpload { Gl, None };
