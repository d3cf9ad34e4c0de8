/*
 * Builds a level out of chunk templates. A level index is mapped to an entry of the remote list or
 * of the manager's own list, the entry's templates are loaded with fallbacks, and Build places the
 * chunks under one ChunkedLevel root and joins them with connectors. Each chunk is then recorded
 * as a ChunkInfo, in order from top to bottom. A border chunk's record needs its exit, which is
 * the connector of the chunk after it, so it is added one step late. Faulty level data is logged
 * and replaced or left out, so that the level still starts.
 */
#include "game/core/LevelsManager.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkConnector.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/FinishTrigger.h"
#include "game/core/GameData.h"
#include "game/core/LassoChunk.h"
#include "game/core/SubtractiveRandom.h"

namespace cf {

void ChunkedLevelInfo::Describe(Fields<ChunkedLevelInfo>& f) {
  f.Field("lassoChunk", &ChunkedLevelInfo::lassoChunk).Field("borderChunks", &ChunkedLevelInfo::borderChunks);
}

void LevelsConfigScriptable::Describe(Fields<LevelsConfigScriptable>& f) {
  f.Field("description", &LevelsConfigScriptable::description)
      .Field("levels", &LevelsConfigScriptable::levels);
}

void FinishesConfig::Describe(Fields<FinishesConfig>& f) {
  f.Field("leftFinish", &FinishesConfig::leftFinish)
      .Field("centerFinish", &FinishesConfig::centerFinish)
      .Field("rightFinish", &FinishesConfig::rightFinish)
      .Field("lassoCenterFinish", &FinishesConfig::lassoCenterFinish);
}

void LevelsManager::Describe(Fields<LevelsManager>& f) {
  f.Field("chunkedLevels", &LevelsManager::chunkedLevels)
      .Field("chunkedLevelBase", &LevelsManager::chunkedLevelBase)
      .Field("fallbackLassoChunk", &LevelsManager::fallbackLassoChunk)
      .Field("fallbackBorderChunk", &LevelsManager::fallbackBorderChunk)
      .Field("finishes", &LevelsManager::finishes)
      .Field("connectorLassoLeft", &LevelsManager::connectorLassoLeft)
      .Field("connectorLassoCenter", &LevelsManager::connectorLassoCenter)
      .Field("connectorLassoRight", &LevelsManager::connectorLassoRight)
      .Field("connectorBorderLeftLeft", &LevelsManager::connectorBorderLeftLeft)
      .Field("connectorBorderLeftCenter", &LevelsManager::connectorBorderLeftCenter)
      .Field("connectorBorderLeftRight", &LevelsManager::connectorBorderLeftRight)
      .Field("connectorBorderCenterLeft", &LevelsManager::connectorBorderCenterLeft)
      .Field("connectorBorderCenterCenter", &LevelsManager::connectorBorderCenterCenter)
      .Field("connectorBorderCenterRight", &LevelsManager::connectorBorderCenterRight)
      .Field("connectorBorderRightLeft", &LevelsManager::connectorBorderRightLeft)
      .Field("connectorBorderRightCenter", &LevelsManager::connectorBorderRightCenter)
      .Field("connectorBorderRightRight", &LevelsManager::connectorBorderRightRight)
      .Field("useLevelsFromManager", &LevelsManager::useLevelsFromManager)
      .Field("debugLevel", &LevelsManager::debugLevel)
      .Field("debugChunks", &LevelsManager::debugChunks);
}

namespace {

const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Searches depth first and returns the first match. An object already being destroyed is passed
// over, though its children are still searched.
SceneObject* FindDescendant(Transform& t, const std::string& name) {
  for (Transform* c : t.Children()) {
    if (c->GetObject()->Name() == name && !c->GetObject()->IsDestroying()) return c->GetObject();
    if (SceneObject* found = FindDescendant(*c, name)) return found;
  }
  return nullptr;
}

// Shared by both chunk kinds: a name from the remote list becomes a resource path; whatever
// cannot be loaded (unsafe path, no file, broken file) is reported and replaced by the fallback.
const Template* LoadChunk(const char* basePath, const std::string& name, const char* missingText,
                          const TemplateRef& fallback) {
  const std::string path = basePath + name;
  if (Resources::IsSafePath(path)) {
    std::string error;
    if (const Template* t = TemplateLibrary::Load(path, &error)) return t;
    // The detailed error is logged when the file exists but cannot be used; a missing file gets
    // just the line below.
    if (Resources::Exists(path, ".json")) Log::Error(error);
  }
  Log::Error(missingText + path);
  // This is null when the fallback is not available either; the chunk creators then build an empty
  // chunk.
  return fallback.Get();
}

}  // namespace

// Indices inside the list map to themselves. Beyond it the entry is drawn by a generator seeded
// from the index alone, so the same index gives the same entry for as long as the list keeps its
// length. The draw leaves out the early entries: with 30 entries it starts at 10, with 12 at
// min(10, 7) = 7, and with 3 at 0. A negative index is treated as 0.
int LevelsManager::LevelIndexToEntry(int levelIndex, int entries) {
  if (levelIndex < 0) levelIndex = 0;
  if (levelIndex < entries) return levelIndex;
  // An empty list gets here even for index 0; the callers take -1 as "no entry".
  if (entries <= 0) return -1;
  const int lo = std::min(10, std::max(0, entries - 5));
  // The seed wraps like the 32-bit arithmetic the generator is defined on.
  const auto seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(levelIndex) * 5u);
  return SubtractiveRandom(seed).Range(lo, entries);
}

const LevelsConfig& LevelsManager::GetCurrentLevelsConfig() const {
  return GameData::Inst().GetLevelsConfig();
}

ChunkedLevel* LevelsManager::InstantiateLevel(int levelIndex) {
  const std::vector<LevelConfig>& levels = GetCurrentLevelsConfig().levels;
  const int entry = LevelIndexToEntry(levelIndex, static_cast<int>(levels.size()));
  // An empty list is the same as an empty entry.
  static const LevelConfig kEmpty;
  const LevelConfig& config = entry >= 0 ? levels[static_cast<std::size_t>(entry)] : kEmpty;

  const bool hasLasso = !config.lasso.empty();
  const bool hasBorders = !config.borders.empty();
  if (!hasLasso && !hasBorders) {
    Log::Error("Empty config. Fallback to lasso level");
    return BuildFallbackLassoLevel();
  }
  const Template* lasso = hasLasso ? LoadLassoChunk(config.lasso) : nullptr;
  std::vector<const Template*> borders;
  borders.reserve(config.borders.size());
  for (const std::string& name : config.borders) borders.push_back(LoadBorderChunk(name));
  // hasLasso goes along with the template because the pointer may be null although the entry names
  // a lasso chunk. Build then still makes a lasso chunk, an empty one if need be.
  return Build(hasLasso, lasso, borders);
}

ChunkedLevel* LevelsManager::InstantiateLevelFromManager(int levelIndex) {
  const int entry = LevelIndexToEntry(levelIndex, static_cast<int>(chunkedLevels.levels.size()));
  if (entry < 0) {
    Log::Error("Empty config. Fallback to lasso level");
    return BuildFallbackLassoLevel();
  }
  return InstantiateLevel(chunkedLevels.levels[static_cast<std::size_t>(entry)]);
}

// Works like the overload for the remote list, but from template references. A lasso reference
// that is set but does not load is replaced by the fallback in the call to Build, while one that
// is not set means a level without a lasso chunk.
ChunkedLevel* LevelsManager::InstantiateLevel(const ChunkedLevelInfo& info) {
  const Template* lasso = info.lassoChunk.IsSet() ? info.lassoChunk.Get() : nullptr;
  std::vector<const Template*> borders;
  for (const TemplateRef& b : info.borderChunks) {
    const Template* t = b.Get();
    if (!t) {
      Log::Error("No border chunk at path " + b.Path());
      t = fallbackBorderChunk.Get();
    }
    // Even a null is kept, so the chunks stay in their listed number and order; CreateBorderChunk
    // puts an empty chunk in its place.
    borders.push_back(t);
  }
  if (!info.lassoChunk.IsSet() && borders.empty()) {
    Log::Error("Empty config. Fallback to lasso level");
    return BuildFallbackLassoLevel();
  }
  return Build(info.lassoChunk.IsSet(), lasso ? lasso : fallbackLassoChunk.Get(), borders);
}

const Template* LevelsManager::LoadLassoChunk(const std::string& name) const {
  return LoadChunk(LassoChunksBasePath, name, "No lasso chunk at path ", fallbackLassoChunk);
}

const Template* LevelsManager::LoadBorderChunk(const std::string& name) const {
  return LoadChunk(BorderChunksBasePath, name, "No border chunk at path ", fallbackBorderChunk);
}

// Falls back in steps: the base template with its own ChunkedLevel, the base template with one
// added, then a bare object. The result is never taken from an earlier level.
ChunkedLevel* LevelsManager::CreateLevelRoot() {
  Scene& scene = *GetScene();
  if (const Template* base = chunkedLevelBase.Get())
    if (SceneObject* root = Instantiate(scene, *base)) {
      if (auto* level = root->GetComponent<ChunkedLevel>()) return level;
      Log::Error(base->File() + ": the level root template has no ChunkedLevel; adding one");
      return root->AddComponent<ChunkedLevel>();
    }
  return scene.CreateObject("ChunkedLevel")->AddComponent<ChunkedLevel>();
}

LassoChunk* LevelsManager::CreateLassoChunk(ChunkedLevel* level, const Template* lassoTemplate) {
  Transform& root = level->GetTransform();
  SceneObject* obj = lassoTemplate ? Instantiate(*GetScene(), *lassoTemplate, &root) : nullptr;
  LassoChunk* chunk = obj ? obj->GetComponent<LassoChunk>() : nullptr;
  if (obj && !chunk) {
    Log::Error(lassoTemplate->File() + ": not a lasso chunk (no LassoChunk on its root)");
    // Removed at once, so the unsuitable object is no longer under the root when its replacement
    // is created.
    DestroyImmediate(obj);
    obj = nullptr;
  }
  if (!obj) {
    // The second call is given the fallback itself, so if that fails too this test is false and
    // the recursion ends in the empty chunk below.
    if (lassoTemplate != fallbackLassoChunk.Get()) return CreateLassoChunk(level, fallbackLassoChunk.Get());
    Log::Error("LevelsManager: the fallback lasso chunk is missing; the lasso chunk is left empty");
    chunk = GetScene()->CreateObject("LassoChunk", &root)->AddComponent<LassoChunk>();
    obj = chunk->GetObject();
  }
  // In a stacked level the balls leave the lasso chunk through the next chunk's connector, so the
  // chunk's own pin holder and connector go.
  if (SceneObject* pinHolder = FindDescendant(obj->GetTransform(), "PinHolder")) Destroy(pinHolder);
  if (ChunkConnector* connector = obj->GetComponentInChildren<ChunkConnector>(true))
    Destroy(connector->GetObject());
  level->SetLassoChunk(chunk);
  return chunk;
}

// y is the stage height worked out in Build, and the offsets that place the chunk relative to it
// are added here.
BorderChunk* LevelsManager::CreateBorderChunk(ChunkedLevel* level, const Template* borderTemplate, float y) {
  Transform& root = level->GetTransform();
  const Vec3 position(0.0f, y + ChunkedLevel::BorderPartOffsetY + ChunkedLevel::BorderConnectorOffsetY, 0.0f);
  SceneObject* obj =
      borderTemplate ? Instantiate(*GetScene(), *borderTemplate, position, kIdentity, &root) : nullptr;
  BorderChunk* chunk = obj ? obj->GetComponent<BorderChunk>() : nullptr;
  if (obj && !chunk) {
    Log::Error(borderTemplate->File() + ": not a border chunk (no BorderChunk on its root)");
    DestroyImmediate(obj);
  }
  if (chunk) return chunk;
  // Passes on the plain y and not the finished position, because the second call adds the offsets
  // again. As with the lasso chunk, the recursion ends once the fallback itself has failed.
  if (borderTemplate != fallbackBorderChunk.Get())
    return CreateBorderChunk(level, fallbackBorderChunk.Get(), y);
  Log::Error("LevelsManager: the fallback border chunk is missing; an empty border chunk stands in");
  obj = GetScene()->CreateObject("BorderChunk", &root);
  obj->GetTransform().SetPosition(position);
  return obj->AddComponent<BorderChunk>();
}

// The connector sits above or below its stage by a fixed offset and becomes a child of the chunk
// it leads into, so it belongs to that chunk's object tree. A null result is allowed: Build
// records the joint without a connector.
ChunkConnector* LevelsManager::CreateConnector(const TemplateRef& connector, BorderChunk* chunk,
                                               float stageY) {
  const Template* t = connector.Get();
  if (!t) {
    Log::Error("LevelsManager: no connector template is set for chunk \"" + chunk->GetObject()->Name() +
               "\"");
    return nullptr;
  }
  SceneObject* obj = Instantiate(*GetScene(), *t, Vec3(0.0f, stageY + ChunkedLevel::ConnectorOffsetY, 0.0f),
                                 kIdentity, &chunk->GetTransform());
  ChunkConnector* c = obj ? obj->GetComponentInChildren<ChunkConnector>(true) : nullptr;
  if (obj && !c) Log::Error(t->File() + ": not a connector (no ChunkConnector)");
  return c;
}

ChunkedLevel* LevelsManager::BuildFallbackLassoLevel() {
  ChunkedLevel* level = CreateLevelRoot();
  return InstantiateOnlyLassoLevel(level, CreateLassoChunk(level, fallbackLassoChunk.Get()));
}

// CreateLassoChunk has already removed the chunk's own connector, so the way out is a finish from
// a separate template. It is created without a parent or position, unlike the chunks, which go
// under the level root. If it cannot be made, the chunk is recorded with a null finish.
ChunkedLevel* LevelsManager::InstantiateOnlyLassoLevel(ChunkedLevel* level, LassoChunk* lassoChunk) {
  FinishTrigger* finish = nullptr;
  if (const Template* t = finishes.lassoCenterFinish.Get()) {
    SceneObject* obj = Instantiate(*GetScene(), *t);
    finish = obj ? obj->GetComponentInChildren<FinishTrigger>(true) : nullptr;
    if (obj && !finish) Log::Error(t->File() + ": not a finish (no FinishTrigger)");
  } else {
    Log::Error("LevelsManager: no lasso centre finish is set; the level has no goal");
  }
  level->AddChunkInfo(ChunkInfo::Lasso(lassoChunk, finish));
  return level;
}

// Expects a lasso chunk or at least one border chunk; both InstantiateLevel overloads turn an
// entry with neither into the fallback level first. Without that, previous would still be null
// after the loop, where it is dereferenced.
ChunkedLevel* LevelsManager::Build(bool withLasso, const Template* lassoTemplate,
                                   const std::vector<const Template*>& borders) {
  ChunkedLevel* level = CreateLevelRoot();
  if (withLasso) {
    LassoChunk* lasso = CreateLassoChunk(level, lassoTemplate);
    if (borders.empty()) return InstantiateOnlyLassoLevel(level, lasso);
    level->AddChunkInfo(ChunkInfo::Lasso(lasso));
  }

  // Below a lasso chunk the first border stage is shifted by the lasso-to-border offset; without
  // one it is placed from the first camera height. Each later stage adds one more fixed step, so
  // stage k = 2 lies two steps from y0.
  const float y0 =
      withLasso ? ChunkedLevel::FirstPartCameraY + ChunkedLevel::OffsetBetweenLassoAndBorderChunksY - 5.0f
                : ChunkedLevel::FirstPartCameraY - 5.0f;
  BorderChunk* previous = nullptr;
  ChunkConnector* previousIn = nullptr;
  for (std::size_t k = 0; k < borders.size(); ++k) {
    const float y = y0 + ChunkedLevel::OffsetBetweenBorderChunksY * static_cast<float>(k);
    BorderChunk* chunk = CreateBorderChunk(level, borders[k], y);
    ChunkConnector* connector = nullptr;
    // A side the templates cannot be joined on is a level data fault: report it and leave the
    // joint without a connector rather than stop the game.
    try {
      // The first border chunk has no border chunk before it, so its connector is chosen by its
      // input side alone. This holds for a level without a lasso chunk too.
      if (k == 0) {
        connector = CreateConnector(ResolveLassoChunkConnector(chunk->input), chunk, y);
      } else {
        // A chunk that has another one after it is not the end of the level, so its finish goes
        // and the reference to it is cleared. This happens before the connector is looked up, so
        // the finish is gone even if the lookup throws.
        if (FinishTrigger* finish = previous->GetFinishTrigger()) Destroy(finish->GetObject());
        previous->SetFinishTrigger(nullptr);
        connector = CreateConnector(ResolveBorderChunkConnector(previous->output, chunk->input), chunk, y);
      }
    } catch (const std::exception& e) {
      Log::Error(
          fmt::format("LevelsManager: cannot join chunk \"{}\": {}", chunk->GetObject()->Name(), e.what()));
    }
    // Pass k records chunk k - 1, whose exit has just become known. With three border chunks, pass
    // 1 records chunk 0 with its own connector as entry and chunk 1's connector as exit, and pass
    // 2 does the same for chunk 1.
    if (k > 0) level->AddChunkInfo(ChunkInfo::Border(previous, previousIn, connector));
    previous = chunk;
    previousIn = connector;
  }
  // The last chunk has no successor in the loop. It kept its finish, which serves as its exit
  // instead of a connector.
  level->AddChunkInfo(ChunkInfo::Border(previous, previousIn, previous->GetFinishTrigger()));
  return level;
}

const TemplateRef& LevelsManager::ResolveLassoChunkConnector(BorderChunkInput input) const {
  switch (input) {
    case BorderChunkInput::Left:
      return connectorLassoLeft;
    case BorderChunkInput::Center:
      return connectorLassoCenter;
    case BorderChunkInput::Right:
      return connectorLassoRight;
  }
  // Reached when the stored side is none of the listed values. Build catches the exception, logs
  // it with the chunk's name and goes on without a connector.
  throw std::out_of_range(fmt::format("input: {} is not a connector side", static_cast<int>(input)));
}

const TemplateRef& LevelsManager::ResolveBorderChunkConnector(BorderChunkOutput output,
                                                              BorderChunkInput input) const {
  // A custom exit has no matching connector in the table, so a chunk with this output can be
  // joined to nothing below it and belongs at the end of a level.
  if (output == BorderChunkOutput::Custom)
    throw std::invalid_argument("Custom output is not supported for connector");
  if (output != BorderChunkOutput::Left && output != BorderChunkOutput::Center &&
      output != BorderChunkOutput::Right)
    throw std::out_of_range(fmt::format("output: {} is not a connector side", static_cast<int>(output)));
  if (input != BorderChunkInput::Left && input != BorderChunkInput::Center &&
      input != BorderChunkInput::Right)
    throw std::out_of_range(fmt::format("input: {} is not a connector side", static_cast<int>(input)));
  // Rows are the upper chunk's output and columns the lower chunk's input, both in the order left,
  // centre, right. The lookup uses the enum values as indices, so Left, Center and Right must stay
  // 0, 1 and 2 in both enums; the checks above keep other values out. Output Right with input Left
  // gives row 2, column 0: connectorBorderRightLeft.
  const TemplateRef* table[3][3] = {
      {&connectorBorderLeftLeft, &connectorBorderLeftCenter, &connectorBorderLeftRight},
      {&connectorBorderCenterLeft, &connectorBorderCenterCenter, &connectorBorderCenterRight},
      {&connectorBorderRightLeft, &connectorBorderRightCenter, &connectorBorderRightRight},
  };
  return *table[static_cast<int>(output)][static_cast<int>(input)];
}

// Custom takes the default branch and throws like an unknown value, so a caller must rule it out
// first or handle the exception.
const TemplateRef& LevelsManager::ResolveFinishTemplate(BorderChunkOutput output) const {
  switch (output) {
    case BorderChunkOutput::Left:
      return finishes.leftFinish;
    case BorderChunkOutput::Center:
      return finishes.centerFinish;
    case BorderChunkOutput::Right:
      return finishes.rightFinish;
    default:
      break;
  }
  throw std::out_of_range(fmt::format("output: {} has no finish", static_cast<int>(output)));
}

}  // namespace cf
