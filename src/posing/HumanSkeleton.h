#pragma once

struct Model;

// Whether the model's bones are the 32 of a human character, each under the parent the table
// of bone roles gives it, so that the roles name them (the sample and every imported character).
bool hasHumanSkeleton(const Model& model);
