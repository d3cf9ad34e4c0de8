#pragma once
// Textures as plain CPU images. The renderer uploads a texture when it first draws with it and
// again whenever its version changes (MarkChanged after editing the pixels), so textures can be
// made, loaded and edited with no GL context.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Math.h"
#include "engine/templates/Fields.h"

namespace cf {

enum class TextureFormat { RGBA8 = 0, R8 = 1 };
enum class TextureFilter { Nearest = 0, Linear = 1 };
enum class TextureWrap { Clamp = 0, Repeat = 1 };

class Texture {
 public:
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8);

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  int Width() const { return _width; }
  int Height() const { return _height; }
  TextureFormat Format() const { return _format; }
  int BytesPerPixel() const { return _format == TextureFormat::RGBA8 ? 4 : 1; }

  // Rows bottom to top (the first row is v = 0), tightly packed.
  std::vector<std::uint8_t>& Pixels() { return _pixels; }
  const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  // Changes the size (contents are cleared to zero).
  void Resize(int width, int height);
  void Fill(Color c);

  TextureFilter filter = TextureFilter::Linear;
  TextureWrap wrap = TextureWrap::Clamp;
  bool mipmaps = false;

  // Call after editing pixels or settings so the renderer uploads again.
  void MarkChanged() { ++_version; }
  std::uint64_t Id() const { return _id; }
  std::uint32_t Version() const { return _version; }

  // A 1 x 1 opaque white texture shared by everything that has no texture.
  static const std::shared_ptr<Texture>& White();

 private:
  std::string _name;
  int _width, _height;
  TextureFormat _format;
  std::vector<std::uint8_t> _pixels;
  std::uint64_t _id;
  std::uint32_t _version = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

// Textures by resource path ("Textures/Dots" reads data/Textures/Dots.png), loaded once and shared.
class TextureLibrary {
 public:
  // Null with `error` set (naming the file) when the file is missing or not an image.
  static TexturePtr Load(const std::string& path, std::string* error = nullptr);
  static void ClearCache();
};

// Decodes PNG (or JPEG, BMP, TGA) bytes into an RGBA texture; null with `error` on failure.
TexturePtr DecodeImage(const std::vector<unsigned char>& bytes, const std::string& nameForErrors,
                       std::string* error);
// Writes RGBA pixels (rows bottom to top) as a PNG file; false with `error` on failure.
bool WritePng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error);

// Template fields that name a texture by resource path; null clears the field.
template <>
struct FieldCodec<TexturePtr> {
  static bool Read(const nlohmann::json& j, TexturePtr& out, FieldContext& ctx);
  static std::string Type() { return "path to a texture"; }
};

}  // namespace cf
