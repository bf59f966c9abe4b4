/*
 * Draws the scene, its shadows, the 2D layers and the post effects with a fixed set of programs
 * built in Init from the shader sources below. DrawShadowMap stores the shadow matrix and
 * parameters, and BeginCamera stores the view matrix, the eye and the picked lights; DrawItems and
 * DrawLines then hand these to their programs through SetFrameUniforms, so both must have run
 * first. Meshes are uploaded when they are drawn and their version has moved on. GL state is
 * shared between the passes, so each sets what it depends on and puts back the masks it closed.
 */
#include "engine/render/gl/Renderer.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Device.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/ShaderIds.h"
#include "engine/render/gl/DeviceImpl.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <string>
#include <string_view>

namespace engine::render::gl {

namespace {

// Linked with MeshFS for drawing and with DepthFS for the shadow map. The sources have no version
// line, as Build puts it in front with the defines. A mat4 attribute takes four locations, so
// aInstance fills 4 to 7 and the colour follows at 8, matching the pointers set in Upload. Normals
// go through the inverse transpose to stay perpendicular under uneven scale. vLineUv is kept
// without the material's tiling, so that tiling a line's texture does not shift how much of it is
// revealed.
const char* MeshVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aInstance;
layout(location = 8) in vec4 aInstanceColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec4 uMainST;
uniform vec4 uColor;
uniform bool uInstanced;
out vec4 vTint;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec2 vLineUv;
out vec4 vColor;
void main() {
  mat4 model = uInstanced ? aInstance : uModel;
  // Instances of one look carry their own material's colour.
  vTint = uInstanced ? aInstanceColor : uColor;
  vec4 world = model * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = transpose(inverse(mat3(model))) * aNormal;
  vUv = aUv * uMainST.xy + uMainST.zw;
  vLineUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

// One source gives several programs: LIT adds lights and shadows, REVEAL drops what lies past
// uProgress along the raw u. uPointCount must not exceed the array size of 8. A light's strength
// falls as the square of the range left: at 5 m of a 10 m range it is (1 - 0.5)^2 = 0.25. Shadows
// fade over the last 15% of their distance, so with 100 m they start to fade at 85 m and are half
// gone at 92.5 m. The normal offset grows from 0.5 times its base facing the sun to 1.5 times at
// grazing angles.
const char* MeshFS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec2 vLineUv;
in vec4 vColor;
in vec4 vTint;
uniform sampler2D uTex;
uniform vec3 uEye;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uPointCount;    // point and spot lights
uniform vec3 uPointPos[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
uniform vec3 uLightDir[8];   // spot lights: where the cone points
uniform vec2 uLightCone[8];  // cosines of the cone's edge and of its full-strength core; x < -1.5 for a point light
uniform int uFogMode;      // 0 off, 1 linear, 2 exp, 3 exp2
uniform vec3 uFogParams;   // start, end, density
uniform vec3 uFogColor;
uniform float uProgress;
out vec4 fragColor;
#ifdef LIT
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform vec4 uShadowParams;  // on, distance, texel in the map's uv, normal offset in metres
uniform bool uShadowSoft;
float sunShadow(vec3 n, float ndl) {
  // Faces turned from the sun get none of it, shadowed or not.
  if (uShadowParams.x < 0.5 || ndl <= 0.0) return 1.0;
  float d = length(vWorld - uEye);
  if (d > uShadowParams.y) return 1.0;
  // Pushed out along the normal, more where the sun grazes: keeps a surface
  // from shadowing itself.
  vec3 p = vWorld + n * uShadowParams.w * (1.5 - ndl);
  vec4 s = uShadowMatrix * vec4(p, 1.0);
  vec3 c = s.xyz / s.w;
  if (c.z >= 1.0 || any(lessThan(c.xy, vec2(0.0))) || any(greaterThan(c.xy, vec2(1.0)))) return 1.0;
  c.z -= 0.0004;
  float lit;
  if (uShadowSoft) {
    float t = uShadowParams.z * 0.75;
    lit = 0.25 * (texture(uShadowMap, vec3(c.xy + vec2(-t, -t), c.z)) + texture(uShadowMap, vec3(c.xy + vec2(t, -t), c.z)) +
                  texture(uShadowMap, vec3(c.xy + vec2(-t, t), c.z)) + texture(uShadowMap, vec3(c.xy + vec2(t, t), c.z)));
  } else {
    lit = texture(uShadowMap, c);
  }
  // Faded out towards the shadow distance, so the edge of the map never shows.
  float fade = clamp((d - 0.85 * uShadowParams.y) / (0.15 * uShadowParams.y), 0.0, 1.0);
  return mix(lit, 1.0, fade);
}
#endif
float fogFactor(float d) {
  if (uFogMode == 1) return uFogParams.y > uFogParams.x ? clamp((d - uFogParams.x) / (uFogParams.y - uFogParams.x), 0.0, 1.0) : step(uFogParams.y, d);
  if (uFogMode == 2) return 1.0 - exp(-uFogParams.z * d);
  if (uFogMode == 3) { float x = uFogParams.z * d; return 1.0 - exp(-x * x); }
  return 0.0;
}
void main() {
#ifdef REVEAL
  if (vLineUv.x > uProgress) discard;
#endif
  vec4 albedo = texture(uTex, vUv) * vTint * vColor;
  vec3 rgb = albedo.rgb;
#ifdef LIT
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, -uSunDir), 0.0);
  vec3 light = uAmbient + uSunColor * ndl * sunShadow(n, ndl);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 to = uPointPos[i] - vWorld;
    float d = length(to);
    // Most of the picture is out of most lights' reach.
    if (d >= uPointRange[i]) continue;
    vec3 l = to / max(d, 1e-4);
    float att = clamp(1.0 - d / max(uPointRange[i], 1e-4), 0.0, 1.0);
    att *= att;
    if (uLightCone[i].x > -1.5) att *= smoothstep(uLightCone[i].x, uLightCone[i].y, dot(-l, uLightDir[i]));
    light += uPointColor[i] * max(dot(n, l), 0.0) * att;
  }
  rgb *= light;
#endif
  float f = fogFactor(length(vWorld - uEye));
#ifdef ADDITIVE
  rgb = mix(rgb, vec3(0.0), f) * albedo.a;
  fragColor = vec4(rgb, 0.0);
#else
  rgb = mix(rgb, uFogColor, f);
  fragColor = vec4(rgb, albedo.a);
#endif
}
)";

// The shadow framebuffer has no colour buffer, so this colour goes nowhere; the depth written by
// the fixed pipeline is the result.
const char* DepthFS = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Covers the viewport with one triangle made from the vertex index, without buffers. Indices 0, 1
// and 2 give p = (0,0), (2,0), (0,2) and so the corners (-1,-1), (3,-1), (-1,3); the part inside
// the viewport has uv running from 0 to 1.
const char* PostVS = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* PostFS = R"(
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec2 uResolution;
uniform float uTime;
uniform float uDistortion;
uniform float uIntensity;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUv);
#ifdef CROSSHATCH
  // Pen strokes on paper: the darker the picture, the more crossing hatches.
  float w = max(uDistortion, 0.5);
  float s = 6.0 * w;
  vec2 p = vUv * uResolution;
  p += vec2(sin(p.y * 0.02 + uTime), cos(p.x * 0.02 + uTime)) * w * 0.5;
  float lum = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  float ink = 0.0;
  if (lum < 0.85 && mod(p.x + p.y, s) < w) ink = 1.0;
  if (lum < 0.65 && mod(p.x - p.y, s) < w) ink = 1.0;
  if (lum < 0.45 && mod(p.x + p.y - s * 0.5, s) < w) ink = 1.0;
  if (lum < 0.25 && mod(p.x - p.y - s * 0.5, s) < w) ink = 1.0;
  vec3 paper = mix(vec3(0.96, 0.94, 0.89), c.rgb, 0.25);
  fragColor = vec4(mix(paper, vec3(0.12, 0.11, 0.1), ink), 1.0);
#else
  fragColor = vec4(mix(c.rgb, c.rgb * uColor.rgb, uIntensity), 1.0);
#endif
}
)";

const char* SkyVS = R"(
uniform mat4 uInvViewProj;
out vec4 vFar;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  // The far point in homogeneous form is linear across the screen, so it is
  // interpolated and divided per pixel: far cheaper than unprojecting there.
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The square root makes the colour change quickly near the horizon: at up = 0.25 it is already
// halfway to uSky. The bright side adds at most 0.08, strongest at the horizon and gone straight
// overhead.
const char* SkyFS = R"(
in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uRotation;
uniform float uExposure;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - uEye);
  float r = radians(uRotation);
  // The sky turns about the vertical axis; its bright side shows the turn.
  float dz = sin(r) * dir.x + cos(r) * dir.z;
  float up = dir.y;
  vec3 c = up >= 0.0 ? mix(uHorizon, uSky, sqrt(up)) : mix(uHorizon, uGround, sqrt(-up));
  c += vec3(0.08) * max(dz, 0.0) * (1.0 - abs(up));
  fragColor = vec4(c * uExposure, 1.0);
}
)";

// The locations must match the pointers Init sets on uiVao_. vPos is passed on before uModel is
// applied, which puts it in the same units as uClipRect.
const char* UiVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
out vec2 vUv;
out vec4 vColor;
out vec2 vPos;
void main() {
  vUv = aUv;
  vColor = aColor;
  vPos = aPos;
  gl_Position = uViewProj * uModel * vec4(aPos, 0.0, 1.0);
}
)";

// Draw2D passes an alpha limit of 0.5 for commands that write the stencil and -1 for the others,
// which no alpha of 0 or more falls below. The shine is brightest where u + 0.3 * v equals
// uShine.x and fades to nothing at uShine.y away: with a width of 0.1, a texel 0.05 off gets half.
// Scaling by c.a keeps the glow off transparent texels.
const char* UiFS = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vPos;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec4 uClipRect;    // min x, min y, max x, max y in the batch's plane
uniform bool uClipOn;
uniform float uAlphaClip;  // a mask writing the stencil keeps its shape: texels at least half opaque
uniform vec3 uShine;       // "_ShineLocation" along the quad's u, "_ShineWidth", "_EmissionGain"
out vec4 fragColor;
void main() {
  // Clipped in the canvas's own plane, so a world-space canvas clips like a screen one.
  if (uClipOn && (vPos.x < uClipRect.x || vPos.y < uClipRect.y || vPos.x > uClipRect.z || vPos.y > uClipRect.w))
    discard;
  vec4 c = texture(uTex, vUv) * vColor * uColor;
  if (c.a < uAlphaClip) discard;
#ifdef SHINE
  float band = 1.0 - clamp(abs(vUv.x + vUv.y * 0.3 - uShine.x) / max(uShine.y, 1e-4), 0.0, 1.0);
  c.rgb += vec3(band * uShine.z) * c.a;
#endif
  fragColor = c;
}
)";

// Returns 0 after logging when the source does not compile, a value GL does not use for a real
// shader. The caller deletes a shader it gets back.
unsigned Compile(GLenum type, const std::string& src) {
  const unsigned s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char logText[2048];
    glGetShaderInfoLog(s, sizeof logText, nullptr, logText);
    log::Error("A shader did not compile: {}", logText);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

void SetBlend(BlendMode mode) {
  switch (mode) {
    case BlendMode::Opaque: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      // The frame keeps an opaque alpha so captures are opaque.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      // The source colour is added at full strength whatever its alpha, and the zero/one pair
      // leaves the target's alpha as it was.
      glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
      break;
  }
}

}  // namespace

// Queues the names instead of deleting them, so it makes no GL call. With no current device the
// handle is simply cleared. The cleared handle makes Upload create new buffers if the mesh is
// drawn again.
void ReleaseMesh(Mesh::GpuHandle& h) {
  if (auto* d = Device::Current()) d->impl().renderer.pendingMeshes.push_back(h);
  h = {};
}

// Needs the context current; the device's own FlushReleases calls it after emptying the texture
// queue. Zero names belong to meshes that were never uploaded.
void Renderer::FlushReleases() {
  for (auto& h : pendingMeshes) {
    if (h.vao) glDeleteVertexArrays(1, &h.vao);
    if (h.vbo) glDeleteBuffers(1, &h.vbo);
    if (h.ibo) glDeleteBuffers(1, &h.ibo);
  }
  pendingMeshes.clear();
}

// Compiles and links one variant of a source pair and looks up its uniforms; false means that a
// step failed and was logged.
bool Renderer::Build(Program& p, const char* defines, const char* vs, const char* fs) {
  // GLSL wants the version line ahead of everything else. A non-empty defines string must end in a
  // newline, or it would run into the first line of the source.
  const std::string head = std::string("#version 330 core\n") + defines;
  const unsigned v = Compile(GL_VERTEX_SHADER, head + vs), f = Compile(GL_FRAGMENT_SHADER, head + fs);
  if (!v || !f) return false;
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  // The program still holds both shaders, so this only marks them; GL frees them when the program
  // goes.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char logText[2048];
    glGetProgramInfoLog(p.id, sizeof logText, nullptr, logText);
    log::Error("A shader program did not link: {}", logText);
    return false;
  }
  // A uniform that the variant lacks or does not use gets location -1, which the glUniform calls
  // silently ignore. That lets the passes set one common list on different programs, and lets them
  // test for >= 0 to skip work.
  auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
  p.uModel = u("uModel");
  p.uViewProj = u("uViewProj");
  p.uColor = u("uColor");
  p.uMainST = u("uMainST");
  p.uEye = u("uEye");
  p.uAmbient = u("uAmbient");
  p.uSunDir = u("uSunDir");
  p.uSunColor = u("uSunColor");
  p.uPointCount = u("uPointCount");
  p.uPointPos = u("uPointPos");
  p.uPointColor = u("uPointColor");
  p.uPointRange = u("uPointRange");
  p.uFogMode = u("uFogMode");
  p.uFogParams = u("uFogParams");
  p.uFogColor = u("uFogColor");
  p.uProgress = u("uProgress");
  p.uTex = u("uTex");
  p.uInstanced = u("uInstanced");
  p.uInvViewProj = u("uInvViewProj");
  p.uSky = u("uSky");
  p.uHorizon = u("uHorizon");
  p.uGround = u("uGround");
  p.uRotation = u("uRotation");
  p.uExposure = u("uExposure");
  p.uShine = u("uShine");
  p.uClipRect = u("uClipRect");
  p.uClipOn = u("uClipOn");
  p.uAlphaClip = u("uAlphaClip");
  p.uLightDir = u("uLightDir");
  p.uLightCone = u("uLightCone");
  p.uShadowMap = u("uShadowMap");
  p.uShadowMatrix = u("uShadowMatrix");
  p.uShadowParams = u("uShadowParams");
  p.uShadowSoft = u("uShadowSoft");
  p.uResolution = u("uResolution");
  p.uTime = u("uTime");
  p.uDistortion = u("uDistortion");
  p.uIntensity = u("uIntensity");
  // A program remembers its sampler units, so they are set once: ordinary textures on unit 0, the
  // shadow map on unit 1. They must differ, because GL refuses to draw when two sampler types
  // share a unit.
  glUseProgram(p.id);
  if (p.uTex >= 0) glUniform1i(p.uTex, 0);
  if (p.uShadowMap >= 0) glUniform1i(p.uShadowMap, 1);
  return true;
}

// Builds the programs, then the shared buffers and vertex arrays. It stops at the first program
// that fails and returns false.
bool Renderer::Init(bool reversedZ) {
  reversedZ_ = reversedZ;
  if (!Build(lit_, "#define LIT\n", MeshVS, MeshFS) || !Build(unlit_, "", MeshVS, MeshFS) ||
      !Build(reveal_, "#define REVEAL\n", MeshVS, MeshFS) || !Build(sky_, "", SkyVS, SkyFS) ||
      !Build(ui_, "", UiVS, UiFS) || !Build(shine_, "#define SHINE\n", UiVS, UiFS) ||
      !Build(depth_, "", MeshVS, DepthFS) || !Build(crosshatch_, "#define CROSSHATCH\n", PostVS, PostFS) ||
      !Build(tint_, "", PostVS, PostFS))
    return false;
  // The core profile draws nothing without a bound vertex array, even for shaders that read no
  // attributes; the post and sky passes get empty ones for this.
  glGenVertexArrays(1, &postVao_);
  glGenTextures(1, &postSource_);
  // A shadow map always exists, so the lit shaders' shadow sampler is never left
  // without a depth texture.
  EnsureShadowTarget(1);
  lightScratch_.reserve(32);
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glGenBuffers(1, &uiIbo_);
  glBindVertexArray(uiVao_);
  // Each attribute pointer records the buffer bound at the time of the call. Draw2D can therefore
  // refill uiVbo_ later without setting the pointers again.
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
  glEnableVertexAttribArray(2);
  // Colours are stored as bytes and normalised on the way in, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, color)));
  // The index buffer binding belongs to the vertex array, so it has to be made while uiVao_ is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  glBindVertexArray(0);
  return true;
}

// Needs the context current. Names that are still zero are skipped, so it can also follow an Init
// that stopped halfway.
void Renderer::Shutdown() {
  FlushReleases();
  for (Program* p : {&lit_, &unlit_, &reveal_, &sky_, &ui_, &shine_, &depth_, &crosshatch_, &tint_})
    if (p->id) glDeleteProgram(p->id);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (postVao_) glDeleteVertexArrays(1, &postVao_);
  for (unsigned* t : {&postSource_, &shadowTex_})
    if (*t) glDeleteTextures(1, t);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
  for (unsigned* b : {&instanceVbo_, &uiVbo_, &uiIbo_})
    if (*b) glDeleteBuffers(1, b);
}

// Packs the mesh into one interleaved buffer and records the layout in its vertex array. It
// returns at once when the uploaded version matches the mesh's. DrawRun and DrawLines read the
// index count it leaves in the handle.
void Renderer::Upload(const Mesh& m) {
  auto& g = m.gpu();
  if (g.vao && g.uploadedVersion == m.version()) return;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  // Meshes that change every frame (lines, particles) get a streaming buffer.
  g.dynamic = g.uploadedVersion != 0;
  const size_t n = m.vertices.size();
  // A member buffer keeps its capacity between uploads, which spares an allocation for meshes that
  // change often.
  std::vector<float>& data = staging_;
  data.resize(n * 12);
  for (size_t i = 0; i < n; ++i) {
    float* d = &data[i * 12];
    const Vector3& p = m.vertices[i];
    // Attribute arrays may be shorter than the vertices or empty. What is missing becomes an
    // upward normal, a zero uv and white, so the shader's product of texture, tint and vertex
    // colour is unaffected.
    const Vector3 nn = i < m.normals.size() ? m.normals[i] : Vector3(0, 1, 0);
    const Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2(0);
    const Color c = i < m.colors.size() ? m.colors[i] : Color::White();
    // The float offsets are position 0, normal 3, uv 6 and colour 8, twelve in total; the stride
    // and the pointer offsets below must follow any change here.
    d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = nn.x, d[4] = nn.y, d[5] = nn.z, d[6] = uv.x, d[7] = uv.y;
    d[8] = c.r, d[9] = c.g, d[10] = c.b, d[11] = c.a;
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               g.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  const GLsizei stride = 12 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
  // Per-instance model matrices come from the shared instance buffer,
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // and colours (a matrix and a colour each).
  const GLsizei instanceStride = InstanceFloats * sizeof(float);
  // Locations 4 to 7 take the matrix columns and 8 the colour, which starts at float 16. The
  // divisor of 1 steps them once per instance and not per vertex.
  for (int c = 0; c < 5; ++c) {
    glEnableVertexAttribArray(4 + c);
    glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, instanceStride, reinterpret_cast<void*>(c * 4 * sizeof(float)));
    glVertexAttribDivisor(4 + c, 1);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
               m.indices.data(), g.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  // Left bound, this vertex array would take over the next index buffer bound by other code, and
  // the mesh would draw with the wrong indices.
  glBindVertexArray(0);
  g.indexCount = static_cast<int>(m.indices.size());
  g.uploadedVersion = m.version();
}

// Opaque and transparent lit materials share a program, since blending and depth writing are set
// from the material's shader in DrawItems. Ids without a case draw unlit.
const Renderer::Program& Renderer::ProgramFor(int id) const {
  switch (id) {
    case shader_id::Standard:
    case shader_id::Transparent: return lit_;
    case shader_id::Reveal: return reveal_;
    default: return unlit_;
  }
}

// Fills lights_ for the camera being drawn; SetFrameUniforms passes it on to each program that is
// used.
void Renderer::PickLights(const Camera& camera) {
  Lights& L = lights_;
  if (Light* sun = Light::Sun()) {
    L.sunDir = sun->transform()->forward();
    L.sunColor = Vector3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
  } else {
    // Without a sun the colour is zero, so it adds no light; the direction is still a unit vector.
    L.sunDir = Vector3(0, -1, 0);
    L.sunColor = Vector3(0);
  }
  // The point and spot lights whose reach the camera sees, nearest reach first,
  // as many as the quality level allows.
  const Frustum frustum = camera.CalculateFrustumPlanes();
  const Vector3 eye = camera.transform()->position();
  lightScratch_.clear();
  for (const Light* l : Light::All()) {
    if (l->type == LightType::Directional || l->intensity <= 0 || l->range <= 0) continue;
    const Vector3 at = l->transform()->position();
    if (!TestPlanesAABB(frustum, Bounds{at, Vector3(l->range)})) continue;
    // The key is the distance from the eye to the edge of the light's reach, 0 when the eye is
    // inside it. A light 12 m away with a range of 10 gets 2 and goes before one 5 m away with a
    // range of 1, which gets 4.
    lightScratch_.emplace_back(std::max(0.0f, glm::length(at - eye) - l->range), l);
  }
  std::sort(lightScratch_.begin(), lightScratch_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // MaxLights keeps the count within the fixed arrays filled below, whatever the quality level
  // asks for.
  L.count =
      std::min<int>({static_cast<int>(lightScratch_.size()), MaxLights, QualitySettings::current().pixelLightCount});
  for (int i = 0; i < L.count; ++i) {
    const Light& l = *lightScratch_[i].second;
    const Vector3 at = l.transform()->position(), dir = l.transform()->forward();
    const Color c = l.color * l.intensity;
    std::copy_n(glm::value_ptr(at), 3, &L.pos[i * 3]);
    std::copy_n(glm::value_ptr(dir), 3, &L.dir[i * 3]);
    L.color[i * 3] = c.r, L.color[i * 3 + 1] = c.g, L.color[i * 3 + 2] = c.b;
    L.range[i] = l.range;
    // No cosine is below -1, so -2 marks a light without a cone; the shader tests for it with -1.5
    // and skips the cone falloff.
    float cosOuter = -2, cosInner = -2;
    if (l.type == LightType::Spot) SpotCone(l.spotAngle, cosOuter, cosInner);
    L.cone[i * 2] = cosOuter, L.cone[i * 2 + 1] = cosInner;
  }
}

// The glUniform calls act on the program in use, so p must have been made current before. Values
// stay with a program, which is why DrawItems calls this again at each switch.
void Renderer::SetFrameUniforms(const Program& p, const Camera&) {
  glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
  glUniform3fv(p.uEye, 1, glm::value_ptr(eye_));
  const Color amb = RenderSettings::ambientLight;
  glUniform3f(p.uAmbient, amb.r, amb.g, amb.b);
  glUniform3fv(p.uSunDir, 1, glm::value_ptr(lights_.sunDir));
  glUniform3fv(p.uSunColor, 1, glm::value_ptr(lights_.sunColor));
  glUniform1i(p.uPointCount, lights_.count);
  if (lights_.count > 0) {
    glUniform3fv(p.uPointPos, lights_.count, lights_.pos);
    glUniform3fv(p.uPointColor, lights_.count, lights_.color);
    glUniform1fv(p.uPointRange, lights_.count, lights_.range);
    glUniform3fv(p.uLightDir, lights_.count, lights_.dir);
    glUniform2fv(p.uLightCone, lights_.count, lights_.cone);
  }
  // Programs without the LIT code have no shadow uniforms, so the three uploads are skipped for
  // them.
  if (p.uShadowParams >= 0) {
    glUniform4fv(p.uShadowParams, 1, glm::value_ptr(shadowParams_));
    glUniformMatrix4fv(p.uShadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowSample_));
    glUniform1i(p.uShadowSoft, shadowSoft_ ? 1 : 0);
  }
  int mode = 0;
  // The shader keeps 0 for "no fog", so the enum is shifted by one; its values have to run linear,
  // exp, exp2 from 0 to match.
  if (RenderSettings::fog) mode = 1 + static_cast<int>(RenderSettings::fogMode);
  glUniform1i(p.uFogMode, mode);
  glUniform3f(p.uFogParams, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance,
              RenderSettings::fogDensity);
  const Color fc = RenderSettings::fogColor;
  glUniform3f(p.uFogColor, fc.r, fc.g, fc.b);
}

void Renderer::ApplyMaterial(const Program& p, const Material& m) {
  const Color c = m.color();
  glUniform4f(p.uColor, c.r, c.g, c.b, c.a);
  const Vector2 s = m.mainTextureScale(), o = m.mainTextureOffset();
  glUniform4f(p.uMainST, s.x, s.y, o.x, o.y);
  // The default of 1 shows a line whole, because no fragment with u up to 1 is dropped.
  if (p.uProgress >= 0) glUniform1f(p.uProgress, m.GetFloat("_Progress", 1.0f));
  const TexturePtr& t = m.mainTexture();
  glActiveTexture(GL_TEXTURE0);
  // White leaves the product of texture and colour equal to the colour, so untextured materials
  // need no program of their own.
  BindWorldTexture(t ? *t : *Texture::White());
}

void Renderer::BindWorldTexture(const Texture& t) {
  // Bound here again because the device's Upload binds nothing when the texture is already up to
  // date.
  glBindTexture(GL_TEXTURE_2D, Device::Current()->Upload(t));
  auto& g = t.gpu();
  // Lower texture detail drops the largest mip levels of world textures; the
  // 2D pass keeps its images sharp.
  int want = t.isRenderTarget() ? 0 : QualitySettings::current().textureLimit;
  // Counts the halvings from the longer side down to 1, for example 8 for 256 pixels. Limiting
  // want to this keeps small textures from asking for a level they do not have.
  int levels = 0;
  for (int side = std::max(t.width(), t.height()); side > 1; side /= 2) ++levels;
  want = std::min(want, levels);
  // Mip levels matter only when some are dropped, so at full detail a matching base level is
  // enough.
  if (g.baseLevel == want && (want == 0 || g.mipsVersion == g.uploadedVersion)) return;
  const bool point = t.filter() == FilterMode::Point;
  if (want > 0 && g.mipsVersion != g.uploadedVersion) {
    glGenerateMipmap(GL_TEXTURE_2D);
    g.mipsVersion = g.uploadedVersion;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, want);
  // The mip filters are used only when levels were generated; on a texture with a single level
  // they would leave it incomplete.
  glTexParameteri(
      GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
      want > 0 ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR) : (point ? GL_NEAREST : GL_LINEAR));
  g.baseLevel = want;
}

// Paints the sky over the viewport set by BeginCamera, before the scene's items.
void Renderer::DrawSky(const Camera& camera) {
  Material& sky = RenderSettings::Sky();
  glUseProgram(sky_.id);
  const Matrix4x4 inv = glm::inverse(camera.viewProjectionMatrix());
  glUniformMatrix4fv(sky_.uInvViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  const Vector3 eye = camera.transform()->position();
  glUniform3f(sky_.uEye, eye.x, eye.y, eye.z);
  auto rgb = [&](int loc, std::string_view name) {
    const Color c = sky.GetColor(name);
    glUniform3f(loc, c.r, c.g, c.b);
  };
  // Names as views of literals: asked every frame, built never.
  rgb(sky_.uSky, "_SkyColor");
  rgb(sky_.uHorizon, "_HorizonColor");
  rgb(sky_.uGround, "_GroundColor");
  glUniform1f(sky_.uRotation, sky.GetFloat("_Rotation"));
  glUniform1f(sky_.uExposure, sky.GetFloat("_Exposure", 1.0f));
  // With the depth test off GL writes no depth either, so the cleared depth stays as it is for the
  // items that follow.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

// Clears the camera's part of the bound target and stores the matrix, eye and lights that the item
// and line passes read.
void Renderer::BeginCamera(const Camera& camera, int targetWidth, int targetHeight) {
  const ScreenRect r = camera.pixelRect();
  (void)targetWidth;
  (void)targetHeight;
  const GLint x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
  const GLsizei w = static_cast<GLsizei>(r.width), h = static_cast<GLsizei>(r.height);
  glViewport(x, y, w, h);
  // glClear ignores the viewport but obeys the scissor box; without it a camera covering part of
  // the target would wipe the rest.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  // Depth clears obey the depth mask too, so it must be open here.
  glDepthMask(GL_TRUE);
  // The clear value is the far end of the depth range, which is 0 when depth is reversed.
  glClearDepth(reversedZ_ ? 0.0 : 1.0);
  viewProj_ = camera.DeviceProjection(reversedZ_) * camera.worldToCameraMatrix();
  eye_ = camera.transform()->position();
  PickLights(camera);
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
      // The sky covers the whole viewport, so clearing the colour first would be wasted.
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawSky(camera);
      break;
    case CameraClearFlags::SolidColor: {
      const Color c = camera.backgroundColor;
      // An alpha of 1 keeps the frame opaque for captures, whatever the background colour's alpha.
      glClearColor(c.r, c.g, c.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    // The colour already there stays, so this camera draws on top of what an earlier one left.
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }
  glDisable(GL_SCISSOR_TEST);
}

// Returns the number of draw calls made. The program must be in use and its frame uniforms set;
// this sets only the model matrix or the instance data.
int Renderer::DrawRun(const Program& p, const DrawList& list, size_t begin, size_t end, unsigned mode) {
  // Items [begin, end) share one mesh: one instanced call draws them all.
  const DrawItem& first = list.items[begin];
  Upload(*first.mesh);
  const auto& g = first.mesh->gpu();
  glBindVertexArray(g.vao);
  if (end - begin > 1) {
    instanceData_.resize((end - begin) * InstanceFloats);
    for (size_t k = begin; k < end; ++k) {
      const DrawItem& it = list.items[k];
      // Twenty floats per instance, the matrix at 0 and the colour at 16, the layout that Upload
      // gave the instance attributes.
      float* at = &instanceData_[(k - begin) * InstanceFloats];
      std::copy_n(glm::value_ptr(it.model), 16, at);
      const Color c = it.material ? it.material->color() : Color::White();
      at[16] = c.r, at[17] = c.g, at[18] = c.b, at[19] = c.a;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Replacing the whole store lets the driver give out new memory while earlier draws still read
    // the old. The buffer's name stays the same, so the meshes' vertex arrays keep pointing at it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                 GL_STREAM_DRAW);
    glUniform1i(p.uInstanced, 1);
    glDrawElementsInstanced(mode, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - begin));
  } else {
    glUniform1i(p.uInstanced, 0);
    glUniformMatrix4fv(p.uModel, 1, GL_FALSE, glm::value_ptr(first.model));
    // Ranges are read from the first item alone, so an item that has them must come as a run of
    // one; the loops in DrawItems and DrawShadowMap see to that.
    if (first.rangeCount > 0) {
      // Only the parts in view (a static batch's chunks in view, neighbours
      // joined), each with the vertices it uses, so that the device shades
      // those alone rather than the whole batch's.
      for (int k = 0; k < first.rangeCount; ++k) {
        const IndexRange& r = list.ranges[static_cast<size_t>(first.firstRange + k)];
        // firstVertex and lastVertex are inclusive bounds that the range's indices must stay
        // within. The offset is in bytes: a firstIndex of 30 becomes 120.
        glDrawRangeElements(mode, r.firstVertex, r.lastVertex, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<size_t>(r.firstIndex) * sizeof(std::uint32_t)));
      }
      return first.rangeCount;
    }
    glDrawElements(mode, g.indexCount, GL_UNSIGNED_INT, nullptr);
  }
  return 1;
}

// Draws the items in list order and returns the number of draw calls. Any sorting, such as back to
// front for blended items, has to be in the list already.
int Renderer::DrawItems(const DrawList& list, const Camera& camera) {
  int calls = 0;
  glEnable(GL_DEPTH_TEST);
  // The clear value is at the far end, so nearer means greater when depth is reversed. Letting
  // equal depths pass allows a surface to be drawn again over itself.
  glDepthFunc(reversedZ_ ? GL_GEQUAL : GL_LEQUAL);
  // Meshes wind counter-clockwise seen from the front in world space; the view's
  // mirror (y up, z forward) makes that clockwise on screen.
  glFrontFace(GL_CW);
  const Program* current = nullptr;
  const Material* material = nullptr;
  const size_t n = list.items.size();
  for (size_t i = 0; i < n;) {
    const DrawItem& item = list.items[i];
    // A run of the same mesh in materials of one look draws instanced, each
    // instance in its own material's colour.
    size_t j = i + 1;
    const Material::Look look = item.material->look();
    // Only neighbours are joined, so with otherwise equal items the mesh order A A B A gives three
    // runs. An item with ranges stays alone, as one instanced call could not honour them.
    while (j < n && item.rangeCount == 0 && list.items[j].rangeCount == 0 && list.items[j].mesh == item.mesh &&
           list.items[j].doubleSided == item.doubleSided &&
           (list.items[j].material == item.material || list.items[j].material->look() == look))
      ++j;
    const Shader* shader = item.material->shader();
    const Program& p = ProgramFor(shader->id());
    if (&p != current) {
      glUseProgram(p.id);
      SetFrameUniforms(p, camera);
      current = &p;
      // Material uniforms belong to the program as well, so a switch has to apply the material
      // again even if the next item uses the same one.
      material = nullptr;
    }
    if (item.material != material) {
      ApplyMaterial(p, *item.material);
      material = item.material;
      SetBlend(shader->blend());
      glDepthMask(shader->depthWrite() ? GL_TRUE : GL_FALSE);
    }
    if (item.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    calls += DrawRun(p, list, i, j, item.mesh->topology == Topology::Lines ? GL_LINES : GL_TRIANGLES);
    i = j;
  }
  glBindVertexArray(0);
  // The last material may have closed the depth mask; left closed, the next depth clear would do
  // nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  return calls;
}

// Draws a line mesh over the finished scene and returns the number of draw calls, 0 when it has no
// indices.
int Renderer::DrawLines(const Mesh& lines, const Camera& camera) {
  if (lines.indices.empty()) return 0;
  // Made on the first call that has lines and kept for the later ones.
  static const MaterialPtr material = [] {
    auto m = Material::Create("Unlit/Color");
    m->name = "Debug Lines";
    return m;
  }();
  // Without the depth test the lines show through whatever stands in front of them.
  glDisable(GL_DEPTH_TEST);
  glUseProgram(unlit_.id);
  SetFrameUniforms(unlit_, camera);
  // Has to follow SetFrameUniforms, which has just written the scene's fog mode; the lines then
  // keep their colour at a distance.
  glUniform1i(unlit_.uFogMode, 0);
  ApplyMaterial(unlit_, *material);
  Upload(lines);
  glBindVertexArray(lines.gpu().vao);
  glUniform1i(unlit_.uInstanced, 0);
  // The vertices are taken as world positions, so the model matrix changes nothing.
  const Matrix4x4 identity(1);
  glUniformMatrix4fv(unlit_.uModel, 1, GL_FALSE, glm::value_ptr(identity));
  glDrawElements(GL_LINES, lines.gpu().indexCount, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  return 1;
}

// Draws the batches in the given order and returns the number of draw calls. Batches lie in pixels
// of the width and height given or, for world entries, in the camera's space by way of
// localToWorld.
int Renderer::Draw2D(const std::vector<Draw2D::Entry>& entries, int width, int height, const Camera* worldCamera) {
  int calls = 0;
  size_t quads = 0;
  for (auto& e : entries) quads = std::max(quads, static_cast<size_t>(e.batch->quadCount()));
  if (quads == 0) return 0;
  // Bound before the index buffer may grow, so that the new binding lands in this vertex array.
  glBindVertexArray(uiVao_);
  if (quads > uiQuadCapacity_) {
    // One shared index pattern for every batch: two triangles per quad.
    uiQuadCapacity_ = std::max(quads, uiQuadCapacity_ * 2);
    std::vector<std::uint32_t> idx(uiQuadCapacity_ * 6);
    for (std::uint32_t q = 0; q < uiQuadCapacity_; ++q) {
      // Each quad has four vertices in a row; quad 2 starts at vertex 8 and gives 8, 9, 10 and 8,
      // 10, 11.
      const std::uint32_t b = q * 4;
      const std::uint32_t k[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy_n(k, 6, &idx[q * 6]);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
  }
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, width, height);
  // One unit is one pixel, with the origin at the bottom left.
  const Matrix4x4 screen = glm::ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
  for (auto& e : entries) {
    if (e.batch->empty()) continue;
    Matrix4x4 viewProj = screen;
    if (e.world) {
      if (!worldCamera) continue;
      viewProj = worldCamera->DeviceProjection(reversedZ_) * worldCamera->worldToCameraMatrix();
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(reversedZ_ ? GL_GEQUAL : GL_LEQUAL);
      // World batches are hidden by nearer scene objects but write no depth, so quads in one plane
      // layer in their drawing order.
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    const auto& v = e.batch->vertices();
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex2D)), v.data(), GL_STREAM_DRAW);
    // Shape masks count their levels per batch, from a clear stencil.
    const bool stencil = e.batch->usesStencil();
    if (stencil) {
      // Stencil clears obey the stencil mask, so it is opened first.
      glStencilMask(0xFF);
      glClearStencil(0);
      glClear(GL_STENCIL_BUFFER_BIT);
    }
    for (const DrawCommand& c : e.batch->commands()) {
      const bool shine = c.material && c.material->shader()->id() == shader_id::UIShine;
      const Program& p = shine ? shine_ : ui_;
      glUseProgram(p.id);
      glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
      glUniformMatrix4fv(p.uModel, 1, GL_FALSE, glm::value_ptr(e.localToWorld));
      const Color tint = c.material ? c.material->color() : Color::White();
      glUniform4f(p.uColor, tint.r, tint.g, tint.b, tint.a);
      if (shine) {
        const Material& m = *c.material;
        glUniform3f(p.uShine, m.GetFloat("_ShineLocation"), m.GetFloat("_ShineWidth", 0.01f), m.GetFloat("_EmissionGain", 0.3f));
      }
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, Device::Current()->Upload(*c.texture));
      glUniform1i(p.uClipOn, c.clipped ? 1 : 0);
      if (c.clipped) glUniform4f(p.uClipRect, c.clip.x, c.clip.y, c.clip.xMax(), c.clip.yMax());
      const StencilState& st = c.stencil;
      const bool writes = st.op != StencilOp::Keep;
      // Writing commands drop texels less than half opaque, so the mask takes the image's shape
      // and not its whole quad.
      glUniform1f(p.uAlphaClip, writes ? 0.5f : -1.0f);
      if (stencil && (st.level != 0 || writes)) {
        glEnable(GL_STENCIL_TEST);
        // Drawing passes where the stencil equals the command's level. A Push at level 0 raises
        // the pixels it covers to 1, commands at level 1 then show only there, and a Pop at level
        // 1 lowers them to 0 again.
        glStencilFunc(GL_EQUAL, st.level, 0xFF);
        const GLenum pass = st.op == StencilOp::Push ? GL_INCR : st.op == StencilOp::Pop ? GL_DECR : GL_KEEP;
        glStencilOp(GL_KEEP, GL_KEEP, pass);
      } else {
        glDisable(GL_STENCIL_TEST);
      }
      // Lowering the level redraws the mask's shape, which must not paint twice.
      const bool color = st.colorWrite && st.op != StencilOp::Pop;
      glColorMask(color, color, color, color);
      // Quads become indices at six each and then bytes: a firstQuad of 3 starts at 3 * 6 * 4 =
      // 72.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.quadCount * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<size_t>(c.firstQuad) * 6 * sizeof(std::uint32_t)));
      ++calls;
    }
    // Colour clears and later passes obey this mask, so a last command that wrote no colour must
    // not leave it closed.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  return calls;
}

// Creates the map on the first call and replaces its storage when the size changes, which loses
// its contents. A refresh leaves the shadow framebuffer bound.
void Renderer::EnsureShadowTarget(int size) {
  if (shadowTex_ && shadowSize_ == size) return;
  if (!shadowTex_) {
    glGenTextures(1, &shadowTex_);
    glGenFramebuffers(1, &shadowFbo_);
  }
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  // Comparison mode makes a sampler2DShadow lookup return how far the point passes the depth test,
  // 1 for lit, instead of the stored depth.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // There is no colour attachment, and a 3.3 context calls the framebuffer incomplete while a draw
  // or read buffer still names one.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::Error("The shadow map ({0}x{0}) is incomplete", size);
  shadowSize_ = size;
  // The lit shaders sample it on unit 1 from here on.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // Other code binds textures on whichever unit is active and counts on it being 0.
  glActiveTexture(GL_TEXTURE0);
}

// Renders the casters' depth as seen from the sun and stores what the lit program needs to look it
// up. It leaves its own framebuffer and viewport bound, so a target has to be bound again before a
// camera draws.
int Renderer::DrawShadowMap(const DrawList& casters, const ShadowPlan& plan) {
  shadowOn_ = plan.active;
  // Zero parameters switch shadows off in the shader, which returns full light when x is below
  // 0.5; an inactive plan stops there.
  shadowParams_ = Vector4(0);
  if (!plan.active) return 0;
  EnsureShadowTarget(plan.resolution);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, plan.resolution, plan.resolution);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // The shadow map runs from 0 near to 1 far even when the scene's depth is reversed, hence the
  // plain clear value and comparison.
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // Both faces cast, so open meshes (planes, quads) and thin walls still shadow.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth slightly away from the light, more on steep faces, so that rounding
  // does not make lit surfaces shadow themselves.
  glPolygonOffset(1.5f, 2.0f);
  // With clip control the device keeps depth 0..1 as it comes: the map is
  // drawn with a 0..1 projection then, and read back the same way.
  const float r = plan.radius, back = plan.radius + ShadowCasterReach;
  const Matrix4x4 proj = reversedZ_ ? glm::orthoRH_ZO(-r, r, -r, r, 0.0f, back + r) : plan.projection;
  const Matrix4x4 vp = proj * plan.view;
  Matrix4x4 bias(1);
  // Maps clip space to texture space: x = -1 becomes 0, 0 becomes 0.5 and 1 becomes 1. With clip
  // control z already runs from 0 to 1 and is left alone.
  bias = glm::translate(bias, reversedZ_ ? Vector3(0.5f, 0.5f, 0) : Vector3(0.5f));
  bias = glm::scale(bias, reversedZ_ ? Vector3(0.5f, 0.5f, 1) : Vector3(0.5f));
  shadowSample_ = bias * vp;
  shadowSoft_ = plan.soft;
  // In order: on, shadow distance, one texel in uv (1/2048 for a 2048 map) and a normal offset of
  // one and a half texels in world size.
  shadowParams_ = Vector4(1, plan.distance, 1.0f / static_cast<float>(plan.resolution), plan.texelSize() * 1.5f);

  glUseProgram(depth_.id);
  glUniformMatrix4fv(depth_.uViewProj, 1, GL_FALSE, glm::value_ptr(vp));
  int calls = 0;
  const size_t n = casters.items.size();
  for (size_t i = 0; i < n;) {
    const DrawItem& item = casters.items[i];
    size_t j = i + 1;
    while (j < n && item.rangeCount == 0 && casters.items[j].rangeCount == 0 && casters.items[j].mesh == item.mesh) ++j;
    // Line meshes cast no shadow. Materials play no part in this pass, so runs are joined by mesh
    // alone.
    if (item.mesh->topology != Topology::Triangles) {
      i = j;
      continue;
    }
    calls += DrawRun(depth_, casters, i, j, GL_TRIANGLES);
    i = j;
  }
  glBindVertexArray(0);
  // Left on, the offset would shift the depth of the scene drawn next.
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Hard shadows take one sample per pixel; soft ones are filtered by the device.
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  const GLint filter = plan.soft ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  return calls;
}

// Runs one full-screen effect over the camera's rectangle. It returns 0 without drawing when the
// material is not a post effect or the rectangle is empty, otherwise 1.
int Renderer::DrawPostEffect(const Material& m, const Camera& camera) {
  const Shader* shader = m.shader();
  if (!shader->postEffect()) return 0;
  // A post effect other than the crosshatch draws as a tint.
  const Program& p = shader->id() == shader_id::PostCrosshatch ? crosshatch_ : tint_;
  const ScreenRect r = camera.pixelRect();
  const GLint x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
  const GLsizei w = static_cast<GLsizei>(r.width), h = static_cast<GLsizei>(r.height);
  if (w <= 0 || h <= 0) return 0;
  // The effect reads a copy of the camera's pixels and draws over them.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, postSource_);
  // The storage is remade only when the rectangle's size changes. Copy and screen match pixel for
  // pixel, so nearest filtering is exact.
  if (postWidth_ != w || postHeight_ != h) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    postWidth_ = w;
    postHeight_ = h;
  }
  // Copies from the framebuffer bound for reading, so the camera's target must still be bound. The
  // copy is needed because GL leaves sampling a texture that is also being drawn to undefined.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, w, h);
  // The triangle's uv spans the viewport, so this makes 0 to 1 cover exactly the copied rectangle.
  glViewport(x, y, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(p.id);
  const Vector4 res = m.GetVector("_ScreenResolution");
  // Each axis falls back to the camera's own size when the material gives zero or less, which
  // keeps the hatch spacing in pixels.
  glUniform2f(p.uResolution, res.x > 0 ? res.x : float(w), res.y > 0 ? res.y : float(h));
  glUniform1f(p.uTime, m.GetFloat("_TimeX"));
  glUniform1f(p.uDistortion, m.GetFloat("_Distortion", 1.0f));
  glUniform1f(p.uIntensity, m.GetFloat("_Intensity", 1.0f));
  const Color tint = m.color();
  glUniform4f(p.uColor, tint.r, tint.g, tint.b, tint.a);
  glBindVertexArray(postVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  return 1;
}

}  // namespace engine::render::gl
