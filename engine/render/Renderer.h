// engine/render/Renderer.h — the renderer interface: one frame of 3D passes and 2D (UI) passes,
// with a GL implementation and a null one that takes the same calls and draws nothing.
//
// Frame:   BeginFrame(size) … EndFrame(). Inside, any number of passes, drawn in call order:
//   3D:    Begin3D(camera, lighting) … End3D(). Clears as the camera says, then draws opaque
//          meshes (instanced batches of one mesh under equal render state; material colours
//          travel per instance, so per-renderer material copies still batch), the sky behind
//          them, shadow discs, then everything transparent (transparent meshes, particles,
//          world text and world quads) sorted back to front.
//   2D:    Begin2D() … End2D(). Screen-space quads and text in call order (the painter's
//          order the UI needs), batched while the textures and clip rectangle stay the same.
// Lifetimes: meshes and materials passed to DrawMesh must live until EndFrame; everything
//   else (text, quads, particle systems) is consumed during the call.
// Coordinates: screen pixels of the frame size, origin bottom left, y up (see Camera.h).
// Allocation: draw lists are kept between frames, so a steady frame allocates nothing.
// Misuse (a draw outside its pass, unbalanced Begin/End, bad meshes) is logged the first time
//   and otherwise ignored; it never throws.
// Readback: Screenshot and ReadPixel see the last finished frame.
//
// Contents: FillMethod, UiQuad, RenderStats, Renderer, GlRendererOptions, CreateGlRenderer,
// CreateNullRenderer, CreateRenderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Rect.h"
#include "engine/render/TextLayout.h"

namespace engine {

class Material;
class Mesh;
class ParticleSystem;
class Window;
struct Sprite;

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// Fill origins use the familiar editor numbering:
//   Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right, 2 top, 3 left.
struct UiQuad {
    Rect rect;                         // before `transform`; pixels in 2D, local units in 3D
    glm::mat3 transform{1.0f};         // 2D affine (rotation, scale, translation) applied to rect
    glm::vec4 color{1.0f};             // straight alpha, multiplies the sprite
    const Sprite* sprite = nullptr;    // null draws a plain colour
    bool sliced = false;               // 9-slice by sprite->border (ignores fill and corners)
    float sliceScale = 1.0f;           // pixels per sprite pixel for the slice borders
    float cornerRadius = 0.0f;         // rounded corners, same units as rect
    FillMethod fill = FillMethod::None;
    int fillOrigin = 0;
    float fillAmount = 1.0f;           // 0..1
    bool fillClockwise = true;         // radial only
};

struct RenderStats {
    int passes = 0;
    int drawCalls = 0;       // GL draw calls issued (0 for the null renderer)
    int meshDraws = 0;       // DrawMesh calls accepted
    int meshBatches = 0;     // instanced mesh batches drawn
    int triangles = 0;
    int transparentItems = 0;
    int particles = 0;
    int quads = 0;           // 2D and world quads, shadow discs
    int glyphs = 0;
    int errors = 0;          // misuse this frame (logged the first time)
    float renderScale = 1.0f;  // the scale the 3D passes were drawn at
};

class Renderer {
public:
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual bool IsNull() const = 0;

    // ---- Frame ----
    void BeginFrame(glm::ivec2 size);
    void EndFrame();
    glm::ivec2 FrameSize() const { return frameSize_; }
    bool InFrame() const { return state_ != State::Idle; }

    // ---- 3D pass ----
    void Begin3D(const CameraView& camera, const Lighting& lighting = {});
    void End3D();
    void DrawMesh(const Mesh& mesh, const Material& material, const glm::mat4& model);
    // A soft dark disc on the horizontal plane at `position` (a contact shadow).
    void DrawShadowDisc(glm::vec3 position, float radius, float alpha = 0.35f);
    void DrawParticles(const ParticleSystem& system);
    // Text on the model's local XY plane, read from the side its -Z faces (a camera looking
    // along +Z at an unrotated text reads it normally); laid out around the local origin by
    // the style's alignment, wrapped at wrapWidth when > 0. Sizes are in world units.
    void DrawWorldText(std::string_view text, const glm::mat4& model, const TextStyle& style, float wrapWidth = 0.0f);
    // A UiQuad on the model's local XY plane, in world units.
    void DrawWorldQuad(const UiQuad& quad, const glm::mat4& model);

    // ---- 2D pass ----
    void Begin2D();
    void End2D();
    void DrawQuad(const UiQuad& quad);
    void DrawText(std::string_view text, const Rect& rect, const TextStyle& style,
                  const glm::mat3& transform = glm::mat3(1.0f));
    // Screen rectangle (axis-aligned) intersected with the current clip; balanced with Pop.
    void PushClipRect(const Rect& rect);
    void PopClipRect();

    // ---- Text measurement (same in every renderer) ----
    glm::vec2 MeasureText(std::string_view text, const TextStyle& style, float wrapWidth = 0.0f);
    FontSet& Fonts() { return fonts_; }

    // ---- Readback (last finished frame) ----
    // RGB PNG of the whole frame; false (logged) when there is nothing to save or writing fails.
    virtual bool Screenshot(const std::string& path) = 0;
    // RGBA of one pixel; (0, 0, 0, 0) outside the frame or in the null renderer.
    virtual glm::u8vec4 ReadPixel(glm::ivec2 screen) = 0;
    // Blocks until every command issued so far has been carried out (a software rasteriser works
    // on its own threads after EndFrame returns): benchmarks time whole frames with it.
    virtual void Finish() {}
    // Whether the rasteriser is still drawing the last finished frame of a window (software GL
    // draws on its own threads after EndFrame); false when it is done or nobody can tell. Only
    // frames that end after a first question are followed: ask before the frames you ask about.
    virtual bool StillDrawing() { return false; }

    // ---- 3D render scale ----
    // The 3D passes draw at this fraction of the frame's size in each direction, scaled up under
    // the 2D passes, which always draw at the full size (the UI stays sharp). 0 lets the renderer
    // choose (see GlRendererOptions); other values are clamped to 0.25..1. The null renderer keeps
    // the setting and draws nothing.
    void SetRenderScale(float scale);
    float RenderScale() const { return renderScale_; }

    const RenderStats& Stats() const { return stats_; }  // of the last finished frame
    std::uint64_t FrameCount() const { return frameCount_; }

protected:
    Renderer();

    virtual void OnBeginFrame(glm::ivec2 size) = 0;
    virtual void OnEndFrame() = 0;
    virtual void OnBegin3D(const CameraView& camera, const Lighting& lighting) = 0;
    virtual void OnBegin2D() = 0;
    virtual void OnDrawMesh(const Mesh& mesh, const Material& material, const glm::mat4& model) = 0;
    virtual void OnDrawShadowDisc(glm::vec3 position, float radius, float alpha) = 0;
    virtual void OnDrawParticles(const ParticleSystem& system) = 0;
    virtual void OnDrawWorldText(std::string_view text, const glm::mat4& model, const TextStyle& style,
                                 float wrapWidth) = 0;
    virtual void OnDrawWorldQuad(const UiQuad& quad, const glm::mat4& model) = 0;
    virtual void OnDrawQuad(const UiQuad& quad) = 0;
    virtual void OnDrawText(std::string_view text, const Rect& rect, const TextStyle& style,
                            const glm::mat3& transform) = 0;
    virtual void OnClipChanged(const Rect* clip) = 0;  // nullptr: no clipping

    // Logs the first misuse of each kind; counts every one in the frame's stats.
    void ReportMisuse(int kind, std::string_view message);
    RenderStats& FrameStats() { return current_; }
    std::vector<TextLine>& LineScratch() { return lines_; }

private:
    enum class State { Idle, Frame, Pass3D, Pass2D };
    bool Expect(State state, int kind, const char* call);

    FontSet fonts_;
    State state_ = State::Idle;
    glm::ivec2 frameSize_{0};
    std::vector<Rect> clipStack_;
    std::vector<TextLine> lines_;
    RenderStats stats_;
    RenderStats current_;
    std::uint64_t frameCount_ = 0;
    std::uint32_t reportedKinds_ = 0;
    float renderScale_ = 1.0f;
};

struct GlRendererOptions {
    int msaaSamples = -1;  // -1: 4 in a window on a GPU, 0 headless or on software GL
    // The starting 3D render scale (see SetRenderScale). The automatic choice (0) is full scale
    // on a GPU and headless; in a window on software GL, whose rasteriser pays for every pixel,
    // it keeps the 3D pass near 540×960 pixels, whatever the window's size.
    float renderScale = 1.0f;
};

// nullptr (logged) when the window's context cannot run the renderer's shaders. The renderer
// keeps a reference to the window: destroy the renderer first.
std::unique_ptr<Renderer> CreateGlRenderer(Window& window, const GlRendererOptions& options = {});
std::unique_ptr<Renderer> CreateNullRenderer();
// The GL renderer when `window` is given and works, else the null renderer.
std::unique_ptr<Renderer> CreateRenderer(Window* window, const GlRendererOptions& options = {});

}  // namespace engine
