/*
 * Loads TrueType fonts through stb_truetype, renders their glyphs as distance fields into a
 * growing atlas and turns UTF-8 text into positioned quads. LayoutText decodes one code point at a
 * time and asks the font for its glyph, which on first use is rasterised, placed in the atlas and
 * cached. Layout can therefore change the atlas, and its height is read only after the last glyph
 * has been fetched. Metrics are kept in units of text size, so one cached glyph serves text of
 * different sizes.
 */
#include "engine/render/Font.h"

#include <cstring>

#include <stb_truetype.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/ResourceCache.h"

namespace cf {
namespace {
constexpr int kAtlasWidth = 1024;
constexpr int kInitialAtlasHeight = 256;
constexpr int kMaxAtlas = 4096;
constexpr unsigned char kOnEdge = 128;

ResourceCache<Font>& Cache() {
  static ResourceCache<Font> c(".ttf");
  return c;
}

// These characters get no bitmap, and they are where LayoutText may wrap a line.
bool IsSpace(std::uint32_t c) {
  return c == ' ' || c == '\t' || c == 0x3000;
}
}  // namespace

// Needs i < s.size(). Each path moves i forward by at least one byte, so a loop over bad input
// still ends. Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC, and i moves by 3.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  int extra = 0;
  std::uint32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;  // a sequence cut short by the end of the text
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char cc = byte(i + static_cast<std::size_t>(k));
    if ((cc & 0xC0) != 0x80) {
      // Stops at the offending byte rather than past it, because it may start a valid character:
      // C3 41 gives U+FFFD and then 'A'.
      i += static_cast<std::size_t>(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  // Overlong forms, surrogates and values past Unicode are not characters.
  static const std::uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // The bytes C0 80, for example, decode to 0, which is below the two-byte minimum of 0x80. The
  // whole sequence has been consumed by now, so it yields a single U+FFFD.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

FontPtr Font::FromBytes(std::vector<unsigned char> bytes, const std::string& name, std::string* error) {
  std::shared_ptr<Font> f(new Font());
  f->_name = name;
  // The bytes move into the font before stbtt_InitFont, because stbtt_fontinfo keeps a pointer to
  // them and they must live as long as it does.
  f->_bytes = std::move(bytes);
  f->_info = std::make_unique<stbtt_fontinfo>();
  const int offset = f->_bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->_bytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(f->_info.get(), f->_bytes.data(), offset)) {
    if (error) *error = name + ": not a TrueType font";
    return nullptr;
  }
  f->_scale = stbtt_ScaleForPixelHeight(f->_info.get(), static_cast<float>(kAtlasGlyphSize));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(f->_info.get(), &ascent, &descent, &gap);
  // Converts font units to units of text size. If ascent minus descent is 2400 units, _scale is 48
  // / 2400 = 0.02 and toSize is 1 / 2400, so an ascent of 1900 becomes about 0.79.
  const float toSize = f->_scale / kAtlasGlyphSize;
  f->_ascent = static_cast<float>(ascent) * toSize;
  f->_descent = static_cast<float>(descent) * toSize;
  f->_lineGap = static_cast<float>(gap) * toSize;
  f->_atlas = std::make_shared<Texture>(kAtlasWidth, kInitialAtlasHeight, TextureFormat::R8);
  f->_atlas->SetName(name + " atlas");
  f->_atlas->filter = TextureFilter::Linear;
  return f;
}

Font::~Font() = default;

// Packs glyphs left to right on shelves as tall as their tallest glyph. The one-pixel gap keeps
// linear filtering from picking up a neighbour. Returns false when the glyph is wider than a row
// or the atlas may not grow further.
bool Font::Place(int w, int h, int& x, int& y) {
  const int pad = 1;
  const int width = _atlas->Width();
  if (w + pad > width) return false;
  if (_shelfX + w + pad > width) {
    _shelfY += _shelfH + pad;
    _shelfX = 0;
    _shelfH = 0;
  }
  while (_shelfY + h + pad > _atlas->Height()) {
    // Full: double the height, keeping the rows already there so placed glyphs stay valid.
    const int oh = _atlas->Height();
    if (oh * 2 > kMaxAtlas) return false;
    // The old pixels are taken out before Resize. The width stays the same, so each pixel keeps
    // its offset y * width + x and one block copy restores the rows.
    std::vector<std::uint8_t> old = std::move(_atlas->Pixels());
    _atlas->Resize(width, oh * 2);
    std::memcpy(_atlas->Pixels().data(), old.data(), old.size());
  }
  x = _shelfX;
  y = _shelfY;
  _shelfX += w + pad;
  _shelfH = std::max(_shelfH, h);
  return true;
}

// The returned reference survives later calls, since an unordered_map doesn't move its elements
// when it grows. LayoutText relies on this when it keeps the previous glyph for kerning.
const Glyph& Font::GetGlyph(std::uint32_t codepoint) {
  if (auto it = _glyphs.find(codepoint); it != _glyphs.end()) return it->second;
  Glyph g;
  g.codepoint = codepoint;
  g.glyphIndex = stbtt_FindGlyphIndex(_info.get(), static_cast<int>(codepoint));
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(_info.get(), g.glyphIndex, &advance, &lsb);
  const float toSize = _scale / kAtlasGlyphSize;
  g.advance = static_cast<float>(advance) * toSize;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf =
      IsSpace(codepoint) ? nullptr
                         : stbtt_GetGlyphSDF(_info.get(), _scale, g.glyphIndex, kSdfPadding, kOnEdge,
                                             static_cast<float>(kOnEdge) / kSdfPadding, &w, &h, &xoff, &yoff);
  // A glyph without a bitmap or without room keeps atlasW at 0, which LayoutText takes as nothing
  // to draw, though its advance still counts.
  if (sdf && w > 0 && h > 0) {
    int x = 0, y = 0;
    if (Place(w, h, x, y)) {
      std::vector<std::uint8_t>& px = _atlas->Pixels();
      const int aw = _atlas->Width();
      // stb's rows run top to bottom, the atlas's bottom to top.
      for (int row = 0; row < h; ++row)
        std::memcpy(px.data() + static_cast<std::size_t>(y + h - 1 - row) * aw + x,
                    sdf + static_cast<std::size_t>(row) * w, static_cast<std::size_t>(w));
      _atlas->MarkChanged();
      g.atlasX = x;
      g.atlasY = y;
      g.atlasW = w;
      g.atlasH = h;
      const float k = 1.0f / kAtlasGlyphSize;
      // stb measures yoff downwards from the baseline, the quad upwards. With yoff = -40 and h =
      // 45 the quad runs from -5/48 to 40/48.
      g.quadMin = Vec2(static_cast<float>(xoff) * k, static_cast<float>(-(yoff + h)) * k);
      g.quadMax = Vec2(static_cast<float>(xoff + w) * k, static_cast<float>(-yoff) * k);
    } else {
      Log::Error("Font " + _name + ": the glyph atlas is full; character " + std::to_string(codepoint) +
                 " is not drawn");
    }
  }
  if (sdf) stbtt_FreeSDF(sdf, nullptr);
  // Failures are cached too, so a full atlas is logged once per character and not on each use.
  return _glyphs.emplace(codepoint, g).first->second;
}

float Font::Kerning(const Glyph& left, const Glyph& right) const {
  return static_cast<float>(stbtt_GetGlyphKernAdvance(_info.get(), left.glyphIndex, right.glyphIndex)) *
         (_scale / kAtlasGlyphSize);
}

FontPtr Font::Default() {
  std::string err;
  FontPtr f = FontLibrary::Load("Fonts/DejaVuSans-Bold", &err);
  if (!f) Log::Error(err);
  return f;
}

FontPtr FontLibrary::Load(const std::string& path, std::string* error) {
  return Cache().Get(path, error, [](const std::string& key, std::string* out) -> FontPtr {
    std::vector<unsigned char> bytes;
    std::string err;
    if (!Resources::ReadBytes(key, ".ttf", bytes, err)) {
      if (out) *out = "font \"" + key + "\": " + err;
      return nullptr;
    }
    return Font::FromBytes(std::move(bytes), key + ".ttf", out);
  });
}

void FontLibrary::ClearCache() {
  Cache().Clear();
}

bool FieldCodec<FontPtr>::Read(const nlohmann::json& j, FontPtr& out, FieldContext& ctx) {
  return ReadResourceField(j, out, ctx, &FontLibrary::Load);
}

namespace {
// A half-open range of quads in the output, with the line's width before alignment.
struct LineSpan {
  std::size_t firstQuad, endQuad;
  float width;
};
}  // namespace

// Walks the text with a pen, remembering the last space as a possible break. On overflow it ends
// the line and rewinds i, so the moved characters are laid out again from pen 0 with fresh
// kerning.
void LayoutText(Font& font, std::string_view text, const TextLayoutSettings& s, TextLayout& out) {
  out.quads.clear();
  out.lineCount = 0;
  out.size = Vec2(0.0f);
  const float size = s.size;
  const float lineHeight = font.LineHeight() * s.lineSpacing * size;
  out.firstBaseline = -font.Ascent() * size;
  const float maxWidth = s.maxWidth > 0.0f ? s.maxWidth : 0.0f;
  // Place never changes the atlas width, so u can be normalised right away while v has to wait.
  const float atlasW = static_cast<float>(font.Atlas()->Width());

  // Lines are built left-aligned at their own y first, then shifted for alignment.
  static thread_local std::vector<LineSpan> lines;
  lines.clear();
  float penX = 0, baseline = out.firstBaseline;
  std::size_t lineStart = 0;
  // Where the current line may be broken: after the last space.
  std::size_t breakQuad = 0;
  std::size_t breakText = std::string_view::npos;
  float breakWidth = 0;
  const Glyph* prev = nullptr;
  std::size_t i = 0;

  auto finishLine = [&](std::size_t endQuad, float width) {
    lines.push_back(LineSpan{lineStart, endQuad, width});
    lineStart = endQuad;
    baseline -= lineHeight;
    penX = 0;
    prev = nullptr;
    breakText = std::string_view::npos;
  };

  while (i < text.size()) {
    const std::size_t at = i;
    const std::uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n') {
      finishLine(out.quads.size(), penX);
      continue;
    }
    // Skipped so that "\r\n" makes one line break.
    if (cp == '\r') continue;
    const Glyph& g = font.GetGlyph(cp);
    if (prev) penX += font.Kerning(*prev, g) * size;
    const float advance = g.advance * size + s.letterSpacing * size;
    // Tests the glyph's visible right edge, not its advance. Requiring penX > 0 lets a glyph wider
    // than maxWidth stand alone on a line; without it the same character would be retried forever.
    if (maxWidth > 0.0f && !IsSpace(cp) && penX + g.quadMax.x * size > maxWidth && penX > 0.0f) {
      if (breakText != std::string_view::npos) {
        // Move the word after the last space to a new line.
        const std::size_t endQuad = breakQuad;
        const float width = breakWidth;
        // Copied first because finishLine resets breakText.
        const std::size_t resume = breakText;
        // Drops the quads of the word being moved; they are made again on the next line.
        out.quads.resize(endQuad);
        finishLine(endQuad, width);
        i = resume;
        continue;
      }
      // One word longer than the line: break it here.
      finishLine(out.quads.size(), penX);
      i = at;
      continue;
    }
    if (IsSpace(cp)) {
      breakQuad = out.quads.size();
      // Taken before the space's advance, so the space at the break doesn't count towards the
      // width used for alignment.
      breakWidth = penX;
      penX += advance;
      breakText = i;
      prev = &g;
      continue;
    }
    if (g.atlasW > 0) {
      GlyphQuad q;
      q.min = Vec2(penX, baseline) + g.quadMin * size;
      q.max = Vec2(penX, baseline) + g.quadMax * size;
      q.uvMin = Vec2(static_cast<float>(g.atlasX) / atlasW, static_cast<float>(g.atlasY));
      q.uvMax =
          Vec2(static_cast<float>(g.atlasX + g.atlasW) / atlasW, static_cast<float>(g.atlasY + g.atlasH));
      out.quads.push_back(q);
    }
    penX += advance;
    prev = &g;
  }
  // Closes the last line even if it is empty: empty text has one line, and "a\n" has two.
  finishLine(out.quads.size(), penX);
  // Glyphs added during layout may have grown the atlas (only ever in height): v is normalised
  // only now. Layouts kept from before a growth must be redone (see Font::Atlas()->Height()).
  const float atlasH = static_cast<float>(font.Atlas()->Height());
  for (GlyphQuad& q : out.quads) {
    q.uvMin.y /= atlasH;
    q.uvMax.y /= atlasH;
  }
  float boxWidth = maxWidth;
  if (boxWidth <= 0.0f)
    for (const LineSpan& l : lines) boxWidth = std::max(boxWidth, l.width);
  for (const LineSpan& l : lines) {
    float shift = 0;
    if (s.alignment == TextAlignment::Center)
      shift = (boxWidth - l.width) * 0.5f;
    else if (s.alignment == TextAlignment::Right)
      shift = boxWidth - l.width;
    if (shift != 0.0f)
      for (std::size_t q = l.firstQuad; q < l.endQuad; ++q) {
        out.quads[q].min.x += shift;
        out.quads[q].max.x += shift;
      }
  }
  out.lineCount = static_cast<int>(lines.size());
  out.size = Vec2(boxWidth, lineHeight * static_cast<float>(lines.size()));
}

Vec2 MeasureText(Font& font, std::string_view text, const TextLayoutSettings& settings) {
  // Runs the full layout, so measuring also renders new glyphs into the atlas. The scratch layout
  // keeps its storage between calls on the same thread.
  static thread_local TextLayout scratch;
  LayoutText(font, text, settings, scratch);
  return scratch.size;
}

}  // namespace cf
