/*
 * Looks up a model's GL names; the fallback is static so that the reference to it outlives the
 * call.
 */
#include "state/ModelGl.h"

const ModelGl& modelGlAt(const std::vector<ModelGl>& caches, size_t index) {
  static const ModelGl none;
  return index < caches.size() ? caches[index] : none;
}
