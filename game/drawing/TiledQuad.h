#pragma once
// Texture coordinates that tile with an object's size, so that a stretched wall or a scaled disc
// shows its pattern at the same density as every other piece of the level.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class MeshFilter;
class PolygonCollider2D;

// A quad whose four texture coordinates follow its local scale.
class TiledQuad : public Component {
 public:
  static void Describe(Fields<TiledQuad>& f);

  float tilesPerUnit = 2.0f;   // pattern repeats per unit of scale
  Ref<MeshFilter> meshFilter;  // defaults to the one on the same object

  void Awake() override { EvaluateUV(); }
  void EvaluateUV();
  // Sets the local scale to (x, y, 1) and tiles again.
  void SetLocalScale(float x, float y);
};

// A disc (or any flat mesh): each vertex takes its own x, y as texture coordinates, scaled with
// the object's world size.
class TiledQuadCircle : public Component {
 public:
  static void Describe(Fields<TiledQuadCircle>& f);

  float tilesPerUnit = 2.0f;
  Ref<MeshFilter> meshFilter;

  void Awake() override { EvaluateUV(); }
  void EvaluateUV();
};

// A flat mesh made from the object's polygon collider, tiled by its own coordinates.
class TiledQuadWithCustomMesh : public Component {
 public:
  static void Describe(Fields<TiledQuadWithCustomMesh>& f);

  float tilesPerUnit = 2.0f;
  Ref<MeshFilter> meshFilter;
  Ref<PolygonCollider2D> polygonCollider;

  void Awake() override {
    CreateMesh();
    EvaluateUV();
  }
  // Fills the filter's mesh with the collider's outline, triangulated, facing the camera.
  void CreateMesh();
  void EvaluateUV();
};

}  // namespace cf
