#pragma once

#include <string>

struct Session;

// Applies the pose file at path to the current model as one undo step "pose apply": to the
// selected bone and its descendants only when subtree, mirrored across x = 0 when mirror,
// each bone blend (0 to 1) of the way from its orientation to the file's by slerp. The file's
// placement, if it has one, moves the model the same share of the way (mirrored too; not for a
// subtree); a file without one leaves the model where it was, but a model that stood on the
// floor (its lowest drawn vertex within half a unit of y = 0) is put back on it in the new
// pose; while orbiting, the orbit centre follows the model; the title says what was applied. A
// file that cannot be read changes nothing and says why in an "Error" box.
void applyPoseFileEdit(Session& session, const std::string& path, bool subtree, bool mirror, double blend);
