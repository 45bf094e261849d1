#pragma once

struct Bone;
struct Model;

// The drag whose pose edit is open: its model and the bone it turns, as of button down.
struct DragEdit {
  Model* model = nullptr;
  const Bone* bone = nullptr;
  bool moveModel = false;
  bool open = false;
};
