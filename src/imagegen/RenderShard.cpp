/*
 * Turns the text of two command-line options into checked numbers. Both parsers rely on
 * wholeNumber, whose -1 lies below either lower limit, so malformed text and an out-of-range
 * number are refused by the same test, and the caller's value is set only once that test has
 * passed.
 */
#include "imagegen/RenderShard.h"

#include <cctype>

namespace {

constexpr long largestShardCount = 1000000;
constexpr long largestWorkerCount = 1024;

// The decimal number that is the whole of text, or -1 when it is not one (or too large).
long wholeNumber(const std::string& text) {
  // Seven digits are enough for 1000000 and keep value at 9999999 or less, so it cannot overflow a
  // long.
  if (text.empty() || text.size() > 7) return -1;
  long value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

bool parseRenderShard(const std::string& text, RenderShard& shard, std::string& error) {
  const size_t slash = text.find('/');
  // The split is at the first slash; a second one stays in the count's text and is refused there,
  // so "1/2/3" gives a count of -1.
  const long index = slash == std::string::npos ? -1 : wholeNumber(text.substr(0, slash));
  const long count = slash == std::string::npos ? -1 : wholeNumber(text.substr(slash + 1));
  if (index < 0 || count < 1 || count > largestShardCount || index >= count) {
    error = "--shard " + text + ": must be K/N with N from 1 to 1000000 and K from 0 to N - 1";
    return false;
  }
  shard.index = static_cast<int>(index);
  shard.count = static_cast<int>(count);
  return true;
}

bool parseWorkerCount(const std::string& text, int& count, std::string& error) {
  const long value = wholeNumber(text);
  if (value < 1 || value > largestWorkerCount) {
    error = "--jobs " + text + ": must be a number of processes from 1 to 1024";
    return false;
  }
  count = static_cast<int>(value);
  return true;
}
