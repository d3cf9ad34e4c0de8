#pragma once
// Makes the lasso body of a finished loop from the lasso object template.
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/templates/Template.h"

namespace cf {

template <class T>
class Fields;
class LassoObject;

class LassoGenerator : public Component {
 public:
  static void Describe(Fields<LassoGenerator>& f);

  TemplateRef lassoTemplate;  // holds a LassoObject

  // A new lasso body built along `path` (a closed loop of world points), or null (logged) when
  // the template is missing or the path is too short to make a chain.
  LassoObject* Generate(const std::vector<Vec2>& path);
};

}  // namespace cf
