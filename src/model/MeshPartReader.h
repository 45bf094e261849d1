#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/MeshPart.h"

// Byte size of a primitive record with that code byte; 0 for an unknown code.
size_t primitiveRecordSize(uint8_t code);

// Walks the mesh part of size bytes at data, checking every limit the drawing relies on:
// the vertex table and every group and record inside the part, known codes, vertex offsets
// naming vertices of the table, texture pages below textureCount. Appends what it reads to
// vertices and primitives when they are not null, and stops at the first fault, returning
// a message that says what is wrong and where; returns an empty string for a sound part.
std::string readMeshPart(const uint8_t* data, size_t size, int textureCount, std::vector<MeshVertex>* vertices,
                         std::vector<Primitive>* primitives);
