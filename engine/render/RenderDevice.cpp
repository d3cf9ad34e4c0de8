/*
 * Draws planned views and a 2D overlay with OpenGL into an offscreen target, which can then be
 * shown in the window or read back. A frame runs BeginFrame, Execute for a view, ExecuteOverlay
 * for the 2D list, then EndFrame, which resolves multisampling; Present and ReadPixels use that
 * resolved image. Meshes, textures and shader programs are uploaded or compiled when a draw first
 * needs them and cached in Impl, the first two by id and version. Impl also remembers the GL state
 * and uniforms it set last, so a change made behind its back must be matched in that cache.
 */
#include "engine/render/RenderDevice.h"

#include <chrono>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/FramePlan.h"
#include "engine/render/GL.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace cf {
namespace {
// A mat4 attribute takes four locations, one per column, so the model matrix fills 4 to 7, just
// after the vertex attributes at 0 to 3, and the per-instance properties start at 8.
constexpr GLuint kModelLocation = 4;
constexpr GLuint kPropLocation = 8;
constexpr int kPropSlots = Shader::kMaxInstancedProperties;
// Uploads not drawn for this many frames are released (checked every kSweepEvery frames).
constexpr std::int64_t kEvictAfter = 600;
constexpr std::int64_t kSweepEvery = 120;

const int kMainTexId = Shader::PropertyToID("_MainTex");

// Adds the time of a GL call to a counter.
class DriverTimer {
 public:
  // Measures the time from construction to the end of the scope, so the braces around a GL call
  // decide what is counted. This is CPU time spent in the call, not the time the GPU takes to run
  // the work.
  explicit DriverTimer(double& ms) : _ms(ms), _start(std::chrono::steady_clock::now()) {}
  ~DriverTimer() {
    _ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _start).count();
  }

 private:
  double& _ms;
  std::chrono::steady_clock::time_point _start;
};

// GL copy of one mesh. All submeshes share one index buffer, and each pair in subMeshes marks its
// range there.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::uint32_t version = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> subMeshes;  // first index, count
  std::int64_t lastUsed = 0;
};

// GL copy of one texture. The size and format are those of the storage last allocated, which tells
// Upload whether new pixels can be written into it or it must be allocated again.
struct GpuTexture {
  GLuint id = 0;
  std::uint32_t version = 0;
  int width = 0, height = 0;
  TextureFormat format = TextureFormat::RGBA8;
  std::int64_t lastUsed = 0;
};

struct Uniform {
  int propId;
  GLint location;
  GLenum type;
  int unit;  // texture unit for samplers, -1 otherwise
};

// Compiled form of one shader, stored at the shader's index. A location of -1 means that the
// linked program does not use that uniform.
struct GpuProgram {
  GLuint id = 0;
  bool tried = false;
  GLint viewProj = -1, cameraPos = -1, cameraForward = -1, ortho = -1, lightDir = -1, time = -1,
        boundsMin = -1, boundsMax = -1;
  std::vector<Uniform> uniforms;
  // Value of Impl::stamp when the camera, light and time uniforms were last set; a different stamp
  // means they are out of date.
  std::uint64_t viewStamp = 0;
  // What the material uniforms were last set from.
  const Material* lastMaterial = nullptr;
  const PropertySet* lastOverrides = nullptr;
  const Texture* lastMainTexture = nullptr;
  // The three pointers above are compared by address only. The stamp limits a match to one view or
  // overlay pass, so values edited in a material between passes are still picked up.
  std::uint64_t lastStamp = 0;
};

// Records the RenderVertex layout in the bound vertex array, reading from the bound
// GL_ARRAY_BUFFER; both must be bound before the call. Locations 0 to 3 are position, normal, uv
// and colour.
void SetupVertexLayout() {
  const GLsizei stride = sizeof(RenderVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(RenderVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(RenderVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(RenderVertex, uv)));
  glEnableVertexAttribArray(3);
  // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(RenderVertex, color)));
}

// Compiles one stage and returns its shader object, which the caller must delete. On failure it
// deletes the object itself, puts the reason in `log` and returns 0.
GLuint CompileStage(GLenum type, const std::string& src, const std::string& name, std::string& log) {
  GLuint s = glCreateShader(type);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[4096];
    GLsizei n = 0;
    glGetShaderInfoLog(s, sizeof(buf), &n, buf);
    log = "shader \"" + name + "\" (" + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
          ") does not compile: " + std::string(buf, static_cast<std::size_t>(n));
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

// All GL objects and cached state of the device. Its methods work on the current GL context, and
// the destructor needs that context to be current too.
struct RenderDevice::Impl {
  bool es = false;
  int samples = 0;
  std::unordered_map<std::uint64_t, GpuMesh> meshes;
  std::unordered_map<std::uint64_t, GpuTexture> textures;
  std::vector<GpuProgram> programs;
  GLuint instanceVbo = 0;
  GLuint dynamicVao = 0, dynamicVbo = 0, dynamicIbo = 0;
  // The scratch vectors are kept between calls to reuse their memory. Their contents last only
  // until the next user: Upload of a mesh overwrites the vertex and index scratch that Execute
  // fills for dynamic batches.
  std::vector<RenderVertex> vertexScratch;
  std::vector<std::uint32_t> indexScratch;
  std::vector<float> instanceScratch;
  std::vector<std::size_t> overlayOffsets;
  std::vector<std::pair<const DynamicBatch*, std::uint32_t>> dynamicOffsets;  // first index per batch
  // Render target.
  int width = 0, height = 0;
  // Without multisampling drawFbo is the same object as resolveFbo, and colorRb and resolveRb are
  // not both needed: colorRb stays 0.
  GLuint drawFbo = 0, resolveFbo = 0, colorRb = 0, depthRb = 0, resolveRb = 0;
  std::int64_t frame = 0;
  std::uint64_t stamp = 0;  // bumps per Execute: frame uniforms are set once per program per view
  Vec3 lightDir{-0.45f, 0.65f, -0.6f};
  float time = 0;
  const CameraView* view = nullptr;
  // Held here because `view` points at it while the overlay is drawn.
  CameraView overlayView;
  // GL state cache.
  int blend = -1, cull = -1, zWrite = -1, zTest = -1;
  GLuint boundProgram = 0;

  ~Impl() {
    for (auto& [id, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.id);
    for (GpuProgram& p : programs)
      if (p.id) glDeleteProgram(p.id);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &dynamicVao);
    glDeleteBuffers(1, &dynamicVbo);
    glDeleteBuffers(1, &dynamicIbo);
    DeleteTarget();
  }

  // Checks for the shared framebuffer so that it is deleted once. GL ignores a 0 name, so this
  // also works before a target exists, and zeroing the names makes a second call harmless.
  void DeleteTarget() {
    if (drawFbo && drawFbo != resolveFbo) glDeleteFramebuffers(1, &drawFbo);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    GLuint rbs[3] = {colorRb, depthRb, resolveRb};
    glDeleteRenderbuffers(3, rbs);
    drawFbo = resolveFbo = colorRb = depthRb = resolveRb = 0;
  }

  // Makes the target match the given size and does nothing if it already does. With samples,
  // drawing goes to multisampled colour and depth buffers, and resolveFbo holds only the
  // single-sampled colour that EndFrame copies into; without, one framebuffer serves both.
  void EnsureTarget(int w, int h) {
    if (w == width && h == height && resolveFbo) return;
    DeleteTarget();
    width = w;
    height = h;
    glGenFramebuffers(1, &resolveFbo);
    glGenRenderbuffers(1, &resolveRb);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb);
    glGenRenderbuffers(1, &depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    if (samples > 0) {
      glGenFramebuffers(1, &drawFbo);
      glGenRenderbuffers(1, &colorRb);
      glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    } else {
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
      drawFbo = resolveFbo;
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("Renderer: the offscreen frame target is incomplete (" + std::to_string(w) + " x " +
                 std::to_string(h) + ")");
  }

  // Returns the program for a shader, building it on first use, or null if it could not be built.
  // The message goes to `error` if given, else to the log. The resize can move the vector's
  // elements, so a pointer from an earlier call must not be kept across this one.
  GpuProgram* Program(const ShaderInfo& shader, std::string* error = nullptr) {
    if (programs.size() < Shader::All().size()) programs.resize(Shader::All().size());
    GpuProgram& p = programs[static_cast<std::size_t>(shader.index)];
    if (p.tried) return p.id ? &p : nullptr;
    // Set before compiling, so a shader that fails is neither rebuilt nor reported again on each
    // draw; later calls return null without touching `error`.
    p.tried = true;
    std::string log;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, Shader::VertexSource(shader, es), shader.name, log);
    GLuint fs =
        vs ? CompileStage(GL_FRAGMENT_SHADER, Shader::FragmentSource(shader, es), shader.name, log) : 0;
    if (!vs || !fs) {
      if (vs) glDeleteShader(vs);
      if (error)
        *error = log;
      else
        Log::Error("Renderer: " + log);
      return nullptr;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buf[4096];
      GLsizei n = 0;
      glGetProgramInfoLog(prog, sizeof(buf), &n, buf);
      log = "shader \"" + shader.name + "\" does not link: " + std::string(buf, static_cast<std::size_t>(n));
      if (error)
        *error = log;
      else
        Log::Error("Renderer: " + log);
      glDeleteProgram(prog);
      return nullptr;
    }
    p.id = prog;
    p.viewProj = glGetUniformLocation(prog, "cf_ViewProj");
    p.cameraPos = glGetUniformLocation(prog, "cf_CameraPos");
    p.cameraForward = glGetUniformLocation(prog, "cf_CameraForward");
    p.ortho = glGetUniformLocation(prog, "cf_Ortho");
    p.lightDir = glGetUniformLocation(prog, "cf_LightDir");
    p.time = glGetUniformLocation(prog, "cf_Time");
    p.boundsMin = glGetUniformLocation(prog, "cf_BoundsMin");
    p.boundsMax = glGetUniformLocation(prog, "cf_BoundsMax");
    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i below writes to the program in use, so it is bound first, and the cache is told.
    glUseProgram(prog);
    boundProgram = prog;
    // Each sampler gets its own texture unit for the life of the program, in the order GL lists
    // them: with two samplers, units 0 and 1. Later only the textures bound to those units change.
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
      char name[128];
      GLsizei len = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof(name), &len, &size, &type, name);
      std::string n(name, static_cast<std::size_t>(len));
      // The engine's own uniforms are set by BindProgram and Execute, so they stay out of the list
      // that materials fill.
      if (n.rfind("cf_", 0) == 0) continue;
      Uniform u{Shader::PropertyToID(n), glGetUniformLocation(prog, name), type, -1};
      if (type == GL_SAMPLER_2D) {
        u.unit = unit++;
        glUniform1i(u.location, u.unit);
      }
      p.uniforms.push_back(u);
    }
    return &p;
  }

  // Returns the GL copy of a mesh, refilling it when the mesh's version has changed, and marks it
  // as used this frame. The pointer stays valid while other meshes are added, since unordered_map
  // does not move its elements; Sweep may erase it.
  GpuMesh* Upload(const Mesh& mesh) {
    GpuMesh& g = meshes[mesh.Id()];
    g.lastUsed = frame;
    if (g.vao && g.version == mesh.Version()) return &g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      SetupVertexLayout();
      // The index buffer binding is part of the vertex array's state, so drawing later needs only
      // the vertex array bound.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    } else {
      glBindVertexArray(g.vao);
    }
    const auto& v = mesh.Vertices();
    const auto& n = mesh.Normals();
    const auto& uv = mesh.UV();
    const auto& c = mesh.Colors();
    vertexScratch.resize(v.size());
    const std::uint32_t white = 0xFFFFFFFFu;
    // Normals, uvs and colours may be shorter than the positions. Vertices without them get a
    // normal of (0, 0, -1), a uv of zero and white.
    for (std::size_t i = 0; i < v.size(); ++i)
      vertexScratch[i] =
          RenderVertex{v[i], i < n.size() ? n[i] : Vec3(0, 0, -1), i < uv.size() ? uv[i] : Vec2(0.0f),
                       i < c.size() ? PackColor(c[i]) : white};
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexScratch.size() * sizeof(RenderVertex)),
                 vertexScratch.data(), GL_STATIC_DRAW);
    indexScratch.clear();
    g.subMeshes.clear();
    // Lays the submeshes end to end. With 6 and then 3 indices the ranges are (0, 6) and (6, 3).
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
      const auto& t = mesh.Triangles(s);
      g.subMeshes.emplace_back(static_cast<std::uint32_t>(indexScratch.size()),
                               static_cast<std::uint32_t>(t.size()));
      indexScratch.insert(indexScratch.end(), t.begin(), t.end());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indexScratch.size() * sizeof(std::uint32_t)), indexScratch.data(),
                 GL_STATIC_DRAW);
    g.version = mesh.Version();
    return &g;
  }

  // Returns the GL name of a texture, sending pixels and sampling settings only when its version
  // has changed. An upload leaves it bound to the active unit, so the caller must select the unit
  // first.
  GLuint Upload(const Texture& t) {
    GpuTexture& g = textures[t.Id()];
    g.lastUsed = frame;
    if (g.id && g.version == t.Version()) return g.id;
    const bool fresh = !g.id;
    if (fresh) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    // Rows are tightly packed. With GL's default alignment of 4, an R8 image 5 pixels wide would
    // be read as if each row took 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool r8 = t.Format() == TextureFormat::R8;
    const GLenum fmt = r8 ? GL_RED : GL_RGBA;
    // Same size and format: overwrite the existing storage instead of allocating it again.
    if (!fresh && g.width == t.Width() && g.height == t.Height() && g.format == t.Format())
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.Width(), t.Height(), fmt, GL_UNSIGNED_BYTE,
                      t.Pixels().data());
    else
      glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, t.Width(), t.Height(), 0, fmt, GL_UNSIGNED_BYTE,
                   t.Pixels().data());
    const GLint wrap = t.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const bool linear = t.filter == TextureFilter::Linear;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    if (t.mipmaps) {
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    } else {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    }
    g.version = t.Version();
    g.width = t.Width();
    g.height = t.Height();
    g.format = t.Format();
    return g.id;
  }

  // Sends GL only the parts of the state that differ from the cache. A cached -1 matches no
  // setting, so after ResetStateCache the first call sets everything.
  void ApplyState(const RenderState& s) {
    const int b = static_cast<int>(s.blend);
    if (b != blend) {
      blend = b;
      if (s.blend == BlendMode::Opaque) {
        glDisable(GL_BLEND);
      } else {
        glEnable(GL_BLEND);
        // Alpha is blended with a source factor of one so that the target keeps its coverage: 0.5
        // over an opaque 1 gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 =
        // 0.75. Additive leaves the target's alpha as it is. The last case expects colours already
        // multiplied by their alpha.
        if (s.blend == BlendMode::Alpha)
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else if (s.blend == BlendMode::Additive)
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
          glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      }
    }
    const int c = static_cast<int>(s.cull);
    if (c != cull) {
      cull = c;
      if (s.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
      }
    }
    if ((s.zWrite ? 1 : 0) != zWrite) {
      zWrite = s.zWrite ? 1 : 0;
      glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    }
    if ((s.zTest ? 1 : 0) != zTest) {
      zTest = s.zTest ? 1 : 0;
      if (s.zTest)
        glEnable(GL_DEPTH_TEST);
      else
        glDisable(GL_DEPTH_TEST);
    }
  }

  // Makes the program current and, once per stamp, gives it the camera, light and time. Uniform
  // values belong to the program, so further draws in the same view need not send them again.
  void BindProgram(GpuProgram& p) {
    if (boundProgram != p.id) {
      glUseProgram(p.id);
      boundProgram = p.id;
      // Texture units are shared by every program: another program may have rebound them since
      // this one last set its material, so its cached material state no longer holds.
      p.lastStamp = 0;
    }
    if (p.viewStamp != stamp) {
      p.viewStamp = stamp;
      glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &view->viewProjection[0][0]);
      if (p.cameraPos >= 0) glUniform3fv(p.cameraPos, 1, &view->position[0]);
      if (p.cameraForward >= 0) glUniform3fv(p.cameraForward, 1, &view->forward[0]);
      if (p.ortho >= 0) glUniform1f(p.ortho, view->orthographic ? 1.0f : 0.0f);
      if (p.lightDir >= 0) glUniform3fv(p.lightDir, 1, &lightDir[0]);
      if (p.time >= 0) glUniform1f(p.time, time);
    }
  }

  // Fills the program's listed uniforms and binds its textures; the program must be current. It
  // returns early when the last call for this program had the same stamp, material, overrides and
  // main texture.
  void SetMaterialUniforms(GpuProgram& p, const ShaderInfo& shader, const Material& mat,
                           const PropertySet* overrides, const Texture* mainTexture) {
    if (p.lastStamp == stamp && p.lastMaterial == &mat && p.lastOverrides == overrides &&
        p.lastMainTexture == mainTexture)
      return;
    p.lastStamp = stamp;
    p.lastMaterial = &mat;
    p.lastOverrides = overrides;
    p.lastMainTexture = mainTexture;
    const PropertySet& props = mat.Properties();
    for (const Uniform& u : p.uniforms) {
      if (u.unit >= 0) {
        // The first texture found wins: the command's own for _MainTex, then the overrides, then
        // the material, and plain white at the end so the sampler has something to read.
        const Texture* t = nullptr;
        if (u.propId == kMainTexId && mainTexture) t = mainTexture;
        if (!t && overrides) t = overrides->GetTexture(u.propId).get();
        if (!t) t = props.GetTexture(u.propId).get();
        if (!t) t = Texture::White().get();
        // The unit is selected before Upload, which binds to the active unit when it has to send
        // pixels.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
        glBindTexture(GL_TEXTURE_2D, Upload(*t));
        continue;
      }
      // Numbers follow the same order: overrides, material, then the shader's default. An entry
      // that holds a texture is passed over for the default, and a property found nowhere is zero.
      const PropertySet::Entry* e = overrides ? overrides->Find(u.propId) : nullptr;
      if (!e) e = props.Find(u.propId);
      Vec4 v(0.0f);
      if (e && e->type != PropertyType::Texture) {
        v = e->value;
      } else {
        for (const auto& [id, value] : shader.defaults)
          if (id == u.propId) v = value;
      }
      switch (u.type) {
        case GL_FLOAT:
          glUniform1f(u.location, v.x);
          break;
        case GL_FLOAT_VEC2:
          glUniform2f(u.location, v.x, v.y);
          break;
        case GL_FLOAT_VEC3:
          glUniform3f(u.location, v.x, v.y, v.z);
          break;
        case GL_FLOAT_VEC4:
          glUniform4f(u.location, v.x, v.y, v.z, v.w);
          break;
        case GL_INT:
        case GL_BOOL:
          // The cast drops the fraction, so 1.9 is sent as 1.
          glUniform1i(u.location, static_cast<GLint>(v.x));
          break;
        default:
          break;
      }
    }
  }

  // Points the per-instance attributes at `offsetBytes` in the instance buffer.
  void BindInstances(std::size_t offsetBytes, int stride, int props) {
    // glVertexAttribPointer records the buffer bound at the time of the call, and a mesh upload
    // may have left another one bound. The attributes go into the vertex array bound now, so the
    // caller binds that first.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const GLsizei strideBytes = stride * static_cast<GLsizei>(sizeof(float));
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(kModelLocation + c);
      glVertexAttribPointer(kModelLocation + c, 4, GL_FLOAT, GL_FALSE, strideBytes,
                            reinterpret_cast<void*>(offsetBytes + c * 16));
      glVertexAttribDivisor(kModelLocation + c, 1);
    }
    // Properties follow the 64 bytes of the matrix, 16 bytes each. With two of them the stride is
    // 24 floats, or 96 bytes, and the second starts at byte 80.
    for (int k = 0; k < kPropSlots; ++k) {
      const GLuint loc = kPropLocation + static_cast<GLuint>(k);
      if (k < props) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, strideBytes,
                              reinterpret_cast<void*>(offsetBytes + 64 + static_cast<std::size_t>(k) * 16));
        glVertexAttribDivisor(loc, 1);
      } else {
        // The vertex array remembers attributes from an earlier draw that had more properties.
        // Switching them off makes the shader read the constant zero set on the next line instead
        // of stale data.
        glDisableVertexAttribArray(loc);
        glVertexAttrib4f(loc, 0, 0, 0, 0);
      }
    }
  }

  // Creates the shared buffers once; a nonzero instanceVbo marks them as made. The dynamic vertex
  // array keeps its layout and index buffer from here on.
  void EnsureBuffers() {
    if (instanceVbo) return;
    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &dynamicVao);
    glGenBuffers(1, &dynamicVbo);
    glGenBuffers(1, &dynamicIbo);
    glBindVertexArray(dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
    SetupVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo);
  }

  // Forgets the cached state, since other code may have changed GL between frames. Program 0 is
  // really unbound so that boundProgram tells the truth.
  void ResetStateCache() {
    blend = cull = zWrite = zTest = -1;
    boundProgram = 0;
    glUseProgram(0);
  }

  // Frees meshes and textures that have gone unused. One last used in frame 100 is kept at the
  // check in frame 600 (500 frames old) and freed at the one in frame 720 (620). If it is needed
  // again, Upload makes a new copy.
  void Sweep() {
    if (frame % kSweepEvery != 0) return;
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (frame - it->second.lastUsed > kEvictAfter) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (frame - it->second.lastUsed > kEvictAfter) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }
};

// Needs a current GL context, as it asks for the sample limit. A negative count becomes 0 and one
// above the limit is lowered to it: 8 with a limit of 4 gives 4.
RenderDevice::RenderDevice(bool es, int samples) : _impl(std::make_unique<Impl>()), _es(es) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  _samples = samples < 0 ? 0 : std::min(samples, static_cast<int>(maxSamples));
  _impl->es = es;
  _impl->samples = _samples;
}

// Defined here, where Impl is a complete type, because the unique_ptr must be able to delete it.
RenderDevice::~RenderDevice() = default;

std::string RenderDevice::Description() const {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_VERSION) + " | " + str(GL_RENDERER) + " | GLSL " + str(GL_SHADING_LANGUAGE_VERSION);
}

// Starts a frame: prepares the target, forgets cached state and clears everything to opaque black.
// A size below 1 is raised to 1, so an empty window still has a valid target.
void RenderDevice::BeginFrame(int width, int height) {
  Impl& d = *_impl;
  ++d.frame;
  d.EnsureBuffers();
  d.EnsureTarget(width < 1 ? 1 : width, height < 1 ? 1 : height);
  d.ResetStateCache();
  glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo);
  glViewport(0, 0, d.width, d.height);
  // The scissor test and the depth mask both limit glClear, so they are reset before it.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Faces that run clockwise on screen are the front (see Mesh.h).
  glFrontFace(GL_CW);
  // Equal depths pass, so a later draw at the same depth covers the earlier one.
  glDepthFunc(GL_LEQUAL);
}

// Only stores the values. They reach the programs in the next Execute or ExecuteOverlay, whose new
// stamp makes BindProgram send them.
void RenderDevice::SetFrameUniforms(const Vec3& lightDirection, float time) {
  _impl->lightDir = math::SafeNormalize(lightDirection);
  _impl->time = time;
}

// Draws one view into its rectangle of the target. It uploads the shared instance and dynamic data
// first, then goes through the commands in plan order. The plan must stay alive during the call,
// since the view is used through a pointer.
void RenderDevice::Execute(const FramePlan& plan) {
  Impl& d = *_impl;
  ++d.stamp;
  d.view = &plan.view;
  const ScreenRect& r = plan.view.pixelRect;
  const GLint x = static_cast<GLint>(std::lround(r.x)), y = static_cast<GLint>(std::lround(r.y));
  const GLsizei w = static_cast<GLsizei>(std::lround(r.width)),
                h = static_cast<GLsizei>(std::lround(r.height));
  if (w <= 0 || h <= 0) return;
  glViewport(x, y, w, h);
  if (plan.view.clearFlags != Camera::ClearFlags::Nothing) {
    // glClear ignores the viewport, so the scissor keeps the clear inside this view's rectangle
    // and leaves other views alone.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    // Keeps the cache in step with the direct glDepthMask call; otherwise a following draw without
    // depth writes could be taken as already set.
    d.zWrite = 1;
    GLbitfield bits = GL_DEPTH_BUFFER_BIT;
    if (plan.view.clearFlags == Camera::ClearFlags::SolidColor) {
      const Color& c = plan.view.background;
      glClearColor(c.r, c.g, c.b, c.a);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
  }
  if (plan.commands.empty()) return;

  // One upload of every instance and of every dynamic batch for the whole view.
  glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
  {
    DriverTimer t(_driverMs);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(plan.instanceData.size() * sizeof(float)),
                 plan.instanceData.data(), GL_STREAM_DRAW);
  }
  d.vertexScratch.clear();
  d.indexScratch.clear();
  d.dynamicOffsets.clear();
  for (const DrawCommand& c : plan.commands) {
    if (!c.dynamic) continue;
    // Batches are joined into one vertex and one index buffer, so each index is moved past the
    // vertices before it. After a first batch of 4 vertices and 6 indices, index 0 of the second
    // becomes 4 and its range starts at index 6.
    const std::uint32_t base = static_cast<std::uint32_t>(d.vertexScratch.size());
    d.dynamicOffsets.emplace_back(c.dynamic, static_cast<std::uint32_t>(d.indexScratch.size()));
    d.vertexScratch.insert(d.vertexScratch.end(), c.dynamic->vertices.begin(), c.dynamic->vertices.end());
    for (std::uint32_t i : c.dynamic->indices) d.indexScratch.push_back(base + i);
  }
  if (!d.dynamicOffsets.empty()) {
    DriverTimer t(_driverMs);
    // The vertex array comes first because it decides which index buffer the
    // GL_ELEMENT_ARRAY_BUFFER upload below goes to.
    glBindVertexArray(d.dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.dynamicVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertexScratch.size() * sizeof(RenderVertex)),
                 d.vertexScratch.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(d.indexScratch.size() * sizeof(std::uint32_t)),
                 d.indexScratch.data(), GL_STREAM_DRAW);
  }

  // Counts the dynamic commands passed so far, to match them with dynamicOffsets, which was filled
  // in the same order.
  std::size_t dyn = 0;
  for (const DrawCommand& c : plan.commands) {
    GpuProgram* p = d.Program(*c.shader);
    std::uint32_t first = 0, count = 0;
    if (c.dynamic) {
      first = d.dynamicOffsets[dyn].second;
      count = static_cast<std::uint32_t>(c.dynamic->indices.size());
      // Advanced before any `continue`, so a command whose shader failed does not shift the ranges
      // of those after it.
      ++dyn;
    }
    if (!p) continue;
    d.BindProgram(*p);
    d.ApplyState(c.state);
    if (c.mesh) {
      // May overwrite the scratch vectors; by now the dynamic batches are already in their GL
      // buffers.
      GpuMesh* g = d.Upload(*c.mesh);
      if (static_cast<std::size_t>(c.subMesh) >= g->subMeshes.size()) continue;
      first = g->subMeshes[static_cast<std::size_t>(c.subMesh)].first;
      count = g->subMeshes[static_cast<std::size_t>(c.subMesh)].second;
      glBindVertexArray(g->vao);
      // Bounds differ from mesh to mesh, so they are sent for each draw and are not part of the
      // cached material uniforms.
      if (p->boundsMin >= 0) {
        const Bounds& b = c.mesh->GetBounds();
        const Vec3 lo = b.Min(), hi = b.Max();
        glUniform3fv(p->boundsMin, 1, &lo[0]);
        glUniform3fv(p->boundsMax, 1, &hi[0]);
      }
    } else {
      glBindVertexArray(d.dynamicVao);
    }
    if (count == 0) continue;
    d.SetMaterialUniforms(*p, *c.shader, *c.material, c.overrides, c.mainTexture);
    // instanceOffset counts floats and BindInstances takes bytes. Pointing the attributes at the
    // command's first instance lets the draw itself start from instance 0.
    d.BindInstances(c.instanceOffset * sizeof(float), c.instanceStride,
                    static_cast<int>(c.shader->instanced.size()));
    {
      DriverTimer t(_driverMs);
      glDrawElementsInstanced(
          GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<std::size_t>(first) * sizeof(std::uint32_t)), c.instanceCount);
    }
    ++_drawCalls;
    _instances += c.instanceCount;
  }
  // Unbound so that a later index buffer binding cannot change the last vertex array drawn.
  glBindVertexArray(0);
}

// Draws the 2D list over the whole target, in list order and without depth. It reuses the dynamic
// and instance buffers, replacing what Execute put there, and takes a new stamp so that programs
// get the overlay's view.
void RenderDevice::ExecuteOverlay(const DrawList2D& list) {
  Impl& d = *_impl;
  if (list.Empty()) return;
  ++d.stamp;
  d.overlayView = CameraView::Pixels(d.width, d.height);
  d.view = &d.overlayView;
  glViewport(0, 0, d.width, d.height);
  glBindVertexArray(d.dynamicVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.dynamicVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Vertices().size() * sizeof(RenderVertex)),
               list.Vertices().data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(list.Indices().size() * sizeof(std::uint32_t)), list.Indices().data(),
               GL_STREAM_DRAW);
  static const MaterialPtr& sprite = MaterialLibrary::Default("Sprite");
  // One identity instance per command, with the material's per-instance values.
  d.instanceScratch.clear();
  d.overlayOffsets.clear();
  for (const DrawList2D::Command& c : list.Commands()) {
    const Material& m = c.material ? *c.material : *sprite;
    // Offsets are in floats. A first command with one instanced property takes 16 + 4 = 20, so the
    // second starts at 20.
    d.overlayOffsets.push_back(d.instanceScratch.size());
    const Mat4 identity(1.0f);
    d.instanceScratch.insert(d.instanceScratch.end(), &identity[0][0], &identity[0][0] + 16);
    for (const InstancedProperty& p : m.Shader().instanced) {
      // The value comes from the material's own property, then from the fallback property if there
      // is one, then from the shader.
      const PropertySet::Entry* e = m.Properties().Find(p.id);
      if (!e && p.fallbackId >= 0) e = m.Properties().Find(p.fallbackId);
      const Vec4 v = e ? e->value : p.value;
      d.instanceScratch.insert(d.instanceScratch.end(), {v.x, v.y, v.z, v.w});
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instanceScratch.size() * sizeof(float)),
               d.instanceScratch.data(), GL_STREAM_DRAW);
  RenderState state;
  state.blend = BlendMode::Alpha;
  state.cull = CullMode::Off;
  state.zWrite = false;
  state.zTest = false;
  bool scissor = false;
  std::size_t k = 0;
  for (const DrawList2D::Command& c : list.Commands()) {
    // Taken before the skips below, so each command keeps its own instance data.
    const std::size_t instanceOffset = d.overlayOffsets[k++];
    if (c.indexCount == 0) continue;
    const Material& m = c.material ? *c.material : *sprite;
    GpuProgram* p = d.Program(m.Shader());
    if (!p) continue;
    d.BindProgram(*p);
    RenderState s = state;
    // Opaque, where a material uses it, is replaced by alpha blending here; other modes are kept.
    // Culling and depth settings of the material are not used in the overlay.
    s.blend = m.state.blend == BlendMode::Opaque ? BlendMode::Alpha : m.state.blend;
    d.ApplyState(s);
    if (c.clipped) {
      // The flag follows the scissor switch, so it is toggled only between clipped and unclipped
      // commands, and switched off after the loop if the last one left it on.
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      glScissor(static_cast<GLint>(std::floor(c.clip.x)), static_cast<GLint>(std::floor(c.clip.y)),
                static_cast<GLsizei>(std::ceil(c.clip.width)),
                static_cast<GLsizei>(std::ceil(c.clip.height)));
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    d.SetMaterialUniforms(*p, m.Shader(), m, nullptr, c.texture);
    glBindVertexArray(d.dynamicVao);
    d.BindInstances(instanceOffset * sizeof(float), 16 + 4 * static_cast<int>(m.Shader().instanced.size()),
                    static_cast<int>(m.Shader().instanced.size()));
    glDrawElementsInstanced(
        GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<std::size_t>(c.firstIndex) * sizeof(std::uint32_t)), 1);
    ++_drawCalls;
    ++_instances;
  }
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

// Resolves the multisampled colour into resolveFbo, which Present and ReadPixels read, so it must
// run before them. Then it returns to the window's framebuffer and frees unused uploads.
void RenderDevice::EndFrame() {
  Impl& d = *_impl;
  if (d.drawFbo != d.resolveFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.drawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
    glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  d.Sweep();
}

// Copies the resolved image to the window, stretched to the given size. Equal sizes copy pixel for
// pixel; otherwise linear filtering smooths the scaling.
void RenderDevice::Present(int width, int height) {
  Impl& d = *_impl;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    width == d.width && height == d.height ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Blocks until the GPU has completed all commands issued so far.
void RenderDevice::Finish() {
  glFinish();
}

// Reads the resolved image as 4 bytes per pixel, bottom row first as GL stores it. Returns false
// without touching the outputs if no target exists yet, which is the case before the first
// BeginFrame.
bool RenderDevice::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  Impl& d = *_impl;
  if (!d.resolveFbo) return false;
  width = d.width;
  height = d.height;
  // The cast comes first so that the product is computed in size_t, not int.
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}

// Builds every registered shader up front and stops at the first that fails.
bool RenderDevice::CompileAllShaders(std::string* error) {
  for (const ShaderInfo* s : Shader::All()) {
    std::string err;
    if (!_impl->Program(*s, &err)) {
      // Program leaves `err` empty when the shader had already failed in an earlier call, so a
      // general message takes its place.
      if (error) *error = err.empty() ? "shader \"" + s->name + "\" failed earlier" : err;
      return false;
    }
  }
  return true;
}

}  // namespace cf
