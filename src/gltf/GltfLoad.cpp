/*
 * Loads glTF bytes into a tinygltf model while limiting what the loader may read and decode.
 * loadGltfDocument has the bytes inspected first, then loads either them or their rewritten form.
 * The loader reaches files and images through the callbacks here, which get their state by
 * pointer: whether external files are allowed, and how many decoded bytes are left. Both states
 * are locals of loadGltfDocument, so they last just as long as one load.
 */
#include "gltf/GltfLoad.h"

#include <stb_image.h>
#include <sys/stat.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <limits>

#include "gltf/GltfInspection.h"
#include "model/SafeFileRead.h"

namespace {

// A square image of this size decodes to 8192 * 8192 * 4 bytes, 256 MB, a quarter of the budget
// for all images.
constexpr int maxImageSide = 8192;
// The most all of a model's images may decode to (8-bit RGBA): sixteen 4096-pixel squares.
// Without it one small, well-compressed image named again and again decodes to any size.
constexpr size_t maxImageBytes = size_t{1} << 30;

struct FileAccess {
  ExternalFiles external;
};

// With external files refused, every path is reported as absent. Otherwise only regular files
// count, so a directory or device does not.
bool fileExists(const std::string& path, void* user) {
  if (static_cast<FileAccess*>(user)->external == ExternalFiles::Refused) return false;
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Paths are used as written: no shell-style expansion of what a model names.
std::string expandFilePath(const std::string& path, void*) { return path; }

// Tests the refusal itself, so it holds even if the loader reads without asking fileExists first.
bool readWholeFile(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* user) {
  if (static_cast<FileAccess*>(user)->external == ExternalFiles::Refused) {
    *error = path + ": external files are not read here";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (readRegularFile(path, gltfModelFileLimit, bytes, *error) != FileReadResult::Read) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

// Fails whatever it is given, so the loader cannot write through its callbacks.
bool writeWholeFile(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
  *error = "the importer writes no files";
  return false;
}

// What is left, while a model loads, of what its images may decode to.
struct ImageBudget {
  size_t bytesLeft = maxImageBytes;
};

// Decodes an image to 8-bit RGBA, refusing one too large to use, or too large for what the
// model's other images have left of the budget, before decoding it.
bool loadImage(tinygltf::Image* image, const int index, std::string* error, std::string*, int, int,
               const unsigned char* bytes, int size, void* user) {
  int width = 0;
  int height = 0;
  int channels = 0;
  const std::string name = "image " + std::to_string(index);
  // This reads the image's header only, so its size is known before memory is taken for the
  // pixels.
  if (stbi_info_from_memory(bytes, size, &width, &height, &channels) == 0) {
    *error = name + " cannot be decoded: " + stbi_failure_reason();
    return false;
  }
  if (width < 1 || height < 1 || width > maxImageSide || height > maxImageSide) {
    *error = name + " is " + std::to_string(width) + " by " + std::to_string(height) + " pixels, more than " +
             std::to_string(maxImageSide) + " a side";
    return false;
  }
  ImageBudget& budget = *static_cast<ImageBudget*>(user);
  // The sides are widened before multiplying. A 4096-pixel square costs 64 MB, so sixteen use the
  // budget up exactly.
  const size_t decodedBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  // Comparing before subtracting keeps the unsigned remainder from wrapping; an image that takes
  // exactly what is left passes.
  if (decodedBytes > budget.bytesLeft) {
    *error = "the model's images decode to more than " + std::to_string(maxImageBytes >> 20) + " MB in all (from " +
             name + " on), too much to import";
    return false;
  }
  budget.bytesLeft -= decodedBytes;
  // The 4 asks for RGBA whatever the file stores. channels still receives the file's own count,
  // which is why component is set to 4 below and not to channels.
  unsigned char* pixels = stbi_load_from_memory(bytes, size, &width, &height, &channels, 4);
  if (pixels == nullptr) {
    *error = name + " cannot be decoded: " + stbi_failure_reason();
    return false;
  }
  image->width = width;
  image->height = height;
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // The pixels were copied into the image above, so stb's buffer can go.
  stbi_image_free(pixels);
  return true;
}

}  // namespace

bool loadGltfDocument(const std::vector<uint8_t>& bytes, const std::string& baseDirectory, ExternalFiles external,
                      tinygltf::Model& model, std::string& error) {
  // The loader takes its length as an unsigned int; a larger size would be cut short by the cast
  // below.
  if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
    error = "the model is too large";
    return false;
  }
  InspectedGltf inspected;
  if (!inspectGltfBytes(bytes, inspected, error)) return false;
  // A reference to one of two vectors, not a copy: inspected must outlive the load.
  const std::vector<uint8_t>& input = inspected.rewritten.empty() ? bytes : inspected.rewritten;
  FileAccess access{external};
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({fileExists, expandFilePath, readWholeFile, writeWholeFile, &access});
  ImageBudget images;
  loader.SetImageLoader(loadImage, &images);
  std::string loadError;
  std::string warning;
  const auto length = static_cast<unsigned int>(input.size());
  const bool loaded =
      inspected.binary ? loader.LoadBinaryFromMemory(&model, &loadError, &warning, input.data(), length, baseDirectory)
                       : loader.LoadASCIIFromString(&model, &loadError, &warning,
                                                    reinterpret_cast<const char*>(input.data()), length, baseDirectory);
  if (!loaded) {
    while (!loadError.empty() && (loadError.back() == '\n' || loadError.back() == ' ')) loadError.pop_back();
    // Covers models that list Draco as used without requiring it, which the inspection lets
    // through. The model is consulted after the failure, for whatever the loader had filled in by
    // then.
    const bool draco =
        std::count(model.extensionsUsed.begin(), model.extensionsUsed.end(), "KHR_draco_mesh_compression") > 0;
    error = draco ? dracoRefusal : loadError.empty() ? "not a glTF 2.0 model" : loadError;
    return false;
  }
  return true;
}
