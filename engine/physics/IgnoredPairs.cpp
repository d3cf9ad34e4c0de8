#include "engine/physics/IgnoredPairs.h"

#include <algorithm>
#include <utility>

namespace cf {

namespace {
void Order(ObjectId& a, ObjectId& b) {
  if (b < a) std::swap(a, b);
}
}  // namespace

bool IgnoredPairs::Set(ObjectId a, ObjectId b, bool ignore) {
  if (!a.IsSet() || !b.IsSet() || a == b) return false;
  Order(a, b);
  if (!ignore) {
    auto it = _pairs.find(Key(a, b));
    if (it != _pairs.end() && it->second.lo == a && it->second.hi == b) _pairs.erase(it);
    return true;
  }
  if (_pairs.size() >= _pruneAt) {
    Prune();
    _pruneAt = std::max<std::size_t>(16, 2 * _pairs.size());
  }
  _pairs[Key(a, b)] = Pair{a, b};
  return true;
}

bool IgnoredPairs::Contains(ObjectId a, ObjectId b) const {
  if (_pairs.empty() || a == b) return false;
  Order(a, b);
  auto it = _pairs.find(Key(a, b));
  return it != _pairs.end() && it->second.lo == a && it->second.hi == b;
}

void IgnoredPairs::Forget(ObjectId id) {
  for (auto it = _pairs.begin(); it != _pairs.end();)
    if (it->second.lo == id || it->second.hi == id)
      it = _pairs.erase(it);
    else
      ++it;
}

void IgnoredPairs::Prune() {
  for (auto it = _pairs.begin(); it != _pairs.end();)
    if (!IsAlive(it->second.lo) || !IsAlive(it->second.hi))
      it = _pairs.erase(it);
    else
      ++it;
}

}  // namespace cf
