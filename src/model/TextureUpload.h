#pragma once

// Whether the model build uploads its textures to GL (needs a current context) or only works
// out their size and count, leaving one zero name per palette (tools and tests without a context).
enum class TextureUpload { Gl, None };
