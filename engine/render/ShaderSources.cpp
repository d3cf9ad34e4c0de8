// The built-in shaders. Each body compiles after either "#version 330 core" or "#version 300 es"
// (with precision statements), so the desktop and a later WebGL 2 build share one set.
//
// Vertex interface shared by every shader (the renderer feeds all of it to every draw):
//   0 a_Position, 1 a_Normal, 2 a_UV, 3 a_Color (mesh or generated vertices)
//   4..7 i_Model0..3 (columns of the object-to-world matrix, one per instance)
//   8..13 i_Prop0..5 (the shader's instanced properties, in the order of ShaderInfo::instanced)
// Uniforms set by the renderer: cf_ViewProj, cf_CameraPos, cf_CameraForward, cf_Ortho,
// cf_LightDir (unit vector towards the light), cf_Time, cf_BoundsMin/cf_BoundsMax (object-space
// bounds of the mesh being drawn). Everything else is a material or property-block property.
#include <initializer_list>

#include "engine/render/Shader.h"

namespace cf {
namespace {

// The normal is divided by the squared axis scales because multiplying by the matrix puts one
// factor of scale back. With scale (2, 1, 1) and normal (1, 1, 0), s2 is (4, 1, 1), the quotient
// (0.25, 1, 0) and the result (0.5, 1, 0), which is the inverse scale. The result is not unit
// length, so fragment stages normalize it. The 1e-12 floor avoids dividing by zero on a collapsed
// axis.
const char* kVertexCommon = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in vec4 i_Model0;
layout(location = 5) in vec4 i_Model1;
layout(location = 6) in vec4 i_Model2;
layout(location = 7) in vec4 i_Model3;
layout(location = 8) in vec4 i_Prop0;
layout(location = 9) in vec4 i_Prop1;
layout(location = 10) in vec4 i_Prop2;
layout(location = 11) in vec4 i_Prop3;
layout(location = 12) in vec4 i_Prop4;
uniform mat4 cf_ViewProj;

mat4 cfModel() { return mat4(i_Model0, i_Model1, i_Model2, i_Model3); }
// Inverse-transpose of a rotation-and-scale matrix without computing an inverse: divide by the
// squared axis scales. Exact for the transforms a scene produces (no skew).
vec3 cfWorldNormal(mat4 m, vec3 n) {
  vec3 s2 = vec3(dot(m[0].xyz, m[0].xyz), dot(m[1].xyz, m[1].xyz), dot(m[2].xyz, m[2].xyz));
  return mat3(m) * (n / max(s2, vec3(1e-12)));
}
)";

// The surface a lit shader's fragment stage needs, passed on from the vertex stage.
const char* kLitVertexCommon = R"(
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
// Writes the surface varyings and returns the world position.
vec4 cfLitSurface() {
  mat4 m = cfModel();
  vec4 wp = m * vec4(a_Position, 1.0);
  v_WorldPos = wp.xyz;
  v_Normal = cfWorldNormal(m, a_Normal);
  v_UV = a_UV;
  v_Color = a_Color;
  return wp;
}
)";

// What every fragment stage reads and writes.
const char* kFragmentCommon = R"(
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _MainTex;
layout(location = 0) out vec4 o_Color;
)";

const char* kToonCommon = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
uniform vec3 cf_LightDir;
uniform vec3 cf_CameraPos;
uniform vec3 cf_CameraForward;
uniform float cf_Ortho;

// Two tones with a narrow soft edge, and a hard-edged highlight when glossiness is above zero.
// The alpha follows the tone too, so fading both colours fades the whole surface.
vec4 cfToon(vec3 n, vec3 worldPos, vec3 lightDir, vec4 light, vec4 shadow, vec3 specular, float gloss) {
  float lit = smoothstep(-0.02, 0.06, dot(n, lightDir));
  vec4 base = mix(shadow, light, lit);
  vec3 viewDir = cf_Ortho > 0.5 ? -cf_CameraForward : normalize(cf_CameraPos - worldPos);
  vec3 h = normalize(lightDir + viewDir);
  float highlight = pow(max(dot(n, h), 0.0), 8.0 + gloss * gloss * 256.0) * lit;
  highlight = smoothstep(0.45, 0.55, highlight) * step(0.001, gloss);
  return vec4(base.rgb + specular * highlight, base.a);
}
)";

// The i_Prop numbers follow the order of toon.instanced, so both must change together. v_Extra
// packs two properties into one varying: glossiness in x and a light direction in yzw, which the
// fragment stage unpacks in the same way.
const char* kToonVertex = R"(
out vec4 v_Light;
out vec4 v_Shadow;
out vec4 v_Spec;
out vec4 v_Extra;
void main() {
  vec4 wp = cfLitSurface();
  v_Light = i_Prop0;
  v_Shadow = i_Prop1;
  v_Spec = i_Prop2;
  v_Extra = vec4(i_Prop3.x, i_Prop4.xyz);
  gl_Position = cf_ViewProj * wp;
}
)";

// Interpolation shortens normals, hence the normalize, and back faces flip theirs to be lit from
// the side being seen. A per-instance light direction with a squared length of 1e-6 or less counts
// as unset and cf_LightDir is used, which also avoids normalizing a zero vector. The texture tints
// both tones, so its alpha reaches the output in light and in shadow.
const char* kToonFragment = R"(
in vec4 v_Light;
in vec4 v_Shadow;
in vec4 v_Spec;
in vec4 v_Extra;
void main() {
  vec3 n = normalize(v_Normal);
  if (!gl_FrontFacing) n = -n;
  vec3 l = dot(v_Extra.yzw, v_Extra.yzw) > 1e-6 ? normalize(v_Extra.yzw) : cf_LightDir;
  vec4 tex = texture(_MainTex, v_UV) * v_Color;
  vec4 c = cfToon(n, v_WorldPos, l, v_Light * tex, v_Shadow * tex, v_Spec.rgb, v_Extra.x);
  o_Color = c;
}
)";

// Declares v_UV and v_Color itself because it is joined without kLitVertexCommon; joining both
// would declare them twice. The instance colour is multiplied in here, so the fragment stages
// paired with this body receive one combined colour.
const char* kUnlitVertex = R"(
out vec2 v_UV;
out vec4 v_Color;
void main() {
  v_UV = a_UV;
  v_Color = a_Color * i_Prop0;
  gl_Position = cf_ViewProj * (cfModel() * vec4(a_Position, 1.0));
}
)";

const char* kUnlitFragment = R"(
void main() {
  o_Color = texture(_MainTex, v_UV) * v_Color;
}
)";

// fwidth measures how fast the distance changes per screen pixel, so the edge stays about equally
// soft on screen at different text sizes. The 1e-4 floor keeps the two smoothstep edges apart
// where the distance is flat. An outline width of 0.1 moves the outer edge from 0.5 to 0.4; the
// clamp at 0.45 stops it at 0.05, short of the far field where the distance is 0. _Softness widens
// both the fill and the outline edge.
const char* kTextFragment = R"(
uniform vec4 _OutlineColor;
uniform float _OutlineWidth;
uniform float _Softness;
// The atlas holds signed distances: 0.5 on the outline of a glyph, rising inside.
void main() {
  float d = texture(_MainTex, v_UV).r;
  float w = max(fwidth(d) * 0.7, 1e-4) + _Softness;
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  float edge = 0.5 - clamp(_OutlineWidth, 0.0, 0.45);
  float outer = smoothstep(edge - w, edge + w, d);
  vec3 rgb = mix(_OutlineColor.rgb, v_Color.rgb, fill);
  float a = mix(_OutlineColor.a * outer, v_Color.a, fill);
  o_Color = vec4(rgb, a);
}
)";

// The UV remap puts the quad's centre at the origin, so the middle of a side is at distance 1 and
// a corner at about 1.41. With _Round at 0.5 or less the texture's alpha is left alone.
const char* kParticlesFragment = R"(
uniform float _Round;
void main() {
  vec4 c = texture(_MainTex, v_UV) * v_Color;
  if (_Round > 0.5) c.a *= smoothstep(1.0, 0.7, length(v_UV * 2.0 - 1.0));
  o_Color = c;
}
)";

// Height is measured in object space, so the fill level follows the mesh when the object is moved,
// scaled or tilted. With bounds from -1 to 1, a vertex at y = 0.5 gets 1.5 / 2 = 0.75. The 1e-5
// floor guards a mesh with no height.
const char* kCupVertex = R"(
uniform vec3 cf_BoundsMin;
uniform vec3 cf_BoundsMax;
out float v_Height;
void main() {
  vec4 wp = cfLitSurface();
  v_Height = (a_Position.y - cf_BoundsMin.y) / max(cf_BoundsMax.y - cf_BoundsMin.y, 1e-5);
  gl_Position = cf_ViewProj * wp;
}
)";

// The cup fills from the bottom of its mesh bounds: below _FillAmount (0 empty, 1 full) it takes
// the fill colours, with a lighter band at the surface; inner faces below the level read as the
// liquid's top.
const char* kCupFragment = R"(
in float v_Height;
uniform vec4 _LightColor;
uniform vec4 _ShadowColor;
uniform vec4 _FillColor;
uniform vec4 _FillShadowColor;
uniform float _FillAmount;
uniform float _FillEdge;
void main() {
  vec3 n = normalize(v_Normal);
  bool inner = !gl_FrontFacing;
  if (inner) n = -n;
  vec4 tex = texture(_MainTex, v_UV) * v_Color;
  float level = clamp(_FillAmount, 0.0, 1.0);
  float aa = max(fwidth(v_Height), 1e-4);
  float filled = level > 0.0 ? 1.0 - smoothstep(level - aa, level + aa, v_Height) : 0.0;
  float band = filled * smoothstep(level - _FillEdge - aa, level - _FillEdge + aa, v_Height);
  vec3 fillLight = mix(_FillColor.rgb, vec3(1.0), 0.35 * band);
  vec3 light = mix(_LightColor.rgb * tex.rgb, fillLight, filled);
  vec3 shadow = mix(_ShadowColor.rgb * tex.rgb, _FillShadowColor.rgb, filled);
  if (inner && filled > 0.5) { light = mix(_FillColor.rgb, vec3(1.0), 0.2); shadow = light; }
  vec4 c = cfToon(n, v_WorldPos, cf_LightDir, vec4(light, _LightColor.a * tex.a), vec4(shadow, _LightColor.a * tex.a),
                  vec3(0.0), 0.0);
  o_Color = c;
}
)";

// A null fallback becomes -1, the id that PropertyToID never gives out.
InstancedProperty Inst(const char* name, const char* fallback, PropertyType type, Vec4 value) {
  InstancedProperty p;
  p.id = Shader::PropertyToID(name);
  p.fallbackId = fallback ? Shader::PropertyToID(fallback) : -1;
  p.type = type;
  p.value = value;
  return p;
}

// Order matters: GLSL needs functions and varyings declared before they are used, so the common
// parts come first and main last.
std::string Join(std::initializer_list<const char*> parts) {
  std::string s;
  for (const char* p : parts) s.append(p);
  return s;
}

std::pair<int, Vec4> Default(const char* name, Vec4 v) {
  return {Shader::PropertyToID(name), v};
}

}  // namespace

// Runs inside the initialiser of the static in Infos(), so it must not call Shader::Find or
// Shader::All, which would re-enter that initialiser. PropertyToID is fine here because it uses a
// separate table. The push order becomes ShaderInfo::index.
std::vector<ShaderInfo> BuildShaderInfos() {
  std::vector<ShaderInfo> v;

  ShaderInfo toon;
  toon.name = "Toon";
  toon.vertexBody = Join({kVertexCommon, kLitVertexCommon, kToonVertex});
  toon.fragmentBody = Join({kFragmentCommon, kToonCommon, kToonFragment});
  // Position in this list is the attribute slot: the first entry feeds i_Prop0, the fourth
  // i_Prop3. All five slots are taken, so a sixth property would need a new attribute and a higher
  // kMaxInstancedProperties.
  toon.instanced = {Inst("_ILightColor", "_LightColor", PropertyType::Color, Vec4(1, 1, 1, 1)),
                    Inst("_IShadowColor", "_ShadowColor", PropertyType::Color, Vec4(0.55f, 0.55f, 0.65f, 1)),
                    Inst("_ISpecularColor", "_SpecularColor", PropertyType::Color, Vec4(1, 1, 1, 1)),
                    Inst("_IGlossiness", "_Glossiness", PropertyType::Float, Vec4(0.0f)),
                    Inst("_ILightDir", "_Curvature", PropertyType::Vector, Vec4(0.0f))};
  v.push_back(toon);

  ShaderInfo unlit;
  unlit.name = "Unlit";
  unlit.vertexBody = Join({kVertexCommon, kUnlitVertex});
  unlit.fragmentBody = Join({kFragmentCommon, kUnlitFragment});
  unlit.instanced = {Inst("_Color", nullptr, PropertyType::Color, Vec4(1, 1, 1, 1))};
  v.push_back(unlit);

  // Copied once unlit is complete, so the shader bodies and the instanced _Color come along. A
  // later change to unlit's setup therefore reaches Sprite, and also Text and Particles where they
  // do not replace it.
  ShaderInfo sprite = unlit;
  sprite.name = "Sprite";
  // Depth is tested but not written: opaque geometry in front still hides a sprite, while blended
  // quads do not cut holes in one another. Culling is off so that a quad turned or mirrored by its
  // transform still shows.
  sprite.state = RenderState{BlendMode::Alpha, CullMode::Off, false, true, RenderQueue::Transparent};
  v.push_back(sprite);

  ShaderInfo text = unlit;
  text.name = "Text";
  text.fragmentBody = Join({kFragmentCommon, kTextFragment});
  text.state = RenderState{BlendMode::Alpha, CullMode::Off, false, true, RenderQueue::Transparent};
  // Zero alpha means no visible outline until a material or block sets the colour. _OutlineWidth
  // and _Softness are unlisted and so start at zero.
  text.defaults = {Default("_OutlineColor", Vec4(0, 0, 0, 0))};
  v.push_back(text);

  ShaderInfo particles = unlit;
  particles.name = "Particles";
  particles.fragmentBody = Join({kFragmentCommon, kParticlesFragment});
  particles.state = RenderState{BlendMode::Alpha, CullMode::Off, false, true, RenderQueue::Transparent};
  particles.defaults = {Default("_Round", Vec4(1, 0, 0, 0))};
  v.push_back(particles);

  // The cup has no instanced list: its colours and fill level are plain uniforms. _FillAmount is
  // not among the defaults, so a cup that sets none reads zero and draws empty. _FillEdge is a
  // share of the mesh height, 0.04 being 4 percent. Alpha for both tones comes from _LightColor,
  // so the alpha of _ShadowColor has no effect.
  ShaderInfo cup;
  cup.name = "CupFill";
  cup.vertexBody = Join({kVertexCommon, kLitVertexCommon, kCupVertex});
  cup.fragmentBody = Join({kFragmentCommon, kToonCommon, kCupFragment});
  cup.state.cull = CullMode::Off;  // the inside of the cup shows through its open top
  cup.defaults = {
      Default("_LightColor", Vec4(1, 1, 1, 1)), Default("_ShadowColor", Vec4(0.55f, 0.55f, 0.65f, 1)),
      Default("_FillColor", Vec4(0.35f, 0.75f, 1.0f, 1)),
      Default("_FillShadowColor", Vec4(0.2f, 0.5f, 0.85f, 1)), Default("_FillEdge", Vec4(0.04f, 0, 0, 0))};
  v.push_back(cup);
  return v;
}

}  // namespace cf
