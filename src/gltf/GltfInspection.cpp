#include "gltf/GltfInspection.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "os/JsonNesting.h"

const char* const dracoRefusal =
    "the model's meshes are compressed with Draco (KHR_draco_mesh_compression), which this program cannot "
    "read; save the model without Draco compression";

namespace {

using nlohmann::json;

// Every Git LFS pointer file begins with its format's version line, at this address.
constexpr std::string_view lfsPointerStart = "version https://git-lfs.github.com/";
constexpr size_t glbHeaderBytes = 12;
constexpr size_t chunkHeaderBytes = 8;
// Chunk types are compared as little-endian numbers, so the first letter is the lowest byte: 'J'
// is 0x4A.
constexpr uint32_t jsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t binChunk = 0x004E4942;   // "BIN\0"

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not fit
// a signed int. The bytes 4A 53 4F 4E give 0x4E4F534A.
uint32_t littleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void appendLittleEndian32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The .glb's JSON chunk and its binary chunk (empty when it has none).
struct GlbChunks {
  std::string_view json;
  std::string_view bin;
};

// Finds both chunks by offset without copying. Bounds come from the real number of bytes, not from
// the total length the header states.
bool glbChunks(const std::vector<uint8_t>& bytes, GlbChunks& chunks, std::string& error) {
  const auto text = [&](size_t offset, size_t length) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + offset, length);
  };
  // The 20 bytes asked for here keep the subtraction in the next check from wrapping below zero.
  if (bytes.size() < glbHeaderBytes + chunkHeaderBytes) {
    error = "the .glb file is damaged: it ends inside its header";
    return false;
  }
  const uint32_t jsonLength = littleEndian32(bytes.data() + glbHeaderBytes);
  // A chunk header is its length, then its type four bytes on. The length is compared with what is
  // left instead of being added to an offset, so a huge one cannot overflow.
  if (littleEndian32(bytes.data() + glbHeaderBytes + 4) != jsonChunk ||
      jsonLength > bytes.size() - glbHeaderBytes - chunkHeaderBytes) {
    error = "the .glb file is damaged: its first chunk is not a JSON chunk that fits in the file";
    return false;
  }
  chunks.json = text(glbHeaderBytes + chunkHeaderBytes, jsonLength);
  const size_t binAt = glbHeaderBytes + chunkHeaderBytes + jsonLength;
  // The binary chunk is optional: with fewer than 8 bytes left, or another chunk type here, bin
  // stays empty and the file still passes.
  if (bytes.size() - binAt >= chunkHeaderBytes && littleEndian32(bytes.data() + binAt + 4) == binChunk) {
    // A binary chunk that claims more than the file holds is cut to what is there: 100 claimed
    // with 60 left gives 60.
    const size_t binLength =
        std::min<size_t>(littleEndian32(bytes.data() + binAt), bytes.size() - binAt - chunkHeaderBytes);
    chunks.bin = text(binAt + chunkHeaderBytes, binLength);
  }
  return true;
}

// A list that is missing or is no array counts as not naming the extension, and entries that are
// not strings compare unequal.
bool listed(const json& document, const char* list, const char* extension) {
  const auto found = document.find(list);
  if (found == document.end() || !found->is_array()) return false;
  return std::any_of(found->begin(), found->end(), [&](const json& name) { return name == extension; });
}

// Buffers that only stand in for meshopt-compressed data hold no bytes a reader needs: each
// becomes one embedded byte, so the loader neither looks for it nor takes its size in memory.
bool replaceMeshoptFallbacks(json& document) {
  const auto buffers = document.find("buffers");
  if (buffers == document.end() || !buffers->is_array()) return false;
  bool replaced = false;
  for (json& buffer : *buffers) {
    if (!buffer.is_object()) continue;
    const json* extension = nullptr;
    if (const auto extensions = buffer.find("extensions"); extensions != buffer.end() && extensions->is_object()) {
      if (const auto meshopt = extensions->find("EXT_meshopt_compression"); meshopt != extensions->end())
        extension = &*meshopt;
    }
    if (extension == nullptr || !extension->is_object() || extension->value("fallback", false) != true) continue;
    // The entry is overwritten in place, so the other buffers keep the indices that buffer views
    // name them by. "AA==" decodes to a single zero byte, matching the byteLength of 1.
    buffer = json{{"byteLength", 1}, {"uri", "data:application/octet-stream;base64,AA=="}};
    replaced = true;
  }
  return replaced;
}

// Writes a version 2 .glb. Both chunks are padded to a multiple of four, JSON with spaces and
// binary data with zeros, and the chunk lengths include the padding.
std::vector<uint8_t> glbBytes(const std::string& jsonText, std::string_view bin) {
  std::string padded = jsonText;
  while (padded.size() % 4 != 0) padded += ' ';
  std::vector<uint8_t> out{'g', 'l', 'T', 'F'};
  appendLittleEndian32(out, 2);
  const size_t binPadded = (bin.size() + 3) / 4 * 4;
  // For 10 bytes of JSON and 5 of binary data this is 12 + 8 + 12 + 8 + 8 = 48.
  appendLittleEndian32(out, static_cast<uint32_t>(glbHeaderBytes + chunkHeaderBytes + padded.size() +
                                                  (bin.empty() ? 0 : chunkHeaderBytes + binPadded)));
  appendLittleEndian32(out, static_cast<uint32_t>(padded.size()));
  appendLittleEndian32(out, jsonChunk);
  out.insert(out.end(), padded.begin(), padded.end());
  if (!bin.empty()) {
    appendLittleEndian32(out, static_cast<uint32_t>(binPadded));
    appendLittleEndian32(out, binChunk);
    out.insert(out.end(), bin.begin(), bin.end());
    out.resize(out.size() + binPadded - bin.size(), 0);
  }
  return out;
}

}  // namespace

bool inspectGltfBytes(const std::vector<uint8_t>& bytes, InspectedGltf& inspected, std::string& error) {
  inspected = InspectedGltf{};
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (bytes.empty()) {
    error = "the file is empty";
    return false;
  }
  if (all.substr(0, lfsPointerStart.size()) == lfsPointerStart) {
    error = "the file is a Git LFS pointer, not the model: fetch the file with git lfs (git lfs pull)";
    return false;
  }
  inspected.binary = all.substr(0, 4) == "glTF";
  GlbChunks chunks;
  if (inspected.binary) {
    if (!glbChunks(bytes, chunks, error)) return false;
  } else {
    // Skips a UTF-8 byte order mark and white space only to look for the opening brace; the parser
    // gets the whole text. The '\0' test is needed because strchr also finds a string's
    // terminator.
    size_t start = all.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (start < all.size() && all[start] != '\0' && std::strchr(" \t\r\n", all[start]) != nullptr) ++start;
    if (start == all.size() || all[start] != '{') {
      error = "not a glTF file: it is neither a binary glTF (.glb) nor glTF JSON";
      return false;
    }
    chunks.json = all;
  }
  if (!os::jsonNestsWithin(chunks.json)) {
    error = "its JSON nests arrays and objects more than " + std::to_string(os::jsonNestingLimit) +
            " deep, which no glTF file needs";
    return false;
  }
  // The last argument turns exceptions off, so damaged JSON comes back as a discarded value.
  json document = json::parse(chunks.json.begin(), chunks.json.end(), nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    error = std::string("not a glTF file: its JSON ") + (document.is_discarded() ? "is damaged" : "is not an object");
    return false;
  }
  // Only a model that requires Draco is refused here; one that merely lists it as used goes on to
  // the loader.
  if (listed(document, "extensionsRequired", "KHR_draco_mesh_compression")) {
    error = dracoRefusal;
    return false;
  }
  // When no buffer is replaced, rewritten stays empty, which tells the caller to load the file's
  // own bytes.
  if (listed(document, "extensionsUsed", "EXT_meshopt_compression") && replaceMeshoptFallbacks(document)) {
    const std::string text = document.dump(-1, ' ', false, json::error_handler_t::replace);
    inspected.rewritten = inspected.binary ? glbBytes(text, chunks.bin)
                                           : std::vector<uint8_t>(text.begin(), text.end());
  }
  return true;
}
