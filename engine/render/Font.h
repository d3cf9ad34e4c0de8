#pragma once
// TrueType fonts (stb_truetype) and text layout, on the CPU.
//
// Glyphs are rendered on first use as signed distance fields into one atlas texture (a distance
// field stays sharp at any size, so one atlas serves UI text and world text alike). The atlas
// grows when it fills up; the renderer re-uploads it when its version changes.
//
// Sizes: a text `size` is the height from the font's lowest descender to its highest ascender, in
// whatever units the caller draws in (pixels for UI text, world units for world text).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Math.h"
#include "engine/render/Texture.h"
#include "engine/templates/Fields.h"

struct stbtt_fontinfo;

namespace cf {

struct Glyph {
  std::uint32_t codepoint = 0;
  float advance = 0;   // in units of size
  Vec2 quadMin{0.0f};  // relative to the pen on the baseline, y up, units of size
  Vec2 quadMax{0.0f};
  int atlasX = 0, atlasY = 0, atlasW = 0, atlasH = 0;  // pixels; 0 size for blanks
  int glyphIndex = 0;
};

class Font {
 public:
  // Pixel size at which glyphs are rendered into the atlas, and the distance field's reach.
  static constexpr int kAtlasGlyphSize = 48;
  static constexpr int kSdfPadding = 5;

  // Null with `error` set when the bytes are not a TrueType font.
  static std::shared_ptr<Font> FromBytes(std::vector<unsigned char> bytes, const std::string& name,
                                         std::string* error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Name() const { return _name; }
  // Vertical metrics in units of size; descent is negative.
  float Ascent() const { return _ascent; }
  float Descent() const { return _descent; }
  float LineHeight() const { return _ascent - _descent + _lineGap; }

  // The glyph of a code point, rendered into the atlas on first use. A code point the font does
  // not have gives the font's missing-glyph box.
  const Glyph& GetGlyph(std::uint32_t codepoint);
  float Kerning(const Glyph& left, const Glyph& right) const;

  // The distance-field atlas (one channel). Its size may grow; glyph pixel positions stay valid.
  const std::shared_ptr<Texture>& Atlas() const { return _atlas; }

  // The font shipped with the game ("Fonts/DejaVuSans-Bold"); null (with a logged error) if missing.
  static std::shared_ptr<Font> Default();

 private:
  Font() = default;
  bool Place(int w, int h, int& x, int& y);

  std::string _name;
  std::vector<unsigned char> _bytes;
  std::unique_ptr<stbtt_fontinfo> _info;
  float _scale = 1;  // font units to atlas pixels
  float _ascent = 0, _descent = 0, _lineGap = 0;
  std::unordered_map<std::uint32_t, Glyph> _glyphs;
  std::shared_ptr<Texture> _atlas;
  int _shelfX = 0, _shelfY = 0, _shelfH = 0;
  std::vector<unsigned char> _scratch;
};

using FontPtr = std::shared_ptr<Font>;

// Fonts by resource path ("Fonts/DejaVuSans-Bold" reads data/Fonts/DejaVuSans-Bold.ttf).
class FontLibrary {
 public:
  static FontPtr Load(const std::string& path, std::string* error = nullptr);
  static void ClearCache();
};

template <>
struct FieldCodec<FontPtr> {
  static bool Read(const nlohmann::json& j, FontPtr& out, FieldContext& ctx);
  static std::string Type() { return "path to a font"; }
};

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

struct TextLayoutSettings {
  float size = 1.0f;
  TextAlignment alignment = TextAlignment::Left;
  float lineSpacing = 1.0f;    // multiplies the font's line height
  float maxWidth = 0.0f;       // wrap lines longer than this at spaces (0: never wrap)
  float letterSpacing = 0.0f;  // extra advance per character, units of size
};

struct GlyphQuad {
  Vec2 min, max;      // corners in layout space
  Vec2 uvMin, uvMax;  // in the atlas
};

// Text laid out in a box whose top-left corner is the origin: x grows right, lines go down (y
// negative). Lines are aligned within the box width, which is maxWidth when set, else the widest
// line.
struct TextLayout {
  std::vector<GlyphQuad> quads;
  Vec2 size{0.0f};  // box width and height (height = lines x line height)
  int lineCount = 0;
  float firstBaseline = 0;  // y of the first line's baseline (negative)
};

// UTF-8 text; invalid bytes show as U+FFFD. Reuses `out`'s storage.
void LayoutText(Font& font, std::string_view utf8, const TextLayoutSettings& settings, TextLayout& out);
// Width and height the text would take.
Vec2 MeasureText(Font& font, std::string_view utf8, const TextLayoutSettings& settings);
// Decodes the next code point of `s` from `i` and advances `i`.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i);

}  // namespace cf
