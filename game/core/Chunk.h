#pragma once
// The two kinds of chunk a level is stacked from, and the sides through which balls pass from one
// border chunk to the next.
namespace cf {

class Component;

enum class ChunkType { Lasso = 0, Border = 1 };
// Where balls enter a border chunk.
enum class BorderChunkInput { Left = 0, Center = 1, Right = 2 };
// Where balls leave a border chunk. Custom is for a last chunk with its own exit; it has no
// connector to a chunk below.
enum class BorderChunkOutput { Left = 0, Center = 1, Right = 2, Custom = 3 };

// Implemented by both chunk components.
class Chunk {
 public:
  virtual ~Chunk() = default;
  virtual ChunkType GetChunkType() const = 0;
  // The chunk's component, to reach its scene object and transform.
  virtual Component* GetBehaviour() = 0;
};

}  // namespace cf
