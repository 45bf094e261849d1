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
  size_t used = 0;    // bytes of *out written so far
  uint64_t bits = 0;  // bits not yet written, the first in the lowest place
  int bitCount = 0;
  bool started = false;   // a byte has been coded
  uint8_t previous = 0;   // the last byte coded or counted
  size_t run = 0;         // bytes equal to previous counted after it, not yet coded
  uint64_t adlerLow = 1;  // the Adler-32 sums of the bytes so far
  uint64_t adlerHigh = 0;
  uint32_t unreduced = 0;  // bytes summed since the sums were last taken modulo 65521
};

// Starts a stream appended to out.
void beginRunDeflate(RunDeflate& stream, std::string& out);
// Codes the next size bytes of the input.
void addToRunDeflate(RunDeflate& stream, const uint8_t* data, size_t size);
// Ends the block and writes the checksum; out then holds the whole stream and nothing after.
void endRunDeflate(RunDeflate& stream);

}  // namespace os
