#pragma once

struct Model;

// Whether the model's first 32 bones are those of a human character, each under the parent the
// table of bone roles gives it, so that the roles name them (the sample and every imported
// character); any further bones (fingers, toes, twist bones) may hang anywhere below them.
bool hasHumanSkeleton(const Model& model);
