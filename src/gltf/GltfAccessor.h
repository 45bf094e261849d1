#pragma once

#include <cassert>
#include <cstddef>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
struct Primitive;
}

// The values of an accessor, components per element as its type says.
struct AccessorData {
  std::vector<double> values;
  size_t count = 0;
  int components = 0;

  // Component c of element; element < count and 0 <= c < components.
  double at(size_t element, int c) const {
    assert(element < count && c >= 0 && c < components);
    return values[element * static_cast<size_t>(components) + static_cast<size_t>(c)];
  }
};

// The most values all of a model's accessor reads may hold together (512 MB as doubles), so
// that one large mesh used by many nodes cannot multiply the work without end.
inline constexpr size_t maxModelValues = size_t{1} << 26;

// The model being read and how many more accessor values it may read in all.
struct AccessorSource {
  const tinygltf::Model& model;
  size_t valuesLeft = maxModelValues;
};

// Reads accessor index of the source's model as doubles (normalised integers mapped to 0 .. 1,
// or -1 .. 1; one with no buffer view all zeros), every byte it names checked to lie inside its
// buffer view and buffer, and takes its values from what the source has left. Returns false with
// error naming the accessor for one that does not exist, is sparse, has a type the importer
// does not read, holds more than 4M values, is more than the source has left, or reaches
// outside its view or buffer.
bool readAccessor(AccessorSource& source, int index, AccessorData& data, std::string& error);
// Reads the primitive's attribute into data as readAccessor does, leaving data empty when the
// primitive has no such attribute; false also when it has fewer than count elements.
bool readOptional(AccessorSource& source, const tinygltf::Primitive& primitive, const char* attribute, size_t count,
                  AccessorData& data, std::string& error);
