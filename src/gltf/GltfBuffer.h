#pragma once

#include <cstddef>
#include <vector>

#include <tiny_gltf.h>

// Appends bytes to the document's one buffer (made when there is none) as a new view that
// starts on a four-byte boundary; target 0 leaves the view's target unset. Returns the view.
int addBufferView(tinygltf::Model& document, const void* bytes, size_t size, int target);

// Appends the floats as an accessor of components-vectors (1 to 4) in a new view, with each
// component's min and max when withBounds. Returns the accessor.
int addFloatAccessor(tinygltf::Model& document, const std::vector<float>& values, int components, bool withBounds,
                     int target);
