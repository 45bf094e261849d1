#pragma once

// Asks "Save to <pose file>?" (its base name; see poseFilePath) and, on OK, writes the
// current model's pose to that file,
// replacing it only once the new pose is completely written; a failure is shown in an
// "Error" box and leaves the old file as it was.
void savePose();
// Asks "Load from <pose file>?" and, on OK, applies that file's pose lines to the current
// model. A missing file changes nothing and says nothing; a file that cannot be read (not a
// regular file, larger than a pose file can be) changes nothing and says why in an "Error" box.
void loadPose();
