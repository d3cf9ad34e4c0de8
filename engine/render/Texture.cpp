/*
 * Keeps images in CPU memory, converts them to and from image files, and serves textures by
 * resource path through one shared cache. A load goes from the path through Resources to
 * DecodeImage, and the cache's loader then applies the tiling settings. Pixel rows run bottom to
 * top in memory, so both the decoder and the PNG writer flip. SetPixel leaves the version alone,
 * so code that edits single pixels has to call MarkChanged afterwards, while Fill and Resize do it
 * themselves.
 */
#include "engine/render/Texture.h"

#include <atomic>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/ResourceCache.h"

namespace cf {
namespace {
// The counter is atomic, so textures made on different threads still get different ids; the first
// id is 1.
std::uint64_t NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}
std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(math::Clamp01(v) * 255.0f + 0.5f);
}

ResourceCache<Texture>& Cache() {
  static ResourceCache<Texture> c(".png");
  return c;
}
}  // namespace

// Sizes below 1 become 1, so the buffer holds at least one pixel.
Texture::Texture(int width, int height, TextureFormat format)
    : _width(width < 1 ? 1 : width), _height(height < 1 ? 1 : height), _format(format), _id(NextId()) {
  _pixels.assign(static_cast<std::size_t>(_width) * _height * BytesPerPixel(), 0);
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  // Byte offset of the pixel: in an RGBA8 texture 4 wide, (1, 2) gives (2 * 4 + 1) * 4 = 36.
  std::size_t i = (static_cast<std::size_t>(y) * _width + x) * BytesPerPixel();
  if (_format == TextureFormat::R8) {
    _pixels[i] = ToByte(c.r);
    return;
  }
  _pixels[i] = ToByte(c.r);
  _pixels[i + 1] = ToByte(c.g);
  _pixels[i + 2] = ToByte(c.b);
  _pixels[i + 3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return Color::Clear();
  std::size_t i = (static_cast<std::size_t>(y) * _width + x) * BytesPerPixel();
  // R8 stores red alone, so the other channels read back as 0 with full alpha, whatever colour was
  // set.
  if (_format == TextureFormat::R8) return {_pixels[i] / 255.0f, 0, 0, 1};
  return Color::FromBytes(_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]);
}

void Texture::Resize(int width, int height) {
  _width = width < 1 ? 1 : width;
  _height = height < 1 ? 1 : height;
  // Uses assign because resize would keep old bytes, whose rows no longer line up once the width
  // changes.
  _pixels.assign(static_cast<std::size_t>(_width) * _height * BytesPerPixel(), 0);
  MarkChanged();
}

void Texture::Fill(Color c) {
  for (int y = 0; y < _height; ++y)
    for (int x = 0; x < _width; ++x) SetPixel(x, y, c);
  MarkChanged();
}

const std::shared_ptr<Texture>& Texture::White() {
  static const std::shared_ptr<Texture> white = [] {
    auto t = std::make_shared<Texture>(1, 1);
    t->Fill(Color::White());
    t->SetName("White");
    t->filter = TextureFilter::Nearest;
    return t;
  }();
  return white;
}

TexturePtr DecodeImage(const std::vector<unsigned char>& bytes, const std::string& nameForErrors,
                       std::string* error) {
  int w = 0, h = 0, n = 0;
  // The decoder takes the length as an int, so a larger buffer has to be turned away before the
  // cast.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    if (error) *error = nameForErrors + ": empty or oversized image file";
    return nullptr;
  }
  // Our rows run bottom to top, as the GPU samples them.
  stbi_set_flip_vertically_on_load_thread(1);
  // The final 4 asks for four channels whatever the file has, which is what makes the copy of w *
  // h * 4 bytes below match the RGBA8 texture.
  unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  stbi_set_flip_vertically_on_load_thread(0);
  if (!data) {
    if (error) *error = nameForErrors + ": not a readable image (" + stbi_failure_reason() + ")";
    return nullptr;
  }
  auto t = std::make_shared<Texture>(w, h);
  std::memcpy(t->Pixels().data(), data, static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  t->SetName(nameForErrors);
  return t;
}

bool WritePng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
    if (error) *error = file + ": no image to write";
    return false;
  }
  stbi_flip_vertically_on_write(1);
  // The last argument is the row stride in bytes, four per pixel with no padding.
  int ok = stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4);
  stbi_flip_vertically_on_write(0);
  if (!ok) {
    if (error) *error = file + ": cannot write the PNG file";
    return false;
  }
  return true;
}

TexturePtr TextureLibrary::Load(const std::string& path, std::string* error) {
  return Cache().Get(path, error, [](const std::string& key, std::string* out) -> TexturePtr {
    std::vector<unsigned char> bytes;
    std::string err;
    if (!Resources::ReadBytes(key, ".png", bytes, err)) {
      if (out) *out = err;
      return nullptr;
    }
    TexturePtr t = DecodeImage(bytes, key + ".png", out);
    if (!t) return nullptr;
    // Replaces the name with the .png ending, which DecodeImage needed for its error messages, by
    // the plain resource path.
    t->SetName(key);
    t->wrap = TextureWrap::Repeat;  // level textures tile
    t->mipmaps = true;
    return t;
  });
}

void TextureLibrary::ClearCache() {
  Cache().Clear();
}

bool FieldCodec<TexturePtr>::Read(const nlohmann::json& j, TexturePtr& out, FieldContext& ctx) {
  return ReadResourceField(j, out, ctx, &TextureLibrary::Load, "texture");
}

}  // namespace cf
