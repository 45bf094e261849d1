#pragma once

#include <string>

struct Model;
struct Session;

// The prefix of the image set written beside the pose file: the pose file's path without its
// ".txt" (Ilvan.txt gives Ilvan, so the files are Ilvan-color.png and so on).
std::string imageSetPrefix(Session& session);

// Writes all five outputs of glilvan-render (colour, OpenPose JSON and picture, depth, normal,
// segmentation picture and legend) for the current view (the camera, the field of view and
// the viewport's size) of the current model as posed, or of every model of the scene when it
// holds several (each one a person of the OpenPose JSON, each with its own labels in the
// legend), beside the pose file: all of them whole,
// or, when one cannot be written, none (the set there before stays as it was).
// The title then says what was written; a failure is shown in an "Error" box. Nothing
// happens without a current model or a viewport.
void saveImageSet(Session& session);
