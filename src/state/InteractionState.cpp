/*
 * Lists the drag mode names in DragMode's order: TwoBoneIK, 4, gives the last.
 */
#include "state/InteractionState.h"

const char* const dragModeNames[5] = {"heading", "pitch", "roll", "screen-aligned", "two-bone IK"};
