/*
 * Tracks what a scene can draw by storing a slot number on the object itself: a negative
 * renderListSlot means unregistered, so repeated Add or Remove calls do nothing.
 */
#include "engine/render/RenderList.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace cf {

// Renderers keep their slot so that leaving is a swap with the last entry, not a search.
void RenderList::Add(Renderer* r) {
  if (r->renderListSlot >= 0) return;
  r->renderListSlot = static_cast<int>(_renderers.size());
  _renderers.push_back(r);
}

void RenderList::Remove(Renderer* r) {
  const int slot = r->renderListSlot;
  if (slot < 0 || slot >= static_cast<int>(_renderers.size()) ||
      _renderers[static_cast<std::size_t>(slot)] != r)
    return;
  Renderer* last = _renderers.back();
  // With A, B, C in slots 0, 1, 2, removing A puts C in slot 0, so renderer order is not
  // preserved.
  _renderers[static_cast<std::size_t>(slot)] = last;
  last->renderListSlot = slot;
  _renderers.pop_back();
  r->renderListSlot = -1;
}

void RenderList::Add(Camera* c) {
  if (c->renderListSlot >= 0) return;
  // For a camera this is only a registered flag, not an index.
  c->renderListSlot = 1;
  _cameras.push_back(c);
}

void RenderList::Remove(Camera* c) {
  if (c->renderListSlot < 0) return;
  for (std::size_t i = 0; i < _cameras.size(); ++i)
    if (_cameras[i] == c) {
      _cameras.erase(_cameras.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  c->renderListSlot = -1;
}

}  // namespace cf
