#include "os/RunDeflate.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace os {

namespace {

constexpr size_t shortestCopy = 3;
constexpr size_t longestCopy = 258;
constexpr int endOfBlock = 256;

// A Huffman code as deflate writes it: its bits reversed, so the first goes out first.
struct Code {
  uint16_t bits = 0;
  uint8_t length = 0;
};

uint16_t reversed(unsigned value, int length) {
  unsigned result = 0;
  for (int i = 0; i < length; ++i) {
    result = (result << 1) | (value & 1u);
    value >>= 1;
  }
  return static_cast<uint16_t>(result);
}

// The fixed literal and length codes, and for each copy length its code and extra bits.
struct FixedCodes {
  std::array<Code, 288> symbols{};
  std::array<Code, longestCopy + 1> lengthCodes{};
  std::array<Code, longestCopy + 1> lengthExtras{};

  FixedCodes() {
    for (unsigned s = 0; s < symbols.size(); ++s) {
      if (s < 144) symbols[s] = {reversed(0x30 + s, 8), 8};
      else if (s < 256) symbols[s] = {reversed(0x190 + s - 144, 9), 9};
      else if (s < 280) symbols[s] = {reversed(s - 256, 7), 7};
      else symbols[s] = {reversed(0xc0 + s - 280, 8), 8};
    }
    constexpr std::array<unsigned, 29> bases{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr std::array<uint8_t, 29> extraBits{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (unsigned length = shortestCopy; length <= longestCopy; ++length) {
      size_t c = bases.size() - 1;
      while (bases[c] > length) --c;
      lengthCodes[length] = symbols[257 + c];
      lengthExtras[length] = {static_cast<uint16_t>(length - bases[c]), extraBits[c]};
    }
  }
};

const FixedCodes& fixedCodes() {
  static const FixedCodes codes;
  return codes;
}

// The distance of every copy, 1 (the byte before): code 0 of five bits, no extra bits.
constexpr Code distanceOne{0, 5};

uint8_t* at(RunDeflate& s) { return reinterpret_cast<uint8_t*>(s.out->data()) + s.used; }

void put(RunDeflate& s, Code code) {
  s.bits |= static_cast<uint64_t>(code.bits) << s.bitCount;
  s.bitCount += code.length;
  if (s.bitCount < 32) return;
  const auto word = static_cast<uint32_t>(s.bits);
  const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                            static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
  std::memcpy(at(s), bytes, 4);
  s.used += 4;
  s.bits >>= 32;
  s.bitCount -= 32;
}

void putByte(RunDeflate& s, uint8_t byte) {
  *at(s) = byte;
  ++s.used;
}

// Codes the counted run: copies of at most 258 bytes (the last two split so that none is
// shorter than three), and what is left under three as the byte itself.
void codeRun(RunDeflate& s) {
  const FixedCodes& codes = fixedCodes();
  size_t left = s.run;
  while (left >= shortestCopy) {
    size_t length = left < longestCopy ? left : longestCopy;
    if (left > longestCopy && left - longestCopy < shortestCopy) length = left - shortestCopy;
    put(s, codes.lengthCodes[length]);
    put(s, codes.lengthExtras[length]);
    put(s, distanceOne);
    left -= length;
  }
  for (; left > 0; --left) put(s, codes.symbols[s.previous]);
  s.run = 0;
}

// How many of the size bytes at data repeat value from the first, eight compared at a time.
size_t repeats(const uint8_t* data, size_t size, uint8_t value) {
  const uint64_t pattern = 0x0101010101010101ull * value;
  size_t count = 0;
  while (count + 8 <= size) {
    uint64_t word = 0;
    std::memcpy(&word, data + count, 8);
    const uint64_t differing = word ^ pattern;
    if (differing != 0) return count + static_cast<size_t>(__builtin_ctzll(differing)) / 8;
    count += 8;
  }
  while (count < size && data[count] == value) ++count;
  return count;
}

constexpr uint64_t adlerModulus = 65521;
// Bytes summed without reducing the sums: far below what takes the high sum past 64 bits.
constexpr uint32_t unreducedLimit = 1u << 16;
// Runs shorter than this are summed byte by byte, longer ones at once.
constexpr uint64_t shortRun = 32;

void reduceSums(RunDeflate& s) {
  s.adlerLow %= adlerModulus;
  s.adlerHigh %= adlerModulus;
  s.unreduced = 0;
}

// The Adler-32 sums after one more byte.
void sumByte(RunDeflate& s, uint8_t byte) {
  s.adlerLow += byte;
  s.adlerHigh += s.adlerLow;
  if (++s.unreduced == unreducedLimit) reduceSums(s);
}

// The Adler-32 sums after count more bytes of value: a long run at once, the low sum growing by
// count times value, the high one by count times the low sum before it and value times
// 1 + 2 + ... + count.
void sumRun(RunDeflate& s, uint8_t value, uint64_t count) {
  if (count < shortRun) {
    for (uint64_t i = 0; i < count; ++i) sumByte(s, value);
    return;
  }
  reduceSums(s);
  const uint64_t triangle = count % 2 == 0 ? (count / 2 % adlerModulus) * ((count + 1) % adlerModulus)
                                           : (count % adlerModulus) * ((count + 1) / 2 % adlerModulus);
  s.adlerHigh = (s.adlerHigh + count % adlerModulus * s.adlerLow + value * (triangle % adlerModulus)) % adlerModulus;
  s.adlerLow = (s.adlerLow + count % adlerModulus * value) % adlerModulus;
}

// Room in out for what size more bytes of input (the run counted so far among them) can take,
// at most nine bits each, with the block's end, the checksum and one whole word of bits past
// the end.
void makeRoom(RunDeflate& s, size_t size) {
  const size_t needed = s.used + size + size / 8 + 32;
  if (s.out->size() < needed) s.out->resize(std::max(needed, s.out->size() + s.out->size() / 2));
}

void codeByte(RunDeflate& s, uint8_t byte) {
  put(s, fixedCodes().symbols[byte]);
  sumByte(s, byte);
  s.previous = byte;
}

}  // namespace

void beginRunDeflate(RunDeflate& stream, std::string& out) {
  stream = RunDeflate{};
  stream.out = &out;
  stream.used = out.size();
  makeRoom(stream, 0);
  putByte(stream, 0x78);    // deflate, a 32 KiB window
  putByte(stream, 0x01);    // no dictionary, the check bits of the pair
  put(stream, {0b011, 3});  // the last block, of the fixed codes
}

void addToRunDeflate(RunDeflate& stream, const uint8_t* data, size_t size) {
  makeRoom(stream, stream.run + size);
  size_t i = 0;
  if (!stream.started && size > 0) {
    codeByte(stream, data[0]);
    stream.started = true;
    i = 1;
  }
  while (i < size) {
    const size_t same = repeats(data + i, size - i, stream.previous);
    if (same > 0) sumRun(stream, stream.previous, same);
    stream.run += same;
    i += same;
    if (i == size) break;  // the run may go on in the next piece
    codeRun(stream);
    codeByte(stream, data[i]);
    ++i;
  }
}

void endRunDeflate(RunDeflate& stream) {
  makeRoom(stream, stream.run);
  codeRun(stream);
  put(stream, fixedCodes().symbols[endOfBlock]);
  while (stream.bitCount > 0) {
    putByte(stream, static_cast<uint8_t>(stream.bits));
    stream.bits >>= 8;
    stream.bitCount -= 8;
  }
  reduceSums(stream);
  const auto adler = static_cast<uint32_t>(stream.adlerHigh << 16 | stream.adlerLow);
  for (int shift = 24; shift >= 0; shift -= 8) putByte(stream, static_cast<uint8_t>(adler >> shift));
  stream.out->resize(stream.used);
}

}  // namespace os
