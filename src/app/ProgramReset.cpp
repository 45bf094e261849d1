/*
 * Releases the panel while the session still has its old state, then resets the session.
 */
#include "app/ProgramReset.h"

#include "panel/Panel.h"
#include "state/Session.h"

void resetProgramState() {
  releasePanel(session());
  resetSession();
}
