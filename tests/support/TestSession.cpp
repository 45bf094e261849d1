/*
 * Holds the one session the test program shares and resets it in place, so references taken
 * earlier stay valid.
 */
#include "support/TestSession.h"

Session& session() {
  static Session testSession;
  return testSession;
}

void resetSession() {
  Session& current = session();
  platform::Window* window = current.window;
  const int width = current.viewportWidth;
  const int height = current.viewportHeight;
  current = Session{};
  current.window = window;
  current.viewportWidth = width;
  current.viewportHeight = height;
}
