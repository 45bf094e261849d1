#pragma once

#include <string>

struct Session;

// The reference image behind the scene: loading it, showing or hiding it, its opacity.

// Reads the PNG or JPEG at path as the reference image and shows it, keeping its opacity; the
// title names it. A file that cannot be read or decoded changes nothing: false, with why in
// error.
bool loadReferenceImage(Session& session, const std::string& path, std::string& error);
// loadReferenceImage, with a refusal said in an "Error" box; whether the image was loaded.
bool loadReferenceImageEdit(Session& session, const std::string& path);
// Shows a hidden reference image or hides a shown one, and says which in the title; with none
// loaded the title says so.
void toggleReferenceShown(Session& session);
// Sets the reference image's opacity, kept from 0 to 1 (a value that is not a number leaves it).
void setReferenceOpacity(Session& session, float opacity);
