#include "platform/TextWrap.h"

#include <cstddef>

namespace platform {

std::string wrapAtSpaces(const std::string& text, double width, const std::function<double(unsigned char)>& advance) {
  std::string wrapped = text;
  size_t lastSpace = std::string::npos;  // in the present line
  double lineWidth = 0.0;
  double widthAtLastSpace = 0.0;  // the line's width up to and with that space
  for (size_t i = 0; i < wrapped.size(); ++i) {
    const char c = wrapped[i];
    if (c == '\n') {
      lastSpace = std::string::npos;
      lineWidth = 0.0;
      continue;
    }
    lineWidth += advance(static_cast<unsigned char>(c));
    if (c == ' ') {
      // A space that ends a line is not drawn: only what follows it can make the line too wide.
      lastSpace = i;
      widthAtLastSpace = lineWidth;
    } else if (lineWidth > width && lastSpace != std::string::npos) {
      // The line ends at its last space; what followed the space starts the next one.
      wrapped[lastSpace] = '\n';
      lineWidth -= widthAtLastSpace;
      lastSpace = std::string::npos;
    }
  }
  return wrapped;
}

}  // namespace platform
