/*
 * Guards a drawing backend with a small state machine: the public calls check that they arrive in
 * the right state, drop or repair those that do not, then forward the rest to protected On...
 * hooks that a subclass implements. Counters build up in current_ and are copied to stats_ when a
 * frame ends. The clip stack, the text scratch lines and the misuse log also live here, so
 * backends share them. A null backend and the factories that choose a backend follow at the end.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

namespace {
// Each value picks one bit of reportedKinds_, so calls sharing a kind also share a single log
// line. Values must stay below 32 to keep their bits apart.
enum MisuseKind : int {
    kMisuseFrame = 0,
    kMisuse3D,
    kMisuse2D,
    kMisuseClip,
    kMisuseSize,
};
}  // namespace

Renderer::Renderer() {
    clipStack_.reserve(32);
    lines_.reserve(64);
}

Renderer::~Renderer() = default;

// reportedKinds_ is not reset between frames, so a mistake repeated in each frame is logged once
// per renderer, while errors still counts it in each frame's stats.
void Renderer::ReportMisuse(int kind, std::string_view message) {
    ++current_.errors;
    // The mask keeps the shift within 32 bits, where it is defined; kinds 32 apart would share a
    // bit.
    const std::uint32_t bit = 1u << (static_cast<unsigned>(kind) & 31u);
    if ((reportedKinds_ & bit) == 0) {
        reportedKinds_ |= bit;
        Log::Errorf("Renderer: {} (further cases of this kind are not logged)", message);
    }
}

// Returns false after reporting, and the caller must then return without reaching its hook.
// DrawQuad during a 3D pass reports "DrawQuad called in a 3D pass; it belongs inside
// Begin2D/End2D".
bool Renderer::Expect(State state, int kind, const char* call) {
    if (state_ == state) return true;
    // Both tables are indexed by the State value, so their order must follow Idle, Frame, Pass3D,
    // Pass2D.
    static constexpr const char* kNames[] = {"outside a frame", "in a frame but outside a pass", "in a 3D pass",
                                             "in a 2D pass"};
    static constexpr const char* kWanted[] = {"outside a frame", "between passes", "inside Begin3D/End3D",
                                              "inside Begin2D/End2D"};
    ReportMisuse(kind, fmt::format("{} called {}; it belongs {}", call, kNames[static_cast<int>(state_)],
                                   kWanted[static_cast<int>(state)]));
    return false;
}

void Renderer::BeginFrame(glm::ivec2 size) {
    // The unfinished frame is closed first, so this error lands in that frame's stats and not in
    // the new one's.
    if (state_ != State::Idle) {
        ReportMisuse(kMisuseFrame, "BeginFrame called before the previous EndFrame; ending that frame first");
        EndFrame();
    }
    // Must come before the size check, or the reset would wipe the error counted there.
    current_ = RenderStats{};
    if (size.x <= 0 || size.y <= 0 || size.x > 16384 || size.y > 16384) {
        ReportMisuse(kMisuseSize, fmt::format("frame size {}x{} is not usable; drawing 1x1", size.x, size.y));
        size = glm::ivec2(1);
    }
    frameSize_ = size;
    state_ = State::Frame;
    clipStack_.clear();
    OnBeginFrame(size);
}

void Renderer::EndFrame() {
    if (state_ == State::Idle) {
        ReportMisuse(kMisuseFrame, "EndFrame called without BeginFrame");
        return;
    }
    // A pass left open is closed here without a misuse report; End2D still reports clip rectangles
    // left on the stack.
    if (state_ == State::Pass3D) End3D();
    if (state_ == State::Pass2D) End2D();
    // The hook runs before current_ is copied, so counts the backend adds through FrameStats()
    // while finishing the frame reach Stats().
    OnEndFrame();
    state_ = State::Idle;
    stats_ = current_;
    ++frameCount_;
}

void Renderer::Begin3D(const CameraView& camera, const Lighting& lighting) {
    // Recovers from a missing End call: the open pass is closed, which brings the state back to
    // Frame, and the new pass then starts normally. Outside a frame nothing is repaired and Expect
    // below rejects the call.
    if (state_ == State::Pass3D || state_ == State::Pass2D) {
        ReportMisuse(kMisuse3D, "Begin3D called inside another pass; ending it first");
        if (state_ == State::Pass3D) End3D();
        else End2D();
    }
    if (!Expect(State::Frame, kMisuse3D, "Begin3D")) return;
    state_ = State::Pass3D;
    ++current_.passes;
    OnBegin3D(camera, lighting);
}

void Renderer::End3D() {
    if (!Expect(State::Pass3D, kMisuse3D, "End3D")) return;
    // No hook marks the end of a pass, so a backend learns of it from the next OnBegin3D,
    // OnBegin2D or OnEndFrame.
    state_ = State::Frame;
}

void Renderer::Begin2D() {
    if (state_ == State::Pass3D || state_ == State::Pass2D) {
        ReportMisuse(kMisuse2D, "Begin2D called inside another pass; ending it first");
        if (state_ == State::Pass3D) End3D();
        else End2D();
    }
    if (!Expect(State::Frame, kMisuse2D, "Begin2D")) return;
    state_ = State::Pass2D;
    ++current_.passes;
    clipStack_.clear();
    OnBegin2D();
}

void Renderer::End2D() {
    if (!Expect(State::Pass2D, kMisuse2D, "End2D")) return;
    // A clip left over from unbalanced pushes must not reach the next pass, so the backend is told
    // that clipping is off.
    if (!clipStack_.empty()) {
        ReportMisuse(kMisuseClip, "End2D with clip rectangles still pushed");
        clipStack_.clear();
        OnClipChanged(nullptr);
    }
    state_ = State::Frame;
}

void Renderer::DrawMesh(const Mesh& mesh, const Material& material, const glm::mat4& model) {
    if (!Expect(State::Pass3D, kMisuse3D, "DrawMesh")) return;
    ++current_.meshDraws;
    OnDrawMesh(mesh, material, model);
}

void Renderer::DrawShadowDisc(glm::vec3 position, float radius, float alpha) {
    if (!Expect(State::Pass3D, kMisuse3D, "DrawShadowDisc")) return;
    // Written as negated comparisons so that NaN is rejected too; a plain radius <= 0 test would
    // let it through.
    if (!(radius > 0.0f) || !(alpha > 0.0f)) return;
    // Alpha is capped but not raised: 1.5 becomes 1, 0.35 stays.
    OnDrawShadowDisc(position, radius, std::fmin(alpha, 1.0f));
}

void Renderer::DrawParticles(const ParticleSystem& system) {
    if (!Expect(State::Pass3D, kMisuse3D, "DrawParticles")) return;
    // An empty system is a valid call that draws nothing, so it is no misuse and the hook is
    // skipped.
    if (system.Count() == 0) return;
    current_.particles += system.Count();
    OnDrawParticles(system);
}

void Renderer::DrawWorldText(std::string_view text, const glm::mat4& model, const TextStyle& style,
                             float wrapWidth) {
    if (!Expect(State::Pass3D, kMisuse3D, "DrawWorldText")) return;
    if (text.empty() || !(style.size > 0.0f)) return;
    OnDrawWorldText(text, model, style, wrapWidth);
}

void Renderer::DrawWorldQuad(const UiQuad& quad, const glm::mat4& model) {
    if (!Expect(State::Pass3D, kMisuse3D, "DrawWorldQuad")) return;
    OnDrawWorldQuad(quad, model);
}

void Renderer::DrawQuad(const UiQuad& quad) {
    if (!Expect(State::Pass2D, kMisuse2D, "DrawQuad")) return;
    OnDrawQuad(quad);
}

void Renderer::DrawText(std::string_view text, const Rect& rect, const TextStyle& style,
                        const glm::mat3& transform) {
    if (!Expect(State::Pass2D, kMisuse2D, "DrawText")) return;
    if (text.empty() || !(style.size > 0.0f)) return;
    OnDrawText(text, rect, style, transform);
}

// Each stored entry is already cut by the one below it, so the top alone is the effective clip.
// With (0, 0, 100, 100) on the stack, pushing (50, 50, 100, 100) stores (50, 50, 50, 50); a
// rectangle that does not overlap stores zero size.
void Renderer::PushClipRect(const Rect& rect) {
    if (!Expect(State::Pass2D, kMisuseClip, "PushClipRect")) return;
    const Rect clipped = clipStack_.empty() ? rect : Rect::Intersect(clipStack_.back(), rect);
    clipStack_.push_back(clipped);
    // The pointer refers into the vector and may dangle after a later push or pop, so a backend
    // that needs the clip for longer must copy it.
    OnClipChanged(&clipStack_.back());
}

void Renderer::PopClipRect() {
    if (!Expect(State::Pass2D, kMisuseClip, "PopClipRect")) return;
    if (clipStack_.empty()) {
        ReportMisuse(kMisuseClip, "PopClipRect without a matching PushClipRect");
        return;
    }
    clipStack_.pop_back();
    // Restores the enclosing clip as it was stored, with no need to intersect again.
    OnClipChanged(clipStack_.empty() ? nullptr : &clipStack_.back());
}

void Renderer::SetRenderScale(float scale) {
    if (!(scale > 0.0f)) {  // zero, negative or not a number: the renderer's own choice
        renderScale_ = 0.0f;
        return;
    }
    // 0.1 becomes 0.25 and 2 becomes 1.
    renderScale_ = std::clamp(scale, 0.25f, 1.0f);
}

// Works in any state, inside or outside a frame. It overwrites lines_, the same vector that
// LineScratch() hands to backends, so lines kept there do not survive a call.
glm::vec2 Renderer::MeasureText(std::string_view text, const TextStyle& style, float wrapWidth) {
    const Font* font = fonts_.Get(style.font);
    if (!font || !(style.size > 0.0f)) return glm::vec2(0.0f);
    // The engine:: qualifier is needed because the member function hides the free one of the same
    // name.
    return engine::MeasureText(*font, text, style, wrapWidth, lines_);
}

// ---- Null renderer ----

namespace {

// The hooks are empty, but the base class still checks call order and counts passes, mesh draws,
// particles and errors, so misuse shows up without a GL context.
class NullRenderer final : public Renderer {
public:
    bool IsNull() const override { return true; }
    bool Screenshot(const std::string& path) override {
        Log::Warningf("Renderer: no GL context, screenshot '{}' not written", path);
        return false;
    }
    glm::u8vec4 ReadPixel(glm::ivec2) override { return glm::u8vec4(0); }

protected:
    void OnBeginFrame(glm::ivec2) override {}
    void OnEndFrame() override {}
    void OnBegin3D(const CameraView&, const Lighting&) override {}
    void OnBegin2D() override {}
    void OnDrawMesh(const Mesh&, const Material&, const glm::mat4&) override {}
    void OnDrawShadowDisc(glm::vec3, float, float) override {}
    void OnDrawParticles(const ParticleSystem&) override {}
    void OnDrawWorldText(std::string_view, const glm::mat4&, const TextStyle&, float) override {}
    void OnDrawWorldQuad(const UiQuad&, const glm::mat4&) override {}
    void OnDrawQuad(const UiQuad&) override {}
    void OnDrawText(std::string_view, const Rect&, const TextStyle&, const glm::mat3&) override {}
    void OnClipChanged(const Rect*) override {}
};

}  // namespace

std::unique_ptr<Renderer> CreateNullRenderer() { return std::make_unique<NullRenderer>(); }

// A null window gives the null renderer without a warning; the warning is for a window on which GL
// could not be set up. The caller gets a usable renderer either way and can ask IsNull().
std::unique_ptr<Renderer> CreateRenderer(Window* window, const GlRendererOptions& options) {
    if (window) {
        if (auto gl = CreateGlRenderer(*window, options)) return gl;
        Log::Warning("Renderer: falling back to the null renderer");
    }
    return CreateNullRenderer();
}

}  // namespace engine
