#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A zlib stream (RFC 1950, one deflate block of the fixed codes of RFC 1951) that codes each
// run of a repeated byte as copies of the byte before and every other byte as itself: for
// pictures of flat backgrounds and flat regions several times faster than zlib's run-length
// strategy, in files somewhat larger.
namespace os {

// The stream being written, fed in pieces.
struct RunDeflate {
  std::string* out = nullptr;
  size_t used = 0;          // bytes of *out written so far
  uint64_t bits = 0;        // bits not yet written, the first in the lowest place
  int bitCount = 0;
  bool started = false;     // a byte has been coded
  uint8_t previous = 0;     // the last byte coded or counted
  size_t run = 0;           // bytes equal to previous counted after it, not yet coded
  uint32_t adler = 1;       // the Adler-32 checksum of the bytes so far
};

// Starts a stream appended to out of inputSize bytes in all (its room is taken at once).
void beginRunDeflate(RunDeflate& stream, size_t inputSize, std::string& out);
// Codes the next size bytes of the input.
void addToRunDeflate(RunDeflate& stream, const uint8_t* data, size_t size);
// Ends the block and writes the checksum; out then holds the whole stream and nothing after.
void endRunDeflate(RunDeflate& stream);

}  // namespace os
