// The OpenGL 3.3 core renderer. Draw calls are recorded during the frame and executed in
// EndFrame: meshes as instanced batches, every quad-like thing through one dynamic vertex
// buffer. The 3D passes draw into a target of their own (at the render scale), copied into the
// frame under the UI; the frame is the window's back buffer when it has the window's size, else
// a framebuffer object (screenshots headless). With multisampling (on a GPU) everything draws
// into one multisampled target, resolved at the end.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb/stb_image_write.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/render/DriverAllocations.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MipChain.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

namespace engine {

namespace {

constexpr int kMisuseMesh = 8;
constexpr int kMisuseText = 9;
constexpr std::uint64_t kEvictAfterFrames = 600;
constexpr std::size_t kMaxGlyphAtlases = 16;
// The automatic render scale on software GL keeps the 3D pass near this many pixels (540×960).
constexpr float kAutoScenePixels = 540.0f * 960.0f;

// ---- GL helpers ----

GLuint CompileShader(GLenum type, const char* source, const char* name) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Errorf("GlRenderer: {} shader '{}' does not compile: {}", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                    name, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// `defines` go between the #version line and the source (variant switches).
GLuint LinkProgram(const char* vertex, const char* fragment, const char* name, const char* defines = nullptr) {
    const bool prefixed = defines != nullptr;
    const std::string header = std::string("#version 330 core\n") + (defines ? defines : "");
    const std::string vsSource = prefixed ? header + vertex : std::string(vertex);
    const std::string fsSource = prefixed ? header + fragment : std::string(fragment);
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vsSource.c_str(), name);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fsSource.c_str(), name);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Log::Errorf("GlRenderer: program '{}' does not link: {}", name, log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

GLenum DepthFunc(int zTest) {
    switch (zTest) {
        case 1: return GL_NEVER;
        case 2: return GL_LESS;
        case 3: return GL_EQUAL;
        case 5: return GL_GREATER;
        case 6: return GL_NOTEQUAL;
        case 7: return GL_GEQUAL;
        case 0:
        case 8: return GL_ALWAYS;
        default: return GL_LEQUAL;
    }
}

glm::mat4 Affine2DTo3D(const glm::mat3& m) {
    glm::mat4 r(1.0f);
    r[0] = glm::vec4(m[0].x, m[0].y, 0.0f, 0.0f);
    r[1] = glm::vec4(m[1].x, m[1].y, 0.0f, 0.0f);
    r[3] = glm::vec4(m[2].x, m[2].y, 0.0f, 1.0f);
    return r;
}

// ---- Recorded data ----

struct CanvasVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec4 color2;
    glm::vec2 local;
    glm::vec4 fill;
    glm::vec4 params;
    glm::vec3 shape;
};

enum CanvasMode : int { kModeSprite = 0, kModeText = 1, kModePlain = 2, kModeSoftDot = 3 };

// A run of canvas quads drawn with one call. A texture of 0 means "not needed yet", so plain
// quads and text merge with sprite runs.
struct CanvasBatch {
    std::uint32_t firstQuad = 0;
    std::uint32_t quadCount = 0;
    GLuint spriteTexture = 0;
    GLuint glyphTexture = 0;
    int clip = -1;  // index into clipRects_, -1 none
    std::uint32_t pass = 0;
    int variant = 0;  // CanvasVariant: every quad of a batch needs the same shader
};

// Per-instance data of a mesh draw; the material's colours travel here so that renderers with
// their own material copies still batch together.
struct MeshInstance {
    glm::mat4 model;
    glm::vec4 tint;
    glm::vec4 emission;
    glm::vec3 normal[3];  // turns normals as the model matrix turns surfaces (its cofactors)
};

// The cofactor matrix turns normals as the inverse transpose does, up to a positive scale (the
// shader normalises) once the sign of a mirroring transform is taken out; unlike an inverse it
// is defined for every matrix. Made once per draw rather than once per vertex.
void NormalMatrix(const glm::mat4& model, glm::vec3 (&out)[3]) {
    const glm::vec3 c0(model[0]), c1(model[1]), c2(model[2]);
    out[0] = glm::cross(c1, c2);
    out[1] = glm::cross(c2, c0);
    out[2] = glm::cross(c0, c1);
    if (glm::dot(c0, out[0]) < 0.0f)
        for (glm::vec3& c : out) c = -c;
}

struct MeshItem {
    const Mesh* mesh;
    const Material* material;  // representative of its batch: texture and render state
    MeshInstance instance;
    std::uint64_t stateKey;    // equal keys draw with identical GL state
    std::uint32_t pass;
    std::uint32_t order;
};

// Shader, cull, depth write, depth test and main texture packed so that sorting by the key
// groups draws that need no state change between them.
// How far the crack pattern has spread, 0..1: the overlay's "_DestroyAmount", or a model's
// "_DestroyStage" (-1 none, 0..9).
float CrackAmount(const Material& m) {
    if (m.Shader() == ShaderKind::Cracks) return std::clamp(m.GetFloat("_DestroyAmount", 0.0f), 0.0f, 1.0f);
    const int stage = m.GetInt("_DestroyStage", -1);
    return stage < 0 ? 0.0f : static_cast<float>(std::min(stage, 9) + 1) / 10.0f;
}

std::uint64_t StateKey(const Material& m, bool transparent) {
    const auto& texture = m.MainTexture();
    const std::uint64_t textureId = texture ? texture->Id() : 0;
    const auto shader = static_cast<std::uint64_t>(m.Shader()) & 7u;
    const auto cull = static_cast<std::uint64_t>(m.GetInt("_Cull", 2)) & 3u;
    const auto zWrite = static_cast<std::uint64_t>(m.GetInt("_ZWrite", transparent ? 0 : 1) != 0 ? 1 : 0);
    const auto zTest = static_cast<std::uint64_t>(m.GetInt("_ZTest", 4)) & 15u;
    const auto cracks = static_cast<std::uint64_t>(m.Shader() != ShaderKind::Cracks && m.GetInt("_DestroyStage", -1) >= 0);
    return shader << 61 | cull << 59 | zWrite << 58 | zTest << 54 | cracks << 53 |
           (textureId & ((std::uint64_t{1} << 53) - 1));
}

enum LitVariant : int { kLitPlain = 0, kLitTextured, kLitCracks, kLitOverlay, kLitVariants };

// Canvas shader variants, one per kind of quad. Software GL pays for every pixel of every code
// path a shader holds (it runs both sides of a branch), and plain and sprite quads drawn with a
// shader that does nothing else take its fast path, so kinds never share a batch.
enum CanvasVariant : int {
    kCanvasPlain = 0,  // a colour
    kCanvasSprite,     // a texture times a colour
    kCanvasText,       // signed-distance glyphs
    kCanvasShapes,     // fills and rounded corners (of colours, sprites)
    kCanvasGeneral,    // soft dots and additive sprites (particles, shadow discs)
    kCanvasVariants
};

int LitVariantFor(std::uint64_t stateKey) {
    if ((stateKey >> 61) == static_cast<std::uint64_t>(ShaderKind::Cracks)) return kLitOverlay;
    if (stateKey >> 53 & 1u) return kLitCracks;
    return (stateKey & ((std::uint64_t{1} << 53) - 1)) != 0 ? kLitTextured : kLitPlain;  // a main texture
}

enum class ItemKind : std::uint8_t { Mesh, Canvas };

struct TransparentItem {
    ItemKind kind;
    std::uint32_t pass;
    float depth;
    std::uint32_t order;
    std::uint32_t index;  // mesh item or canvas batch
};

struct Pass {
    bool is3D = false;
    CameraView camera;
    Lighting lighting;
    glm::mat4 viewProj{1.0f};
    glm::vec4 pixelRect{0.0f};
    float pixelsPerUnitAtOne = 1.0f;  // perspective: screen px per world unit at distance 1
};

// Meshes of at least this many triangles drawn once (not instanced) are culled triangle by
// triangle: a cave around the camera has most of its triangles out of view, and software GL
// shades every vertex and sets up every triangle on the main thread before it clips them away.
constexpr std::size_t kCulledMeshTriangles = 1024;

struct MeshGpu {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    std::uint32_t version = 0;
    std::uint64_t lastUsed = 0;
    bool valid = false;
    // Large meshes: each triangle's bounding sphere (local centre, radius), and the triangles
    // in view of the last model-view-projection they were culled for.
    std::vector<glm::vec4> spheres;
    GLuint visibleIbo = 0;
    GLsizei visibleCount = -1;
    glm::mat4 visibleFor{0.0f};
    int visibleCull = 0;
};

struct TextureGpu {
    GLuint texture = 0;
    std::uint32_t version = 0;
    std::uint64_t lastUsed = 0;
};

struct AtlasSlot {
    FontFace face;
    std::unique_ptr<GlyphAtlas> atlas;
    GLuint texture = 0;
    std::uint64_t lastUsed = 0;
};

class GlRenderer final : public Renderer {
public:
    GlRenderer(Window& window, const GlRendererOptions& options) : window_(window) {
        // Software rasterisers pay for every sample; a GPU barely notices.
        const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const std::string_view name = rendererName ? rendererName : "";
        const bool software = name.find("llvmpipe") != std::string_view::npos ||
                              name.find("softpipe") != std::string_view::npos ||
                              name.find("SwiftShader") != std::string_view::npos;
        software_ = software;
        samples_ = options.msaaSamples >= 0 ? options.msaaSamples : (window.IsHeadless() || software ? 0 : 4);
        SetRenderScale(options.renderScale);
        baseInstance_ = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples_ = std::clamp(samples_, 0, static_cast<int>(maxSamples));
        meshItems_.reserve(2048);
        opaqueOrder_.reserve(2048);
        transparent_.reserve(1024);
        instances_.reserve(2048);
        vertices_.reserve(16384);
        batches_.reserve(512);
        passes_.reserve(8);
        clipRects_.reserve(64);
        meshCache_.reserve(512);
        textureCache_.reserve(64);
    }

    ~GlRenderer() override {
        window_.MakeCurrent();
        if (drawnFence_) glDeleteSync(drawnFence_);
        for (auto& [id, gpu] : meshCache_) DeleteMesh(gpu);
        for (auto& [id, gpu] : textureCache_) glDeleteTextures(1, &gpu.texture);
        for (AtlasSlot& slot : atlases_) glDeleteTextures(1, &slot.texture);
        GLuint textures[] = {whiteTexture_, dotTexture_};
        glDeleteTextures(2, textures);
        GLuint buffers[] = {instanceVbo_, canvasVbo_, quadIbo_};
        glDeleteBuffers(3, buffers);
        GLuint arrays[] = {canvasVao_, emptyVao_};
        glDeleteVertexArrays(2, arrays);
        DeleteTargets();
        for (const LitProgram& lp : lit_) glDeleteProgram(lp.id);
        for (const CanvasProgram& cp : canvas_) glDeleteProgram(cp.id);
        glDeleteProgram(skyProgram_);
        glDeleteProgram(copyProgram_);
    }

    bool Initialise() {
        static constexpr const char* kLitDefines[kLitVariants] = {"", "#define TEXTURED 1\n", "#define CRACKS 1\n#define TEXTURED 1\n",
                                                                  "#define CRACK_OVERLAY 1\n"};
        for (int v = 0; v < kLitVariants; ++v) {
            LitProgram& lp = lit_[v];
            lp.id = LinkProgram(glsl::kLitVertex, glsl::kLitFragment, "lit", kLitDefines[v]);
            if (!lp.id) return false;
            lp.viewProj = glGetUniformLocation(lp.id, "uViewProj");
            lp.cameraPos = glGetUniformLocation(lp.id, "uCameraPos");
            lp.toLight = glGetUniformLocation(lp.id, "uToLight");
            lp.keyColor = glGetUniformLocation(lp.id, "uKeyColor");
            lp.ambientSky = glGetUniformLocation(lp.id, "uAmbientSky");
            lp.ambientGround = glGetUniformLocation(lp.id, "uAmbientGround");
            lp.fogColor = glGetUniformLocation(lp.id, "uFogColor");
            lp.fog = glGetUniformLocation(lp.id, "uFog");
            lp.unlit = glGetUniformLocation(lp.id, "uUnlit");
            lp.blend = glGetUniformLocation(lp.id, "uBlend");
            glUseProgram(lp.id);
            glUniform1i(glGetUniformLocation(lp.id, "uTexture"), 0);
        }
        static constexpr const char* kCanvasDefines[kCanvasVariants] = {
            "#define PLAIN 1\n", "#define SPRITE 1\n", "#define TEXT 1\n", "#define SHAPES 1\n", ""};
        for (int v = 0; v < kCanvasVariants; ++v) {
            CanvasProgram& cp = canvas_[v];
            cp.id = LinkProgram(glsl::kCanvasVertex, glsl::kCanvasFragment, "canvas", kCanvasDefines[v]);
            if (!cp.id) return false;
            cp.matrix = glGetUniformLocation(cp.id, "uMatrix");
            glUseProgram(cp.id);
            glUniform1i(glGetUniformLocation(cp.id, "uSprite"), 0);
            glUniform1i(glGetUniformLocation(cp.id, "uGlyphs"), 1);
        }
        skyProgram_ = LinkProgram(glsl::kSkyVertex, glsl::kSkyFragment, "sky");
        if (!skyProgram_) return false;
        skyTop_ = glGetUniformLocation(skyProgram_, "uTop");
        skyBottom_ = glGetUniformLocation(skyProgram_, "uBottom");
        copyProgram_ = LinkProgram(glsl::kCopyVertex, glsl::kCopyFragment, "copy");
        if (!copyProgram_) return false;
        glUseProgram(copyProgram_);
        glUniform1i(glGetUniformLocation(copyProgram_, "uScene"), 0);
        glUseProgram(0);

        const std::uint8_t white[4] = {255, 255, 255, 255};
        whiteTexture_ = CreateTexture(1, 1, white, GL_RGBA, false, false);
        // A soft round dot for particles without a sprite (premultiplied white).
        constexpr int kDot = 64;
        std::vector<std::uint8_t> dot(kDot * kDot * 4);
        for (int y = 0; y < kDot; ++y) {
            for (int x = 0; x < kDot; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / kDot * 2.0f - 1.0f;
                const float dy = (static_cast<float>(y) + 0.5f) / kDot * 2.0f - 1.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                const auto v = static_cast<std::uint8_t>(std::lround(std::pow(a, 1.5f) * 255.0f));
                std::fill_n(dot.begin() + (y * kDot + x) * 4, 4, v);
            }
        }
        dotTexture_ = CreateTexture(kDot, kDot, dot.data(), GL_RGBA, true, false);

        glGenBuffers(1, &instanceVbo_);
        glGenBuffers(1, &canvasVbo_);
        glGenBuffers(1, &quadIbo_);
        glGenVertexArrays(1, &emptyVao_);
        glGenVertexArrays(1, &canvasVao_);
        glBindVertexArray(canvasVao_);
        glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);
        const auto stride = static_cast<GLsizei>(sizeof(CanvasVertex));
        const auto attrib = [&](GLuint index, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        };
        attrib(0, 3, offsetof(CanvasVertex, position));
        attrib(1, 2, offsetof(CanvasVertex, uv));
        attrib(2, 4, offsetof(CanvasVertex, color));
        attrib(3, 4, offsetof(CanvasVertex, color2));
        attrib(4, 2, offsetof(CanvasVertex, local));
        attrib(5, 4, offsetof(CanvasVertex, fill));
        attrib(6, 4, offsetof(CanvasVertex, params));
        attrib(7, 3, offsetof(CanvasVertex, shape));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
        EnsureQuadIndices(4096);
        glBindVertexArray(0);

        if (glGetError() != GL_NO_ERROR) {
            Log::Error("GlRenderer: GL reported an error while setting up");
            return false;
        }
        Log::Infof("GlRenderer: ready, {} samples per pixel", samples_);
        return true;
    }

    bool IsNull() const override { return false; }

    // ---- Readback ----

    bool Screenshot(const std::string& path) override {
        if (targetSize_.x <= 0 || FrameCount() == 0) {
            Log::Errorf("Renderer: no finished frame to save as '{}'", path);
            return false;
        }
        window_.MakeCurrent();
        const int w = targetSize_.x, h = targetSize_.y;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
        BindFinishedFrameForReading();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3u);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4u;
            std::uint8_t* dst = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3u;
            for (int x = 0; x < w; ++x) {
                dst[x * 3 + 0] = src[x * 4 + 0];
                dst[x * 3 + 1] = src[x * 4 + 1];
                dst[x * 3 + 2] = src[x * 4 + 2];
            }
        }
        // Encoded in memory and written with every error checked: the file writer of the PNG
        // library reports success on a full disk.
        std::string png;
        const auto append = [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        };
        std::string error;
        if (!stbi_write_png_to_func(append, &png, w, h, 3, rgb.data(), w * 3) || png.empty()) {
            error = "the picture could not be encoded";
        } else if (WriteFileAtomically(path, png, error)) {
            return true;
        }
        Log::Errorf("Renderer: cannot write screenshot '{}': {}", path, error);
        return false;
    }

    glm::u8vec4 ReadPixel(glm::ivec2 screen) override {
        if (screen.x < 0 || screen.y < 0 || screen.x >= targetSize_.x || screen.y >= targetSize_.y)
            return glm::u8vec4(0);
        window_.MakeCurrent();
        glm::u8vec4 pixel(0);
        BindFinishedFrameForReading();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(screen.x, screen.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, glm::value_ptr(pixel));
        return pixel;
    }

    bool StillDrawing() override {
        fenceNextFrame_ = true;  // only frames someone asks about are fenced (a fence is a driver allocation)
        if (!drawnFence_) return false;
        window_.MakeCurrent();
        if (glClientWaitSync(drawnFence_, 0, 0) == GL_TIMEOUT_EXPIRED) return true;
        glDeleteSync(drawnFence_);
        drawnFence_ = nullptr;
        return false;
    }

    void Finish() override {
        window_.MakeCurrent();
        glFinish();
    }

protected:
    // ---- Recording ----

    void OnBeginFrame(glm::ivec2 size) override {
        window_.MakeCurrent();
        if (swapPending_) {
            // The last frame stayed in the back buffer until now, readable by screenshots, while
            // the rasteriser finished it alongside this frame's game update.
            window_.Swap();
            swapPending_ = false;
        }
        ++frame_;
        drawSize_ = size;
        frameScale_ = SceneScaleFor(size);
        sceneSize_ = glm::max(glm::ivec2(1), glm::ivec2(glm::round(glm::vec2(size) * frameScale_)));
        if (frameScale_ >= 1.0f || sceneSize_ == size) {
            frameScale_ = 1.0f;
            sceneSize_ = size;
        }
        FrameStats().renderScale = frameScale_;
        meshItems_.clear();
        opaqueOrder_.clear();
        transparent_.clear();
        instances_.clear();
        vertices_.clear();
        batches_.clear();
        passes_.clear();
        clipRects_.clear();
        discBatches_.clear();
        currentClip_ = -1;
        batchGroup_ = CanvasGroup::None;
        order_ = 0;
    }

    void OnBegin3D(const CameraView& camera, const Lighting& lighting) override {
        Pass& pass = passes_.emplace_back();
        pass.is3D = true;
        pass.camera = camera;
        pass.camera.rotation = glm::normalize(camera.rotation);
        pass.lighting = lighting;
        const glm::vec2 screen(drawSize_);
        pass.pixelRect = CameraPixelRect(camera, screen);
        pass.viewProj = ViewProjectionMatrix(pass.camera, screen);
        if (camera.projection == Projection::Perspective) {
            const float fov = glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f));
            pass.pixelsPerUnitAtOne = pass.pixelRect.w / (2.0f * std::tan(fov * 0.5f));
        } else {
            pass.pixelsPerUnitAtOne = pass.pixelRect.w / (2.0f * std::max(camera.orthographicSize, 1e-4f));
        }
        pass.pixelsPerUnitAtOne *= frameScale_;  // world text is drawn for the pixels it lands on
        cameraRight_ = pass.camera.Right();
        cameraUp_ = pass.camera.Up();
        cameraForward_ = pass.camera.Forward();
    }

    void OnBegin2D() override {
        Pass& pass = passes_.emplace_back();
        pass.is3D = false;
        pass.viewProj = glm::ortho(0.0f, static_cast<float>(drawSize_.x), 0.0f, static_cast<float>(drawSize_.y));
        currentClip_ = -1;
    }

    void OnDrawMesh(const Mesh& mesh, const Material& material, const glm::mat4& model) override {
        const auto pass = CurrentPass();
        const auto index = static_cast<std::uint32_t>(meshItems_.size());
        const bool transparent = material.IsTransparent();
        MeshInstance instance{model, material.GetColor("_Color", glm::vec4(1.0f)),
                              material.GetColor("_EmissionColor", glm::vec4(0.0f))};
        instance.emission.w = CrackAmount(material);
        NormalMatrix(model, instance.normal);
        meshItems_.push_back(MeshItem{&mesh, &material, instance, StateKey(material, transparent), pass, order_++});
        if (material.IsTransparent()) {
            const glm::vec3 center = glm::vec3(model * glm::vec4(mesh.LocalBounds().Center(), 1.0f));
            transparent_.push_back(TransparentItem{ItemKind::Mesh, pass, ViewDepth(center), order_, index});
        } else {
            opaqueOrder_.push_back(index);
        }
    }

    void OnDrawShadowDisc(glm::vec3 position, float radius, float alpha) override {
        // Discs lie just above their plane so they do not fight with the ground's depth.
        const glm::vec3 c = position + glm::vec3(0.0f, 0.01f, 0.0f);
        const glm::vec3 x(radius, 0.0f, 0.0f), z(0.0f, 0.0f, radius);
        const glm::vec4 color(0.05f, 0.04f, 0.08f, alpha);
        BeginCanvasItem(0, 0, CanvasGroup::ShadowDisc, kCanvasGeneral);
        const glm::vec3 corners[4] = {c - x - z, c + x - z, c + x + z, c - x + z};
        PushQuad(corners, glm::vec2(0.0f), glm::vec2(1.0f), color, kModeSoftDot, {});
        ++FrameStats().quads;
    }

    void OnDrawParticles(const ParticleSystem& system) override {
        const ParticleSettings& settings = system.Settings();
        const Sprite* sprite = settings.sprite;
        const GLuint texture = sprite && sprite->texture ? TextureFor(*sprite->texture) : dotTexture_;
        const glm::vec2 uv0 = sprite ? sprite->uvMin : glm::vec2(0.0f);
        const glm::vec2 uv1 = sprite ? sprite->uvMax : glm::vec2(1.0f);
        QuadExtras extras;
        extras.additive = settings.blend == ParticleBlend::Additive;
        const std::uint32_t batch =
            BeginCanvasItem(texture, 0, CanvasGroup::Transparent, extras.additive ? kCanvasGeneral : kCanvasSprite);
        for (const Particle& p : system.Particles()) {
            const float half = p.size * 0.5f;
            const float angle = glm::radians(p.rotation);
            const float cs = std::cos(angle) * half, sn = std::sin(angle) * half;
            const glm::vec3 r = cameraRight_ * cs + cameraUp_ * sn;
            const glm::vec3 u = -cameraRight_ * sn + cameraUp_ * cs;
            const glm::vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u,
                                          p.position - r + u};
            PushQuad(corners, uv0, uv1, p.color, kModeSprite, extras);
        }
        EndTransparentCanvasItem(batch, system.Position());
    }

    void OnDrawWorldText(std::string_view text, const glm::mat4& model, const TextStyle& style,
                         float wrapWidth) override {
        const Pass& pass = passes_.back();
        const glm::vec3 origin(model[3]);
        const float scale = glm::length(glm::vec3(model[1]));
        float ppu = pass.pixelsPerUnitAtOne;
        if (pass.camera.projection == Projection::Perspective)
            ppu /= std::max(ViewDepth(origin), std::max(pass.camera.nearClip, 1e-3f));
        Rect rect{0.0f, 0.0f, wrapWidth, 0.0f};
        if (style.align == TextAlign::Center) rect.x = -wrapWidth * 0.5f;
        else if (style.align == TextAlign::Right) rect.x = -wrapWidth;
        TextStyle local = style;
        local.wrap = wrapWidth > 0.0f;
        const std::uint32_t first = static_cast<std::uint32_t>(batches_.size());
        EmitText(text, rect, local, model, style.size * scale * ppu, CanvasGroup::Transparent);
        // One text may have opened several batches (a new atlas); each is its own sorted item.
        for (std::uint32_t b = first; b < batches_.size(); ++b) EndTransparentCanvasItem(b, origin);
    }

    void OnDrawWorldQuad(const UiQuad& quad, const glm::mat4& model) override {
        const std::uint32_t first = static_cast<std::uint32_t>(batches_.size());
        EmitQuad(quad, model * Affine2DTo3D(quad.transform), CanvasGroup::Transparent);
        const glm::vec3 center(model * Affine2DTo3D(quad.transform) * glm::vec4(quad.rect.Center(), 0.0f, 1.0f));
        for (std::uint32_t b = first; b < batches_.size(); ++b) EndTransparentCanvasItem(b, center);
    }

    void OnDrawQuad(const UiQuad& quad) override { EmitQuad(quad, Affine2DTo3D(quad.transform), CanvasGroup::Screen); }

    void OnDrawText(std::string_view text, const Rect& rect, const TextStyle& style,
                    const glm::mat3& transform) override {
        const float scale = std::sqrt(std::abs(transform[0].x * transform[1].y - transform[1].x * transform[0].y));
        EmitText(text, rect, style, Affine2DTo3D(transform), style.size * scale, CanvasGroup::Screen);
    }

    void OnClipChanged(const Rect* clip) override {
        if (!clip) {
            currentClip_ = -1;
            return;
        }
        currentClip_ = static_cast<int>(clipRects_.size());
        clipRects_.push_back(*clip);
    }

    // ---- Execution ----

    void OnEndFrame() override {
        const bool windowed = !window_.IsHeadless();
        // In a window on the same size, the frame is drawn where it is shown: no copy into it.
        direct_ = windowed && window_.DrawableSize() == drawSize_;
        const bool has3D = std::any_of(passes_.begin(), passes_.end(), [](const Pass& p) { return p.is3D; });
        const bool scaled = frameScale_ < 1.0f && has3D;
        // A scaled 3D picture is smoothed by its upscale; multisampling it would cost for nothing.
        const bool msaa = samples_ > 0 && !scaled;
        // Without multisampling the 3D passes draw into a target of their own, which is then
        // copied (or stretched) under the UI: the frame itself then has no depth buffer, and a
        // colour-only frame in the window's byte order is what lets software GL take its fast
        // path for the copy and for the UI's plain and sprite quads.
        const bool separateScene = !msaa && has3D;
        if (msaa) EnsureTarget(msaa_, drawSize_, samples_, true);
        else ReleaseTarget(msaa_);
        if (!direct_) EnsureTarget(resolve_, drawSize_, 0, false);
        else ReleaseTarget(resolve_);
        if (separateScene) EnsureTarget(scene_, sceneSize_, 0, true);
        else ReleaseTarget(scene_);
        const GLuint finalFbo = msaa ? msaa_.fbo : direct_ ? 0 : resolve_.fbo;
        targetSize_ = drawSize_;
        UploadGlyphAtlases();
        SortAndBuildInstances();
        UploadCanvasVertices();

        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        // Mirrored view (see Camera.h): outward-facing triangles arrive clockwise on screen.
        glFrontFace(GL_CW);
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        // Every target starts with one whole clear, which software GL does almost for free, while
        // a partial clear is a pass of its own. A first camera that fills the frame with a solid
        // colour has its clear folded into it.
        const bool folded = !passes_.empty() && passes_[0].is3D && passes_[0].camera.clear == ClearMode::SolidColor &&
                            CoversFrame(passes_[0].pixelRect);
        const glm::vec4 black(0.0f, 0.0f, 0.0f, 1.0f);
        const glm::vec4 firstColor = folded ? glm::vec4(glm::vec3(passes_[0].camera.backgroundColor), 1.0f) : black;
        // The frame needs no clear of its own when the 3D picture is copied over all of it first.
        const bool copiedFirst = separateScene && passes_[0].is3D;
        if (!copiedFirst) ClearWhole(finalFbo, msaa ? firstColor : black);

        bool inScene = false;    // the 3D target holds passes not yet copied into the frame
        bool overUi = false;     // ... drawn after the UI, so laid over it rather than copied
        bool fresh = true;     // the 3D target holds nothing but its clear
        std::size_t opaqueCursor = 0, transparentCursor = 0, batchCursor = 0;
        for (std::uint32_t p = 0; p < passes_.size(); ++p) {
            const Pass& pass = passes_[p];
            if (pass.is3D) {
                glm::vec2 toTarget(1.0f);
                if (separateScene) {
                    if (!inScene) {
                        // 3D after the UI (rare) starts from transparent and is laid over it.
                        ClearWhole(scene_.fbo, p == 0 ? firstColor : glm::vec4(0.0f));
                        inScene = fresh = true;
                        overUi = p != 0;
                    }
                    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
                    toTarget = glm::vec2(sceneSize_) / glm::vec2(drawSize_);
                } else {
                    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
                }
                DrawPass3D(p, pass, opaqueCursor, transparentCursor, toTarget, fresh, fresh && p == 0 && folded);
            } else {
                if (inScene) CopySceneInto(finalFbo, overUi);
                inScene = false;
                glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
                DrawPass2D(p, batchCursor);
            }
            fresh = false;
        }
        if (inScene) CopySceneInto(finalFbo, overUi);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);

        if (msaa) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, direct_ ? 0 : resolve_.fbo);
            glBlitFramebuffer(0, 0, drawSize_.x, drawSize_.y, 0, 0, drawSize_.x, drawSize_.y, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        }
        if (windowed) {
            if (!direct_) Present();
            // Starts the rasteriser on it now; the swap waits for the next frame (see OnBeginFrame).
            if (fenceNextFrame_) {
                if (drawnFence_) glDeleteSync(drawnFence_);
                drawnFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
                fenceNextFrame_ = false;
            }
            glFlush();
            swapPending_ = true;
        }
        glBindVertexArray(0);
        glUseProgram(0);
        if (frame_ % 120 == 0) EvictUnused();
    }

private:
    enum class CanvasGroup { None, Screen, ShadowDisc, Transparent };

    struct QuadExtras {
        glm::vec4 color2{0.0f};
        glm::vec4 fill{0.0f};
        glm::vec3 shape{0.0f};
        float textEdge = 0.502f;
        bool additive = false;
    };

    struct LitProgram {
        GLuint id = 0;
        GLint viewProj = -1, cameraPos = -1, toLight = -1, keyColor = -1, ambientSky = -1, ambientGround = -1,
              fogColor = -1, fog = -1, unlit = -1, blend = -1;
    };
    struct CanvasProgram {
        GLuint id = 0;
        GLint matrix = -1;
    };

    std::uint32_t CurrentPass() const { return static_cast<std::uint32_t>(passes_.size() - 1); }

    // Non-finite input (a broken transform) sorts as depth 0 instead of breaking the sort.
    float ViewDepth(glm::vec3 world) const {
        const float depth = glm::dot(world - passes_.back().camera.position, cameraForward_);
        return std::isfinite(depth) ? depth : 0.0f;
    }

    // Starts (or continues) a canvas batch that can take the given textures (0: any) and drawn
    // with the given shader variant.
    std::uint32_t BeginCanvasItem(GLuint spriteTexture, GLuint glyphTexture, CanvasGroup group, int variant) {
        const std::uint32_t pass = CurrentPass();
        const int clip = group == CanvasGroup::Screen ? currentClip_ : -1;
        const auto quadCount = static_cast<std::uint32_t>(vertices_.size() / 4);
        // World items are sorted individually, so they never merge; discs and screen items do.
        if (group != CanvasGroup::Transparent && !batches_.empty() && batchGroup_ == group) {
            CanvasBatch& last = batches_.back();
            const bool contiguous = last.firstQuad + last.quadCount == quadCount;
            const bool texturesFit = (spriteTexture == 0 || last.spriteTexture == 0 || last.spriteTexture == spriteTexture) &&
                                     (glyphTexture == 0 || last.glyphTexture == 0 || last.glyphTexture == glyphTexture);
            // Software GL pays for each pixel far more than for a draw call: a batch is never
            // widened to a shader with more in it.
            if (contiguous && last.pass == pass && last.clip == clip && texturesFit && last.variant == variant) {
                if (spriteTexture) last.spriteTexture = spriteTexture;
                if (glyphTexture) last.glyphTexture = glyphTexture;
                return static_cast<std::uint32_t>(batches_.size() - 1);
            }
        }
        CanvasBatch batch;
        batch.firstQuad = quadCount;
        batch.spriteTexture = spriteTexture;
        batch.glyphTexture = glyphTexture;
        batch.clip = clip;
        batch.pass = pass;
        batch.variant = variant;
        batches_.push_back(batch);
        batchGroup_ = group;
        if (group == CanvasGroup::ShadowDisc) discBatches_.push_back(static_cast<std::uint32_t>(batches_.size() - 1));
        return static_cast<std::uint32_t>(batches_.size() - 1);
    }

    void EndTransparentCanvasItem(std::uint32_t batch, glm::vec3 reference) {
        if (batches_[batch].quadCount == 0) return;
        transparent_.push_back(TransparentItem{ItemKind::Canvas, batches_[batch].pass, ViewDepth(reference), order_++, batch});
        batchGroup_ = CanvasGroup::None;  // the next item opens its own batch
    }

    void PushQuad(const glm::vec3 (&corners)[4], glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color, int mode,
                  const QuadExtras& extras, glm::vec2 local0 = glm::vec2(0.0f), glm::vec2 local1 = glm::vec2(1.0f)) {
        const glm::vec2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
        const glm::vec2 locals[4] = {local0, {local1.x, local0.y}, local1, {local0.x, local1.y}};
        const glm::vec4 params(static_cast<float>(mode), extras.additive ? 1.0f : 0.0f, extras.textEdge, 0.0f);
        for (int i = 0; i < 4; ++i)
            vertices_.push_back(CanvasVertex{corners[i], uvs[i], color, extras.color2, locals[i], extras.fill, params,
                                             extras.shape});
        ++batches_.back().quadCount;
    }

    // A rounded screen quad as pieces: the corners and a thin band along the edges run the
    // corner mask, the inside (most of the pixels) is a plain or sprite quad. The band is wide
    // enough that the mask is exactly 1 inside it, so the picture is what one masked quad gives.
    // False when the quad is too small or too squeezed to be worth it.
    bool EmitRoundedInPieces(const UiQuad& quad, const glm::mat4& toTarget, GLuint texture, int insideVariant) {
        const Rect& r = quad.rect;
        if (!(r.width > 0.0f) || !(r.height > 0.0f)) return false;
        const float radius = std::min(quad.cornerRadius, 0.5f * std::min(r.width, r.height));
        // Local units per screen pixel, bounded above for any rotation or shear.
        const glm::vec2 c0(toTarget[0]), c1(toTarget[1]);
        const float det = std::abs(c0.x * c1.y - c0.y * c1.x);
        if (!(det > 1e-8f)) return false;
        const float band = 1.5f * std::sqrt(glm::dot(c0, c0) + glm::dot(c1, c1)) / det;
        if (!(radius > band) || !(r.width > 2.0f * radius) || !(r.height > 2.0f * radius)) return false;

        const Sprite* sprite = texture ? quad.sprite : nullptr;
        const glm::vec2 uv0 = sprite ? sprite->uvMin : glm::vec2(0.0f);
        const glm::vec2 uv1 = sprite ? sprite->uvMax : glm::vec2(1.0f);
        const int mode = sprite ? kModeSprite : kModePlain;
        QuadExtras extras;
        extras.shape = glm::vec3(r.width, r.height, quad.cornerRadius);
        const auto piece = [&](float x0, float y0, float x1, float y1, const QuadExtras& e) {
            const glm::vec2 l0((x0 - r.x) / r.width, (y0 - r.y) / r.height);
            const glm::vec2 l1((x1 - r.x) / r.width, (y1 - r.y) / r.height);
            const auto place = [&](float x, float y) { return glm::vec3(toTarget * glm::vec4(x, y, 0.0f, 1.0f)); };
            const glm::vec3 corners[4] = {place(x0, y0), place(x1, y0), place(x1, y1), place(x0, y1)};
            PushQuad(corners, glm::mix(uv0, uv1, l0), glm::mix(uv0, uv1, l1), quad.color, mode, e, l0, l1);
        };
        const float x0 = r.x, x1 = r.Right(), y0 = r.y, y1 = r.Top();
        const float R = radius;
        // The masked ring: four corners, four thin edges between them.
        BeginCanvasItem(texture, 0, CanvasGroup::Screen, kCanvasShapes);
        piece(x0, y0, x0 + R, y0 + R, extras);
        piece(x1 - R, y0, x1, y0 + R, extras);
        piece(x1 - R, y1 - R, x1, y1, extras);
        piece(x0, y1 - R, x0 + R, y1, extras);
        piece(x0 + R, y0, x1 - R, y0 + band, extras);
        piece(x0 + R, y1 - band, x1 - R, y1, extras);
        piece(x0, y0 + R, x0 + band, y1 - R, extras);
        piece(x1 - band, y0 + R, x1, y1 - R, extras);
        // The inside: a cross of three quads.
        BeginCanvasItem(texture, 0, CanvasGroup::Screen, insideVariant);
        const QuadExtras none;
        piece(x0 + band, y0 + R, x1 - band, y1 - R, none);
        piece(x0 + R, y0 + band, x1 - R, y0 + R, none);
        piece(x0 + R, y1 - R, x1 - R, y1 - band, none);
        return true;
    }

    void EmitQuad(const UiQuad& quad, const glm::mat4& toTarget, CanvasGroup group) {
        const Sprite* sprite = quad.sprite && quad.sprite->texture ? quad.sprite : nullptr;
        const GLuint texture = sprite ? TextureFor(*sprite->texture) : 0;
        const bool fills = quad.fill != FillMethod::None && quad.fillAmount < 1.0f;
        const bool sliced = quad.sliced && sprite && sprite->HasBorder();
        const bool shapes = !sliced && (fills || quad.cornerRadius > 0.0f);
        const int flat = sprite ? kCanvasSprite : kCanvasPlain;
        const Rect& r = quad.rect;
        const auto place = [&](float x, float y) { return glm::vec3(toTarget * glm::vec4(x, y, 0.0f, 1.0f)); };
        const int mode = sprite ? kModeSprite : kModePlain;
        const glm::vec2 uv0 = sprite ? sprite->uvMin : glm::vec2(0.0f);
        const glm::vec2 uv1 = sprite ? sprite->uvMax : glm::vec2(1.0f);
        if (group == CanvasGroup::Screen && shapes && !fills && EmitRoundedInPieces(quad, toTarget, texture, flat)) {
            ++FrameStats().quads;
            return;
        }
        BeginCanvasItem(texture, 0, group, shapes ? kCanvasShapes : flat);

        if (quad.sliced && sprite && sprite->HasBorder() && r.width > 0.0f && r.height > 0.0f) {
            // Border sizes in rect units, shrunk together when the rect is smaller than both.
            float bl = sprite->border.x * quad.sliceScale, bb = sprite->border.y * quad.sliceScale;
            float br = sprite->border.z * quad.sliceScale, bt = sprite->border.w * quad.sliceScale;
            if (bl + br > r.width) {
                const float k = r.width / (bl + br);
                bl *= k, br *= k;
            }
            if (bb + bt > r.height) {
                const float k = r.height / (bb + bt);
                bb *= k, bt *= k;
            }
            const glm::vec2 uvPerPixel = (sprite->uvMax - sprite->uvMin) / glm::max(sprite->size, glm::vec2(1.0f));
            const float xs[4] = {r.x, r.x + bl, r.Right() - br, r.Right()};
            const float ys[4] = {r.y, r.y + bb, r.Top() - bt, r.Top()};
            const float us[4] = {uv0.x, uv0.x + sprite->border.x * uvPerPixel.x, uv1.x - sprite->border.z * uvPerPixel.x,
                                 uv1.x};
            const float vs[4] = {uv0.y, uv0.y + sprite->border.y * uvPerPixel.y, uv1.y - sprite->border.w * uvPerPixel.y,
                                 uv1.y};
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i < 3; ++i) {
                    if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                    const glm::vec3 corners[4] = {place(xs[i], ys[j]), place(xs[i + 1], ys[j]), place(xs[i + 1], ys[j + 1]),
                                                  place(xs[i], ys[j + 1])};
                    PushQuad(corners, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, quad.color, mode, {},
                             {(xs[i] - r.x) / r.width, (ys[j] - r.y) / r.height},
                             {(xs[i + 1] - r.x) / r.width, (ys[j + 1] - r.y) / r.height});
                }
            }
        } else {
            QuadExtras extras;
            extras.fill = glm::vec4(static_cast<float>(quad.fill), static_cast<float>(quad.fillOrigin),
                                    std::clamp(quad.fillAmount, 0.0f, 1.0f), quad.fillClockwise ? 1.0f : 0.0f);
            extras.shape = glm::vec3(r.width, r.height, std::max(0.0f, quad.cornerRadius));
            const glm::vec3 corners[4] = {place(r.x, r.y), place(r.Right(), r.y), place(r.Right(), r.Top()),
                                          place(r.x, r.Top())};
            PushQuad(corners, uv0, uv1, quad.color, mode, extras);
        }
        ++FrameStats().quads;
    }

    AtlasSlot* AtlasFor(FontFace face, float bucket) {
        for (AtlasSlot& slot : atlases_)
            if (slot.face == face && slot.atlas->Bucket() == bucket) return &slot;
        const Font* font = Fonts().Get(face);
        if (!font) return nullptr;
        if (atlases_.size() >= kMaxGlyphAtlases) {
            // Drop the least recently used atlas that this frame has not drawn from.
            auto victim = std::min_element(atlases_.begin(), atlases_.end(),
                                           [](const AtlasSlot& a, const AtlasSlot& b) { return a.lastUsed < b.lastUsed; });
            if (victim->lastUsed == frame_) return nullptr;
            glDeleteTextures(1, &victim->texture);
            atlases_.erase(victim);
        }
        AtlasSlot slot;
        slot.face = face;
        slot.atlas = std::make_unique<GlyphAtlas>(*font, bucket);
        const int side = slot.atlas->Side();
        slot.texture = CreateTexture(side, side, slot.atlas->Pixels().data(), GL_RED, false, false);
        slot.atlas->ClearDirty();
        atlases_.push_back(std::move(slot));
        return &atlases_.back();
    }

    void EmitText(std::string_view text, const Rect& rect, const TextStyle& style, const glm::mat4& toTarget,
                  float pixelSize, CanvasGroup group) {
        const Font* font = Fonts().Get(style.font);
        if (!font) {
            ReportMisuse(kMisuseText, "text drawn with a font that did not load");
            return;
        }
        const float bucket = GlyphAtlas::BucketFor(pixelSize);
        AtlasSlot* slot = AtlasFor(style.font, bucket);
        if (!slot) return;
        slot->lastUsed = frame_;
        GlyphAtlas& atlas = *slot->atlas;
        const float k = style.size / bucket;  // layout units per atlas pixel
        const float padding = static_cast<float>(atlas.Padding());
        const float outline = std::clamp(style.outlineWidth / k, 0.0f, padding - 1.0f);
        QuadExtras extras;
        extras.textEdge = (128.0f - outline * 127.0f / padding) / 255.0f;
        extras.color2 = outline > 0.0f ? style.outlineColor : glm::vec4(0.0f);

        const auto emitPass = [&](glm::vec2 offset, glm::vec4 color, glm::vec4 outlineColor) {
            QuadExtras e = extras;
            e.color2 = outlineColor;
            ForEachGlyph(*font, text, style, rect, LineScratch(), [&](char32_t cp, glm::vec2 pen) {
                const GlyphBitmap* g = atlas.Get(cp);
                if (!g || g->empty) return;
                const float x0 = pen.x + offset.x + g->offset.x * k;
                const float y1 = pen.y + offset.y + g->offset.y * k;
                const float x1 = x0 + g->size.x * k, y0 = y1 - g->size.y * k;
                const glm::vec3 corners[4] = {glm::vec3(toTarget * glm::vec4(x0, y0, 0.0f, 1.0f)),
                                              glm::vec3(toTarget * glm::vec4(x1, y0, 0.0f, 1.0f)),
                                              glm::vec3(toTarget * glm::vec4(x1, y1, 0.0f, 1.0f)),
                                              glm::vec3(toTarget * glm::vec4(x0, y1, 0.0f, 1.0f))};
                // Atlas rows run top-down, so the bottom corners take the larger v.
                PushQuad(corners, {g->uvTop.x, g->uvBottom.y}, {g->uvBottom.x, g->uvTop.y}, color, kModeText, e);
                ++FrameStats().glyphs;
            });
        };
        BeginCanvasItem(0, slot->texture, group, kCanvasText);
        const bool shadow = style.shadowColor.a > 0.0f && (style.shadowOffset.x != 0.0f || style.shadowOffset.y != 0.0f);
        if (shadow) {
            glm::vec4 shadowOutline = style.shadowColor;
            if (outline <= 0.0f) shadowOutline.a = 0.0f;
            emitPass(style.shadowOffset, style.shadowColor, shadowOutline);
        }
        emitPass(glm::vec2(0.0f), style.color, extras.color2);
    }

    // Colour textures are kept in the window's byte order (BGRA): software GL samples only that
    // order on its fast path. `pixels` are RGBA (or one channel for GL_RED); `made`: the smaller
    // levels when they were made ahead (see Texture::MakeMipLevels).
    GLuint CreateTexture(int w, int h, const void* pixels, GLenum format, bool mipmaps, bool repeat,
                         const std::vector<MipLevel>* made = nullptr) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const auto upload = [&](GLint level, int lw, int lh, const void* data) {
            if (format == GL_RED) {
                glTexImage2D(GL_TEXTURE_2D, level, GL_R8, lw, lh, 0, GL_RED, GL_UNSIGNED_BYTE, data);
                return;
            }
            const std::size_t n = static_cast<std::size_t>(lw) * static_cast<std::size_t>(lh) * 4u;
            swizzleScratch_.resize(n);
            const auto* src = static_cast<const std::uint8_t*>(data);
            for (std::size_t i = 0; i < n; i += 4) {
                swizzleScratch_[i] = src[i + 2];
                swizzleScratch_[i + 1] = src[i + 1];
                swizzleScratch_[i + 2] = src[i];
                swizzleScratch_[i + 3] = src[i + 3];
            }
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, lw, lh, 0, GL_BGRA, GL_UNSIGNED_BYTE, swizzleScratch_.data());
        };
        upload(0, w, h, pixels);
        if (mipmaps) {
            // Made here rather than by glGenerateMipmap: software GL would compile a blit shader
            // for it on the first texture, a tenth of a second of the boot.
            const int channels = format == GL_RED ? 1 : 4;
            std::vector<MipLevel> madeHere;
            if (!made || made->empty()) {
                madeHere = MipChain(static_cast<const std::uint8_t*>(pixels), w, h, channels);
                made = &madeHere;
            }
            GLint level = 1;
            for (const MipLevel& mip : *made) upload(level++, mip.width, mip.height, mip.pixels.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        return texture;
    }

    GLuint TextureFor(const Texture& texture) {
        TextureGpu& gpu = textureCache_[texture.Id()];
        gpu.lastUsed = frame_;
        if (gpu.texture && gpu.version == texture.Version()) return gpu.texture;
        if (gpu.texture) glDeleteTextures(1, &gpu.texture);
        gpu.texture = CreateTexture(texture.Width(), texture.Height(), texture.Pixels().data(), GL_RGBA,
                                    texture.Mipmaps(), texture.Wrap() == TextureWrap::Repeat, &texture.MipLevels());
        if (texture.Filter() == TextureFilter::Nearest) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture.Mipmaps() ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        gpu.version = texture.Version();
        return gpu.texture;
    }

    MeshGpu* MeshFor(const Mesh& mesh) {
        MeshGpu& gpu = meshCache_[mesh.Id()];
        gpu.lastUsed = frame_;
        if (gpu.vao && gpu.version == mesh.Version()) return gpu.valid ? &gpu : nullptr;
        gpu.version = mesh.Version();
        const std::string problem = mesh.Validate();
        if (!problem.empty()) {
            gpu.valid = false;
            ReportMisuse(kMisuseMesh, fmt::format("mesh '{}' not drawn: {}", mesh.Name(), problem));
            return nullptr;
        }
        if (!gpu.vao) {
            glGenVertexArrays(1, &gpu.vao);
            glGenBuffers(1, &gpu.vbo);
            glGenBuffers(1, &gpu.ibo);
            glBindVertexArray(gpu.vao);
            glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
            constexpr GLsizei stride = 12 * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(10 * sizeof(float)));
            for (GLuint i = 4; i <= 12; ++i) {
                glEnableVertexAttribArray(i);
                glVertexAttribDivisor(i, 1);
            }
            PointInstanceAttributes(0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        } else {
            glBindVertexArray(gpu.vao);
        }
        const MeshData& d = mesh.Data();
        const std::size_t n = d.positions.size();
        uploadScratch_.resize(n * 12);
        for (std::size_t i = 0; i < n; ++i) {
            float* v = uploadScratch_.data() + i * 12;
            const glm::vec4 c = d.colors.empty() ? glm::vec4(1.0f) : d.colors[i];
            const glm::vec2 uv = d.uvs.empty() ? glm::vec2(0.0f) : d.uvs[i];
            const float values[12] = {d.positions[i].x, d.positions[i].y, d.positions[i].z, d.normals[i].x, d.normals[i].y,
                                      d.normals[i].z, c.r, c.g, c.b, c.a, uv.x, uv.y};
            std::memcpy(v, values, sizeof values);
        }
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uploadScratch_.size() * sizeof(float)),
                     uploadScratch_.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint32_t)),
                     d.indices.data(), GL_STATIC_DRAW);
        gpu.indexCount = static_cast<GLsizei>(d.indices.size());
        gpu.valid = true;
        gpu.spheres.clear();
        gpu.visibleCount = -1;
        if (d.indices.size() / 3 >= kCulledMeshTriangles) {
            gpu.spheres.reserve(d.indices.size() / 3);
            for (std::size_t t = 0; t + 2 < d.indices.size(); t += 3) {
                const glm::vec3 a = d.positions[d.indices[t]], b = d.positions[d.indices[t + 1]],
                                c = d.positions[d.indices[t + 2]];
                const glm::vec3 centre = (a + b + c) / 3.0f;
                const float radius = std::sqrt(std::max({glm::dot(a - centre, a - centre), glm::dot(b - centre, b - centre),
                                                         glm::dot(c - centre, c - centre)}));
                gpu.spheres.emplace_back(centre, radius * 1.001f + 1e-6f);
            }
            // Room for every triangle once, so culling only ever writes into it.
            if (!gpu.visibleIbo) glGenBuffers(1, &gpu.visibleIbo);
            glBindBuffer(GL_COPY_WRITE_BUFFER, gpu.visibleIbo);
            glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint32_t)), nullptr,
                         GL_DYNAMIC_DRAW);
            glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        }
        glBindVertexArray(0);
        return &gpu;
    }

    static void DeleteMesh(MeshGpu& gpu) {
        if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
        if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
        if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
        if (gpu.visibleIbo) glDeleteBuffers(1, &gpu.visibleIbo);
        gpu = MeshGpu{};
    }

    void EvictUnused() {
        for (auto it = meshCache_.begin(); it != meshCache_.end();) {
            if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
                DeleteMesh(it->second);
                it = meshCache_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textureCache_.begin(); it != textureCache_.end();) {
            if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
                glDeleteTextures(1, &it->second.texture);
                it = textureCache_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void EnsureQuadIndices(std::size_t quads) {
        if (quads <= quadIndexCapacity_) return;
        std::size_t capacity = std::max<std::size_t>(quadIndexCapacity_ * 2, 4096);
        while (capacity < quads) capacity *= 2;
        std::vector<std::uint32_t> indices(capacity * 6);
        for (std::size_t q = 0; q < capacity; ++q) {
            const auto base = static_cast<std::uint32_t>(q * 4);
            const std::uint32_t quad[6] = {base, base + 1, base + 2, base + 2, base + 3, base};
            std::copy_n(quad, 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        glBindVertexArray(canvasVao_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        quadIndexCapacity_ = capacity;
    }

    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        glm::ivec2 size{0};
        int samples = 0;
        bool hasDepth = false;
        GLint filter = 0;  // of a colour texture, as last set
    };

    // Makes `t` a colour (and depth) target of this size and sample count, kept while it fits.
    // Single-sampled colour is a texture in the window's byte order (BGRA): it can be sampled,
    // and software GL's fast path draws only into that order.
    void EnsureTarget(Target& t, glm::ivec2 size, int samples, bool depth) {
        if (t.fbo && t.size == size && t.samples == samples && t.hasDepth == depth) return;
        ReleaseTarget(t);
        const auto makeRb = [&](GLenum format) {
            GLuint rb = 0;
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            if (samples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, size.x, size.y);
            else glRenderbufferStorage(GL_RENDERBUFFER, format, size.x, size.y);
            return rb;
        };
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        if (samples > 0) {
            t.color = makeRb(GL_RGBA8);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
        } else {
            glGenTextures(1, &t.color);
            glBindTexture(GL_TEXTURE_2D, t.color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            t.filter = GL_NEAREST;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        }
        if (depth) {
            t.depth = makeRb(GL_DEPTH24_STENCIL8);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Errorf("GlRenderer: the {}x{} framebuffer ({} samples) is incomplete", size.x, size.y, samples);
        t.size = size;
        t.samples = samples;
        t.hasDepth = depth;
    }

    static void ReleaseTarget(Target& t) {
        if (!t.fbo) return;
        glDeleteFramebuffers(1, &t.fbo);
        if (t.samples > 0) glDeleteRenderbuffers(1, &t.color);
        else glDeleteTextures(1, &t.color);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        t = Target{};
    }

    void DeleteTargets() {
        ReleaseTarget(msaa_);
        ReleaseTarget(resolve_);
        ReleaseTarget(scene_);
        targetSize_ = glm::ivec2(0);
    }

    void UploadGlyphAtlases() {
        for (AtlasSlot& slot : atlases_) {
            GlyphAtlas& atlas = *slot.atlas;
            if (atlas.DirtyBegin() == atlas.DirtyEnd()) continue;
            const int side = atlas.Side();
            glBindTexture(GL_TEXTURE_2D, slot.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, atlas.DirtyBegin(), side, atlas.DirtyEnd() - atlas.DirtyBegin(), GL_RED,
                            GL_UNSIGNED_BYTE, atlas.Pixels().data() + static_cast<std::size_t>(atlas.DirtyBegin()) * side);
            atlas.ClearDirty();
        }
    }

    void SortAndBuildInstances() {
        // Opaque: by pass, then material and mesh so equal draws become one instanced batch;
        // the call order breaks ties, keeping frames deterministic.
        std::sort(opaqueOrder_.begin(), opaqueOrder_.end(), [&](std::uint32_t a, std::uint32_t b) {
            const MeshItem& x = meshItems_[a];
            const MeshItem& y = meshItems_[b];
            if (x.pass != y.pass) return x.pass < y.pass;
            if (x.stateKey != y.stateKey) return x.stateKey < y.stateKey;
            if (x.mesh->Id() != y.mesh->Id()) return x.mesh->Id() < y.mesh->Id();
            return x.order < y.order;
        });
        std::sort(transparent_.begin(), transparent_.end(), [](const TransparentItem& x, const TransparentItem& y) {
            if (x.pass != y.pass) return x.pass < y.pass;
            if (x.depth != y.depth) return x.depth > y.depth;  // far first
            return x.order < y.order;
        });
        instances_.clear();
        for (std::uint32_t index : opaqueOrder_) instances_.push_back(meshItems_[index].instance);
        transparentInstanceBase_ = static_cast<std::uint32_t>(instances_.size());
        for (const TransparentItem& item : transparent_)
            if (item.kind == ItemKind::Mesh) instances_.push_back(meshItems_[item.index].instance);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstance));
        if (bytes > instanceCapacity_) {
            instanceCapacity_ = std::max<GLsizeiptr>(bytes, instanceCapacity_ * 2);
            glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
        }
        if (bytes > 0) {
            glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);  // orphan
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());
        }
        FrameStats().transparentItems = static_cast<int>(transparent_.size());
    }

    void UploadCanvasVertices() {
        const std::size_t quads = vertices_.size() / 4;
        if (quads == 0) return;
        EnsureQuadIndices(quads);
        glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);
        const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(CanvasVertex));
        if (bytes > canvasCapacity_) canvasCapacity_ = std::max<GLsizeiptr>(bytes, canvasCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, canvasCapacity_, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
    }

    void SetLitPassUniforms(const Pass& pass) {
        const Lighting& l = pass.lighting;
        const glm::vec3 toLight = glm::length(l.keyDirection) > 1e-6f ? -glm::normalize(l.keyDirection) : glm::vec3(0, 1, 0);
        for (const LitProgram& lp : lit_) {
            glUseProgram(lp.id);
            glUniformMatrix4fv(lp.viewProj, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
            glUniform3fv(lp.cameraPos, 1, glm::value_ptr(pass.camera.position));
            glUniform3fv(lp.toLight, 1, glm::value_ptr(toLight));
            glUniform3fv(lp.keyColor, 1, glm::value_ptr(l.keyColor));
            glUniform3fv(lp.ambientSky, 1, glm::value_ptr(l.ambientSky));
            glUniform3fv(lp.ambientGround, 1, glm::value_ptr(l.ambientGround));
            glUniform3fv(lp.fogColor, 1, glm::value_ptr(l.fogColor));
            glUniform3f(lp.fog, l.fogStart, l.fogEnd, l.fog ? 1.0f : 0.0f);
        }
    }

    // Binds the program variant and GL state for a batch; `m` represents every draw of it.
    void ApplyMaterial(const Material& m, std::uint64_t stateKey, bool transparent) {
        const LitProgram& lp = lit_[LitVariantFor(stateKey)];
        glUseProgram(lp.id);
        const ShaderKind shader = m.Shader();
        glUniform1i(lp.unlit, shader == ShaderKind::Unlit || shader == ShaderKind::Sprite ? 1 : 0);
        glUniform1i(lp.blend, transparent ? 1 : 0);
        const auto& tex = m.MainTexture();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex ? TextureFor(*tex) : whiteTexture_);
        glDepthFunc(DepthFunc(m.GetInt("_ZTest", 4)));
        glDepthMask(m.GetInt("_ZWrite", transparent ? 0 : 1) != 0 ? GL_TRUE : GL_FALSE);
        const int cull = m.GetInt("_Cull", 2);
        if (cull == 0) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(cull == 1 ? GL_FRONT : GL_BACK);
        }
    }

    // Instance attributes 4..12 (model matrix columns, tint, emission, normal matrix columns)
    // read from the instance buffer starting at `firstInstance`.
    void PointInstanceAttributes(std::uint32_t firstInstance) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const std::size_t base = static_cast<std::size_t>(firstInstance) * sizeof(MeshInstance);
        constexpr auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offsetof(MeshInstance, model) + i * sizeof(glm::vec4)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + offsetof(MeshInstance, tint)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(MeshInstance, emission)));
        for (GLuint i = 0; i < 3; ++i)
            glVertexAttribPointer(10 + i, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offsetof(MeshInstance, normal) + i * sizeof(glm::vec3)));
    }

    // The triangles of a large mesh that may show under `mvp`: those whose bounding sphere is not
    // wholly outside one of the view's planes (the rest would be clipped away to nothing, so the
    // picture is the same). Kept in the mesh's own index buffer of visible triangles while the
    // view and the mesh stay as they are.
    // `cull`: the material's face culling (0 none, 1 front faces, else back faces); triangles GL
    // would cull are left out as well, except those too thin to tell (they cover no pixel).
    GLsizei CullToView(MeshGpu& gpu, const Mesh& mesh, const glm::mat4& mvp, int cull) {
        if (gpu.visibleCount >= 0 && gpu.visibleFor == mvp && gpu.visibleCull == cull) return gpu.visibleCount;
        glm::vec4 planes[6];
        const glm::vec4 row0(mvp[0][0], mvp[1][0], mvp[2][0], mvp[3][0]), row1(mvp[0][1], mvp[1][1], mvp[2][1], mvp[3][1]),
            row2(mvp[0][2], mvp[1][2], mvp[2][2], mvp[3][2]), row3(mvp[0][3], mvp[1][3], mvp[2][3], mvp[3][3]);
        planes[0] = row3 + row0, planes[1] = row3 - row0, planes[2] = row3 + row1;
        planes[3] = row3 - row1, planes[4] = row3 + row2, planes[5] = row3 - row2;
        float lengths[6];
        for (int k = 0; k < 6; ++k) lengths[k] = glm::length(glm::vec3(planes[k]));
        const std::vector<std::uint32_t>& indices = mesh.Data().indices;
        const std::vector<glm::vec3>& positions = mesh.Data().positions;
        // Twice the signed screen area (in view units squared) under which a triangle's facing is
        // left to GL: far above rounding, far below a pixel.
        constexpr float kThinTriangle = 1e-5f;
        visibleScratch_.clear();
        for (std::size_t t = 0; t < gpu.spheres.size(); ++t) {
            const glm::vec4& sphere = gpu.spheres[t];
            const glm::vec3 centre(sphere);
            bool outside = false;
            for (int k = 0; k < 6 && !outside; ++k)
                outside = glm::dot(glm::vec3(planes[k]), centre) + planes[k].w < -sphere.w * lengths[k];
            if (outside) continue;
            if (cull != 0) {
                const glm::vec4 a = mvp * glm::vec4(positions[indices[t * 3]], 1.0f);
                const glm::vec4 b = mvp * glm::vec4(positions[indices[t * 3 + 1]], 1.0f);
                const glm::vec4 c = mvp * glm::vec4(positions[indices[t * 3 + 2]], 1.0f);
                if (a.w > 1e-6f && b.w > 1e-6f && c.w > 1e-6f) {
                    const glm::vec2 pa = glm::vec2(a) / a.w, pb = glm::vec2(b) / b.w, pc = glm::vec2(c) / c.w;
                    const float area = (pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y);
                    // Front faces run clockwise on screen (see glFrontFace): a positive area is a back face.
                    if (cull == 1 ? area < -kThinTriangle : area > kThinTriangle) continue;
                }
            }
            visibleScratch_.insert(visibleScratch_.end(), indices.begin() + static_cast<std::ptrdiff_t>(t * 3),
                                   indices.begin() + static_cast<std::ptrdiff_t>(t * 3 + 3));
        }
        if (!visibleScratch_.empty()) {
            glBindBuffer(GL_COPY_WRITE_BUFFER, gpu.visibleIbo);
            glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(visibleScratch_.size() * sizeof(std::uint32_t)),
                            visibleScratch_.data());
            glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        }
        gpu.visibleFor = mvp;
        gpu.visibleCull = cull;
        gpu.visibleCount = static_cast<GLsizei>(visibleScratch_.size());
        return gpu.visibleCount;
    }

    // `culled`: the batch is one draw of a large mesh under this view-projection, drawn with only
    // the triangles in view.
    void DrawMeshBatch(MeshGpu& gpu, std::uint32_t firstInstance, GLsizei count, const Mesh* mesh = nullptr,
                       const glm::mat4* viewProj = nullptr, int cull = 0) {
        GLsizei indexCount = gpu.indexCount;
        const bool culled = mesh && viewProj && count == 1 && !gpu.spheres.empty();
        if (culled) indexCount = CullToView(gpu, *mesh, *viewProj * instances_[firstInstance].model, cull);
        RenderStats& s = FrameStats();
        ++s.meshBatches;
        if (indexCount == 0) return;
        glBindVertexArray(gpu.vao);
        if (culled) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.visibleIbo);
        if (baseInstance_) {
            // The VAO points at the start of the instance buffer once and for all.
            glDrawElementsInstancedBaseInstance(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, count, firstInstance);
        } else {
            PointInstanceAttributes(firstInstance);
            glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, count);
        }
        if (culled) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        ++s.drawCalls;
        s.triangles += indexCount / 3 * count;
    }

    void DrawCanvasBatch(const CanvasBatch& batch, const glm::mat4& matrix) {
        UseCanvas(matrix, batch.variant);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, batch.spriteTexture ? batch.spriteTexture : whiteTexture_);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, batch.glyphTexture ? batch.glyphTexture : whiteTexture_);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(batch.firstQuad) * 6 * sizeof(std::uint32_t)));
        RenderStats& s = FrameStats();
        ++s.drawCalls;
        s.triangles += static_cast<int>(batch.quadCount * 2);
    }

    void UseCanvas(const glm::mat4& matrix, int variant) {
        const CanvasProgram& cp = canvas_[variant];
        glUseProgram(cp.id);
        glUniformMatrix4fv(cp.matrix, 1, GL_FALSE, glm::value_ptr(matrix));
        glBindVertexArray(canvasVao_);
        glDisable(GL_CULL_FACE);
    }

    // `toTarget` scales frame pixels to the target's; `fresh`: the target holds only its clear;
    // `folded`: that clear was this camera's own.
    void DrawPass3D(std::uint32_t p, const Pass& pass, std::size_t& opaqueCursor, std::size_t& transparentCursor,
                    glm::vec2 toTarget, bool fresh, bool folded) {
        const glm::vec4 r = pass.pixelRect * glm::vec4(toTarget, toTarget);
        const GLint x = static_cast<GLint>(std::lround(r.x)), y = static_cast<GLint>(std::lround(r.y));
        const GLsizei w = static_cast<GLsizei>(std::lround(r.x + r.z)) - x;
        const GLsizei h = static_cast<GLsizei>(std::lround(r.y + r.w)) - y;
        // The cursors still have to walk past this pass's items when nothing is visible.
        const bool visible = w > 0 && h > 0;
        if (visible) {
            glViewport(x, y, w, h);
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, y, w, h);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            const CameraView& c = pass.camera;
            // On a fresh target the depth is already clear. The sky gradient itself comes after
            // the opaque pass.
            GLbitfield bits = 0;
            if (c.clear == ClearMode::Sky || c.clear == ClearMode::DepthOnly) {
                if (!fresh) bits = GL_DEPTH_BUFFER_BIT;
            } else if (c.clear == ClearMode::SolidColor && !folded) {
                glClearColor(c.backgroundColor.r, c.backgroundColor.g, c.backgroundColor.b, 1.0f);
                bits = GL_COLOR_BUFFER_BIT | (fresh ? 0u : static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT));
            }
            if (bits) glClear(bits);
            glEnable(GL_DEPTH_TEST);
            SetLitPassUniforms(pass);
        }

        // Opaque meshes, one instanced call per run of equal (material, mesh).
        std::size_t i = opaqueCursor;
        while (i < opaqueOrder_.size() && meshItems_[opaqueOrder_[i]].pass == p) {
            const MeshItem& first = meshItems_[opaqueOrder_[i]];
            std::size_t j = i + 1;
            while (j < opaqueOrder_.size()) {
                const MeshItem& next = meshItems_[opaqueOrder_[j]];
                if (next.pass != p || next.stateKey != first.stateKey || next.mesh->Id() != first.mesh->Id()) break;
                ++j;
            }
            if (visible) {
                if (MeshGpu* gpu = MeshFor(*first.mesh); gpu && gpu->indexCount > 0) {
                    ApplyMaterial(*first.material, first.stateKey, false);
                    DrawMeshBatch(*gpu, static_cast<std::uint32_t>(i), static_cast<GLsizei>(j - i), first.mesh, &pass.viewProj,
                                  first.material->GetInt("_Cull", 2));
                }
            }
            i = j;
        }
        opaqueCursor = i;

        if (visible && pass.camera.clear == ClearMode::Sky) {
            // Behind everything opaque: early depth testing skips every covered pixel.
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glDepthMask(GL_FALSE);
            glDepthFunc(GL_LEQUAL);
            glUseProgram(skyProgram_);
            glUniform4fv(skyTop_, 1, glm::value_ptr(pass.camera.skyTop));
            glUniform4fv(skyBottom_, 1, glm::value_ptr(pass.camera.skyBottom));
            glBindVertexArray(emptyVao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++FrameStats().drawCalls;
        }

        if (visible) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            glDepthFunc(GL_LEQUAL);
            // Contact shadows over the opaque ground, under everything transparent.
            for (std::uint32_t b : discBatches_)
                if (batches_[b].pass == p) DrawCanvasBatch(batches_[b], pass.viewProj);
        }

        std::size_t t = transparentCursor;
        std::uint32_t meshInstance = transparentInstanceBase_;
        for (std::size_t k = 0; k < transparentCursor; ++k)
            if (transparent_[k].kind == ItemKind::Mesh) ++meshInstance;
        for (; t < transparent_.size() && transparent_[t].pass == p; ++t) {
            const TransparentItem& item = transparent_[t];
            if (item.kind == ItemKind::Mesh) {
                const std::uint32_t instance = meshInstance++;
                if (!visible) continue;
                const MeshItem& mi = meshItems_[item.index];
                if (MeshGpu* gpu = MeshFor(*mi.mesh); gpu && gpu->indexCount > 0) {
                    ApplyMaterial(*mi.material, mi.stateKey, true);
                    DrawMeshBatch(*gpu, instance, 1, mi.mesh, &pass.viewProj, mi.material->GetInt("_Cull", 2));
                }
            } else if (visible) {
                glDepthMask(GL_FALSE);
                glDepthFunc(GL_LEQUAL);
                DrawCanvasBatch(batches_[item.index], pass.viewProj);
            }
        }
        transparentCursor = t;
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LEQUAL);
    }

    void DrawPass2D(std::uint32_t p, std::size_t& batchCursor) {
        glViewport(0, 0, drawSize_.x, drawSize_.y);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        while (batchCursor < batches_.size() && batches_[batchCursor].pass < p) ++batchCursor;
        for (; batchCursor < batches_.size() && batches_[batchCursor].pass == p; ++batchCursor) {
            const CanvasBatch& batch = batches_[batchCursor];
            if (batch.quadCount == 0) continue;
            if (batch.clip >= 0) {
                const Rect& c = clipRects_[static_cast<std::size_t>(batch.clip)];
                const auto x0 = static_cast<GLint>(std::floor(c.x)), y0 = static_cast<GLint>(std::floor(c.y));
                const auto x1 = static_cast<GLint>(std::ceil(c.Right())), y1 = static_cast<GLint>(std::ceil(c.Top()));
                if (x1 <= x0 || y1 <= y0) continue;
                glEnable(GL_SCISSOR_TEST);
                glScissor(x0, y0, x1 - x0, y1 - y0);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            DrawCanvasBatch(batch, passes_[p].viewProj);
        }
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
    }

    // Copies the finished frame into a window it was not drawn in (a window of another size, or
    // without depth).
    void Present() {
        const glm::ivec2 drawable = window_.DrawableSize();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, drawable.x, drawable.y);
        // The blit covers the whole window, so clearing it first would only cost a full-screen
        // pass of the software rasteriser.
        glBlitFramebuffer(0, 0, drawSize_.x, drawSize_.y, 0, 0, drawable.x, drawable.y, GL_COLOR_BUFFER_BIT,
                          drawable == drawSize_ ? GL_NEAREST : GL_LINEAR);
    }

    // The 3D picture into the whole frame, stretched when it was drawn at a render scale below 1.
    // A full-screen quad of a texture-only shader, not a framebuffer blit: with no depth buffer
    // and no blending software GL runs it on its fast path (several times cheaper than a blit).
    // `over`: laid over what the frame holds (3D drawn after the UI), else copied.
    void CopySceneInto(GLuint finalFbo, bool over) {
        glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
        glViewport(0, 0, drawSize_.x, drawSize_.y);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        if (over) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        glUseProgram(copyProgram_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene_.color);
        const GLint filter = sceneSize_ == drawSize_ ? GL_NEAREST : GL_LINEAR;
        if (scene_.filter != filter) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            scene_.filter = filter;
        }
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 6);  // not counted: a copy, as the blit it replaces was
        glDepthMask(GL_TRUE);
    }

    void ClearWhole(GLuint fbo, glm::vec4 color) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClearColor(color.r, color.g, color.b, color.a);
        const bool depth = fbo == msaa_.fbo || fbo == scene_.fbo;
        glClear(GL_COLOR_BUFFER_BIT | (depth ? static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT) : 0u));
    }

    bool CoversFrame(glm::vec4 pixelRect) const {
        return pixelRect.x <= 0.0f && pixelRect.y <= 0.0f && pixelRect.x + pixelRect.z >= static_cast<float>(drawSize_.x) &&
               pixelRect.y + pixelRect.w >= static_cast<float>(drawSize_.y);
    }

    float SceneScaleFor(glm::ivec2 size) const {
        float scale = RenderScale();
        if (scale <= 0.0f) {
            const float pixels = static_cast<float>(size.x) * static_cast<float>(size.y);
            scale = software_ && !window_.IsHeadless() && pixels > kAutoScenePixels ? std::sqrt(kAutoScenePixels / pixels)
                                                                                     : 1.0f;
        }
        return std::clamp(scale, 0.25f, 1.0f);
    }

    void BindFinishedFrameForReading() {
        if (direct_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
        } else {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_.fbo);
            glReadBuffer(GL_COLOR_ATTACHMENT0);
        }
    }

    Window& window_;
    int samples_ = 0;
    bool baseInstance_ = false;
    std::uint64_t frame_ = 0;
    glm::ivec2 drawSize_{0};

    LitProgram lit_[kLitVariants];
    CanvasProgram canvas_[kCanvasVariants];
    GLuint skyProgram_ = 0;
    GLint skyTop_ = -1, skyBottom_ = -1;
    GLuint copyProgram_ = 0;
    GLuint whiteTexture_ = 0, dotTexture_ = 0;
    GLuint instanceVbo_ = 0, canvasVbo_ = 0, quadIbo_ = 0, canvasVao_ = 0, emptyVao_ = 0;
    GLsizeiptr instanceCapacity_ = 0, canvasCapacity_ = 0;
    std::size_t quadIndexCapacity_ = 0;

    bool software_ = false;
    bool direct_ = false;       // the last frame was drawn into the window's back buffer
    bool swapPending_ = false;  // ... and is still there, not yet shown
    GLsync drawnFence_ = nullptr;  // passed when the rasteriser has finished the last windowed frame
    bool fenceNextFrame_ = false;  // StillDrawing was asked: fence the next windowed frame
    float frameScale_ = 1.0f;   // this frame's 3D render scale
    glm::ivec2 sceneSize_{0};   // and the 3D passes' size in pixels
    Target msaa_;     // multisampled frame (GPU windows at full scale)
    Target resolve_;  // the finished frame when it is not drawn into the window (headless, screenshots)
    Target scene_;    // the 3D passes (at the render scale), copied under the UI
    glm::ivec2 targetSize_{0};

    std::vector<Pass> passes_;
    std::vector<MeshItem> meshItems_;
    std::vector<std::uint32_t> opaqueOrder_;
    std::vector<TransparentItem> transparent_;
    std::vector<MeshInstance> instances_;
    std::uint32_t transparentInstanceBase_ = 0;
    std::vector<CanvasVertex> vertices_;
    std::vector<CanvasBatch> batches_;
    std::vector<std::uint32_t> discBatches_;
    std::vector<Rect> clipRects_;
    int currentClip_ = -1;
    CanvasGroup batchGroup_ = CanvasGroup::None;
    std::uint32_t order_ = 0;
    glm::vec3 cameraRight_{1, 0, 0}, cameraUp_{0, 1, 0}, cameraForward_{0, 0, 1};

    std::unordered_map<std::uint64_t, MeshGpu> meshCache_;
    std::unordered_map<std::uint64_t, TextureGpu> textureCache_;
    std::vector<AtlasSlot> atlases_;
    std::vector<float> uploadScratch_;
    std::vector<std::uint32_t> visibleScratch_;
    std::vector<std::uint8_t> swizzleScratch_;
};

}  // namespace

std::unique_ptr<Renderer> CreateGlRenderer(Window& window, const GlRendererOptions& options) {
    window.MakeCurrent();
    std::unique_ptr<GlRenderer> renderer;
    bool ok = false;
    {
        const detail::DriverAllocationsNotLeaks driverScope;  // the shader compiler's own state
        renderer = std::make_unique<GlRenderer>(window, options);
        ok = renderer->Initialise();
    }
    if (!ok) {
        Log::Error("GlRenderer: cannot start on this context");
        return nullptr;
    }
    return renderer;
}

}  // namespace engine
