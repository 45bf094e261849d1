#include "state/Session.h"

namespace {

// The session main put in place; null until it does.
Session* running = nullptr;

}  // namespace

Session& session() {
  if (running != nullptr) return *running;
  static Session own;
  return own;
}

void useSession(Session& owned) { running = &owned; }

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
