#pragma once

struct Model;

// Compiles the contents of every bone of model into display lists on the current context, one
// list per BoneContent, batched, replacing any lists the model had. From then on the model's
// drawing calls the lists, which hold the mesh parts and textures as they are now. Returns
// false, leaving the bones drawn per primitive, when the context gives no lists.
bool buildDrawLists(Model& model);

// Deletes the model's lists (if it has any) on the current context, which must be the one they
// were built on; its bones are drawn per primitive again.
void releaseDrawLists(Model& model);
