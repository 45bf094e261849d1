#pragma once

struct Session;

// The sections of the panel, each laid out into the current ImGui window.

// The current model's bones as a tree of names; a click on a name selects that bone, and
// the selected bone is highlighted and scrolled into view when the selection changes.
void boneTreeSection(Session& session);
// The selected bone's heading, pitch and roll to read, drag and type, its quaternion, the
// drag modes to choose from and, in two-bone IK, the IK distance.
void selectedBoneSection(Session& session);
// Ends the angle edit a field still holds as one undo step, for a field that lost its hold
// outside a frame.
void endAngleEdit(Session& session);
// Shown for a model with fingers: for each hand with them its shapes as buttons, applied with
// the section's blend, a curl slider for each finger and a spread slider, each held slider one
// undo step.
void handsSection(Session& session);
// Whether the current model has a hand with fingers, for which the Hands section is shown.
bool modelHasFingers(const Session& session);
// The view switches, the camera's yaw, pitch and distance, and "Reset view".
void viewSection(Session& session);
// The field of view of the scene's projection (45 degrees until it is moved), and the button
// that writes glilvan-render's outputs of the current view beside the pose file.
void imageGenerationSection(Session& session);
// Saving and loading the pose, in the model's own pose file or another named one, and the
// edits of the whole pose.
void poseSection(Session& session);
// The reference image behind the scene: a file name field and "Load from", and once one is
// loaded its name and size, whether it is shown, and its opacity.
void referenceSection(Session& session);
// The scene's characters: a model file name field and "Add character", which puts that file's
// character beside the others, and which of them is current.
void charactersSection(Session& session);
// Fitting the current model to a person of an OpenPose JSON: a file name field, the person
// (counted from 0) and "Fit to keypoints...", one undo step whose title says how far the worst
// point stayed off.
void keypointFitSection(Session& session);
// The table of every key, drag and click of the program.
void helpSection();
// The current model's pose keys: the time as a slider with the keys marked under it, stepping
// and jumping between keys, play and pause, setting and deleting a key, saving and loading
// the motion.
void animationSection(Session& session);
// The pose library: a button per pose file (see poseLibraryFiles), a page of them at a time,
// that applies it to the whole model or the selected bone and those below it, mirrored or
// not, blended by a slider; a file that poses no bone of the model is marked unusable, and a
// click on it says so in the title.
void librarySection(Session& session);
