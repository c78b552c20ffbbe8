// Shared by the screen UI tests: an engine with the event system on a fixed screen size, helpers
// to build elements and drive the pointer, and a renderer that records what it was asked to draw.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "support/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace uitest {

// Screen-space bounds and colours of every quad and text drawn in the last frame.
class RecordingRenderer final : public engine::Renderer {
public:
    // One record per quad or text, in draw order. Quads leave `text` empty and `pixelSize` at 0;
    // texts leave the fill at None and 1. Both draw calls fill the fields by position, so changing
    // their order here means changing both calls.
    struct Item {
        enum class Kind { Quad, Text } kind;
        engine::Rect screen;    // bounds of the transformed rect
        glm::vec4 color{1.0f};
        std::string text;
        float pixelSize = 0.0f; // text: em size in pixels after the transform
        engine::FillMethod fill = engine::FillMethod::None;
        float fillAmount = 1.0f;
        int clipDepth = 0;
    };
    std::vector<Item> items;
    // The clip rects set during the frame, in order. Clearing the clip neither adds nor removes an
    // entry.
    std::vector<engine::Rect> clips;
    int meshes = 0;
    int worldTexts = 0;

    bool IsNull() const override { return true; }
    bool Screenshot(const std::string&) override { return false; }
    glm::u8vec4 ReadPixel(glm::ivec2) override { return glm::u8vec4(0); }

protected:
    // Records are dropped when the next frame begins, not when this one ends, so a test can read
    // them after Frames() returns.
    void OnBeginFrame(glm::ivec2) override {
        items.clear();
        clips.clear();
        meshes = 0;
        worldTexts = 0;
        depth_ = 0;
    }
    void OnEndFrame() override {}
    void OnBegin3D(const engine::CameraView&, const engine::Lighting&) override {}
    void OnBegin2D() override {}
    void OnDrawMesh(const engine::Mesh&, const engine::Material&, const glm::mat4&) override { ++meshes; }
    void OnDrawShadowDisc(glm::vec3, float, float) override {}
    void OnDrawParticles(const engine::ParticleSystem&) override {}
    void OnDrawWorldText(std::string_view, const glm::mat4&, const engine::TextStyle&, float) override { ++worldTexts; }
    void OnDrawWorldQuad(const engine::UiQuad&, const glm::mat4&) override {}
    void OnDrawQuad(const engine::UiQuad& q) override {
        Item it{Item::Kind::Quad, Bounds(q.transform, q.rect), q.color, {}, 0.0f, q.fill, q.fillAmount, depth_};
        items.push_back(it);
    }
    void OnDrawText(std::string_view text, const engine::Rect& rect, const engine::TextStyle& style,
                    const glm::mat3& m) override {
        // The root of the 2×2 part's determinant is the scale: doubling both axes gives √4 = 2, so
        // size 24 becomes 48, and a rotation leaves it at 1. The absolute value keeps a mirroring
        // transform, whose determinant is negative, from giving NaN.
        const float scale = std::sqrt(std::abs(m[0].x * m[1].y - m[1].x * m[0].y));
        items.push_back(Item{Item::Kind::Text, Bounds(m, rect), style.color, std::string(text), style.size * scale,
                             engine::FillMethod::None, 1.0f, depth_});
    }
    // A null clip turns clipping off, so later items get depth 0. Otherwise depth_ is the number
    // of clips set so far in the frame: clip, null, clip gives 1, 0, 2.
    void OnClipChanged(const engine::Rect* clip) override {
        if (clip) {
            clips.push_back(*clip);
            depth_ = static_cast<int>(clips.size());
        } else {
            depth_ = 0;
        }
    }

private:
    // Maps two opposite corners and sorts them per axis, so a mirroring transform still gives a
    // positive size: x from 0 to 10 scaled by -1 becomes -10 to 0, width 10.
    static engine::Rect Bounds(const glm::mat3& m, const engine::Rect& r) {
        glm::vec2 a(m * glm::vec3(r.x, r.y, 1.0f)), b(m * glm::vec3(r.Right(), r.Top(), 1.0f));
        glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
        return engine::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    int depth_ = 0;
};

// Base of the screen UI tests. The pointer helpers queue one input event and run one frame each,
// so its effects can be checked as soon as the helper returns.
class UiTest : public testsupport::EngineTest {
protected:
    // Screen is reached through static calls rather than through the engine, so it is reset before
    // and after each test to keep one test's settings out of the next.
    UiTest() {
        engine::Screen::Reset();
        events = &engine::InstallEventSystem(*eng);
    }
    ~UiTest() override { engine::Screen::Reset(); }

    engine::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        auto* canvas = engine::GameObject::Create(name)->AddComponent<engine::Canvas>();
        canvas->sortOrder = sortOrder;
        return canvas;
    }
    // An element anchored (and pivoted) at a point of its parent.
    engine::RectTransform* MakeRect(const std::string& name, engine::Component* parent, glm::vec2 anchor, glm::vec2 size,
                                    glm::vec2 position = glm::vec2(0.0f)) {
        auto* rect = engine::CreateUiObject(name, parent->gameObject());
        rect->Place(anchor, size, position);
        return rect;
    }
    engine::Image* MakeImage(const std::string& name, engine::Component* parent, glm::vec2 anchor, glm::vec2 size,
                             glm::vec2 position = glm::vec2(0.0f)) {
        return MakeRect(name, parent, anchor, size, position)->gameObject()->AddComponent<engine::Image>();
    }

    engine::Input& In() { return eng->GetInput(); }
    void Press(glm::vec2 p) {
        In().QueuePointerButton(true, p);
        Frames(1);
    }
    void MoveTo(glm::vec2 p) {
        In().QueuePointerMove(p);
        Frames(1);
    }
    void Release(glm::vec2 p) {
        In().QueuePointerButton(false, p);
        Frames(1);
    }
    void Tap(glm::vec2 p) {
        Press(p);
        Release(p);
    }
    // Press, move in `steps` frames to `to`, release there.
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 4) {
        Press(from);
        // With 4 steps from 0 to 200 the moves land on 50, 100, 150 and 200. The last one is
        // already at `to`, so the release adds no movement. The casts matter, as integer division
        // would give 0 for every step but the last.
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        Release(to);
    }

    engine::EventSystem* events = nullptr;
};

}  // namespace uitest
