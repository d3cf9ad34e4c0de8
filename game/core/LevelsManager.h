#pragma once
// Builds a level from chunk templates: a lasso chunk (optional) on top, border chunks stacked
// below, connectors between them, the goal at the bottom. The level list comes from the remote
// settings; chunk templates are loaded by name from "Levels/Chunked/Lasso/" and
// "Levels/Chunked/Border/". A level is always built: a missing or broken chunk is replaced by the
// fallback chunk of its kind, an empty list entry by a level of the fallback lasso chunk alone.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/templates/Template.h"
#include "game/core/Chunk.h"
#include "game/core/LevelsConfig.h"

namespace cf {

template <class T>
class Fields;
class ChunkedLevel;
class BorderChunk;
class LassoChunk;
class ChunkConnector;
class FinishTrigger;

// A level given directly by its templates (authoring).
struct ChunkedLevelInfo {
  TemplateRef lassoChunk;                 // unset for none
  std::vector<TemplateRef> borderChunks;  // top to bottom
  static void Describe(Fields<ChunkedLevelInfo>& f);
};

struct LevelsConfigScriptable {
  std::string description;
  std::vector<ChunkedLevelInfo> levels;
  static void Describe(Fields<LevelsConfigScriptable>& f);
};

struct FinishesConfig {
  TemplateRef leftFinish;
  TemplateRef centerFinish;
  TemplateRef rightFinish;
  TemplateRef lassoCenterFinish;  // the goal of a level that is a lasso chunk alone
  static void Describe(Fields<FinishesConfig>& f);
};

class LevelsManager : public Component {
 public:
  static constexpr const char* LevelsBasePath = "Levels/Chunked/";
  static constexpr const char* LassoChunksBasePath = "Levels/Chunked/Lasso/";
  static constexpr const char* BorderChunksBasePath = "Levels/Chunked/Border/";

  static void Describe(Fields<LevelsManager>& f);

  // The level for a level index, from the remote level list held by the game progress.
  ChunkedLevel* InstantiateLevel(int levelIndex);
  // Authoring builders, with the same construction rules.
  ChunkedLevel* InstantiateLevelFromManager(int levelIndex);
  ChunkedLevel* InstantiateLevel(const ChunkedLevelInfo& info);
  ChunkedLevel* InstantiateOnlyLassoLevel(ChunkedLevel* level, LassoChunk* lassoChunk);

  // The entry of an index: past the end of the list, a reproducible pick that never replays the
  // first levels (see LevelIndexToEntry).
  static int LevelIndexToEntry(int levelIndex, int entries);

  // Connector and goal templates by side. Each throws std::out_of_range naming the argument for a
  // side it has no template for; a Custom output throws std::invalid_argument.
  const TemplateRef& ResolveLassoChunkConnector(BorderChunkInput input) const;
  const TemplateRef& ResolveBorderChunkConnector(BorderChunkOutput output, BorderChunkInput input) const;
  const TemplateRef& ResolveFinishTemplate(BorderChunkOutput output) const;
  const TemplateRef& GetLassoFinishTrigger() const { return finishes.lassoCenterFinish; }
  const LevelsConfig& GetCurrentLevelsConfig() const;

  LevelsConfigScriptable chunkedLevels;
  TemplateRef chunkedLevelBase;
  TemplateRef fallbackLassoChunk;
  TemplateRef fallbackBorderChunk;
  FinishesConfig finishes;
  TemplateRef connectorLassoLeft;
  TemplateRef connectorLassoCenter;
  TemplateRef connectorLassoRight;
  // Named output side first, input side second.
  TemplateRef connectorBorderLeftLeft;
  TemplateRef connectorBorderLeftCenter;
  TemplateRef connectorBorderLeftRight;
  TemplateRef connectorBorderCenterLeft;
  TemplateRef connectorBorderCenterCenter;
  TemplateRef connectorBorderCenterRight;
  TemplateRef connectorBorderRightLeft;
  TemplateRef connectorBorderRightCenter;
  TemplateRef connectorBorderRightRight;
  // Editor switches; the game does not read them.
  bool useLevelsFromManager = false;
  int debugLevel = 0;
  std::vector<TemplateRef> debugChunks;

 private:
  const Template* LoadLassoChunk(const std::string& name) const;
  const Template* LoadBorderChunk(const std::string& name) const;
  ChunkedLevel* CreateLevelRoot();
  LassoChunk* CreateLassoChunk(ChunkedLevel* level, const Template* lassoTemplate);
  BorderChunk* CreateBorderChunk(ChunkedLevel* level, const Template* borderTemplate, float y);
  ChunkConnector* CreateConnector(const TemplateRef& connector, BorderChunk* chunk, float stageY);
  // A lasso chunk (when withLasso; a null template stands for a missing one) above the border
  // chunks; with no border chunks, a level of the lasso chunk alone.
  ChunkedLevel* Build(bool withLasso, const Template* lassoTemplate,
                      const std::vector<const Template*>& borders);
  ChunkedLevel* BuildFallbackLassoLevel();
};

}  // namespace cf
