// The UI layout visits only what changed since its last pass. Two identical canvases take the same
// seeded edits; one is laid out with the caches, the other in full without them, and after every
// edit each element must sit exactly where its twin does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/FrameCaches.h"
#include "engine/core/Random.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWalk.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::GameObject;
using engine::RectTransform;

class LayoutCache : public uitest::UiTest {
protected:
    // The same small screen on each canvas: panels, a row with a fitted label, nested elements.
    struct Tree {
        engine::Canvas* canvas = nullptr;
        std::vector<RectTransform*> rects;
        engine::HorizontalLayoutGroup* row = nullptr;
        engine::Text* label = nullptr;
    };
    Tree Build(const char* name) {
        Tree t;
        t.canvas = GameObject::Create(name)->AddComponent<engine::Canvas>();
        t.rects.push_back(t.canvas->gameObject()->GetComponent<RectTransform>());
        for (int i = 0; i < 10; ++i) {
            GameObject* parent = t.rects[static_cast<std::size_t>(i / 3)]->gameObject();
            RectTransform* r = engine::CreateUiObject("n" + std::to_string(i), parent);
            if (i % 2) r->SetStretch({10.0f * i, 5, 8, 3.0f * i});
            else r->Place({0.1f * i, 0.5f}, {120.0f + i, 80.0f}, {4.0f * i, -2});
            t.rects.push_back(r);
        }
        t.row = t.rects[4]->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
        t.row->spacing = 6.0f;
        t.row->childControlWidth = true;
        RectTransform* labelRect = engine::CreateUiObject("label", t.rects[4]->gameObject());
        t.label = labelRect->gameObject()->AddComponent<engine::Text>("12");
        labelRect->gameObject()->AddComponent<engine::ContentSizeFitter>()->horizontalFit =
            engine::ContentSizeFitter::FitMode::PreferredSize;
        t.rects.push_back(labelRect);
        return t;
    }
};

struct Placed {
    glm::vec3 local;
    glm::vec2 anchored, size, sizeDelta;
};
Placed Where(const RectTransform& r) {
    return Placed{r.transform().LocalPosition(), r.AnchoredPosition(), r.Size(), r.SizeDelta()};
}

TEST_F(LayoutCache, EveryElementSitsWhereTheFullLayoutPutsIt) {
    Tree cached = Build("Cached");
    Tree full = Build("Full");
    engine::Random::Seed(77);
    auto layout = [&] {
        cached.canvas->UpdateLayout();
        engine::ScopedFrameCachesOff off;
        full.canvas->UpdateLayout();
    };
    layout();
    const int count = static_cast<int>(cached.rects.size());
    for (int step = 0; step < 300; ++step) {
        const int i = engine::Random::Range(1, count);
        const int op = engine::Random::Range(0, 9);
        const float a = engine::Random::Range(-50.0f, 50.0f), b = engine::Random::Range(0.0f, 1.0f);
        const int j = engine::Random::Range(0, count);
        for (Tree* t : {&cached, &full}) {
            RectTransform& r = *t->rects[static_cast<std::size_t>(i)];
            GameObject& o = *r.gameObject();
            switch (op) {
                case 0: o.SetActive(!o.ActiveSelf()); break;
                case 1: r.SetSizeDelta(r.SizeDelta() + glm::vec2(a, -a * 0.5f)); break;
                case 2: r.SetAnchors({b * 0.5f, 0.2f}, {0.5f + b * 0.5f, 0.9f}); break;
                case 3: r.SetPivot({b, 1.0f - b}); break;
                case 4: r.transform().SetLocalPosition(r.transform().LocalPosition() + glm::vec3(a, a * 0.3f, 0)); break;
                case 5: {
                    GameObject* to = t->rects[static_cast<std::size_t>(j)]->gameObject();
                    o.SetParent(to, b > 0.5f);
                    break;
                }
                case 6: t->row->spacing = a; break;  // a plain field nobody reports
                case 7: t->label->SetText(std::string(static_cast<std::size_t>(1 + j), '8')); break;
                default: r.transform().SetLocalScale(glm::vec3(0.5f + b)); break;
            }
        }
        // Now and then a pass with nothing changed, and two passes in a row (input, then drawing).
        if (step % 5 == 0) layout();
        layout();
        for (int k = 0; k < count; ++k) {
            const Placed c = Where(*cached.rects[static_cast<std::size_t>(k)]);
            const Placed f = Where(*full.rects[static_cast<std::size_t>(k)]);
            ASSERT_EQ(std::memcmp(&c, &f, sizeof(Placed)), 0)
                << "step " << step << " (edit " << op << " of n" << i - 1 << "), element " << k;
        }
    }
}

// Each element keeps its screen frame while nothing on its way up to the canvas changed. After
// seeded edits of every kind a frame reads (rectangles, transforms, a plain object between two
// elements, parents, the screen's size, the canvas's scaling), every element's frame must be, bit
// for bit, the frame worked out afresh.
TEST_F(LayoutCache, KeptScreenFramesAreTheFramesWorkedOutAfresh) {
    Tree t = Build("Kept");
    t.canvas->matchMode = engine::Canvas::MatchMode::MatchWidthOrHeight;  // so that the blend moves the scale
    GameObject* plain = GameObject::Create("plain", t.rects[2]->gameObject());  // no rectangle of its own
    t.rects.push_back(engine::CreateUiObject("under plain", plain));
    t.rects.back()->Place({0.3f, 0.7f}, {40, 30}, {5, 6});
    // A rectangle under no canvas, holding a canvas of its own: below that canvas, frames start
    // from it, not from the loose rectangle's.
    RectTransform* loose = engine::CreateUiObject("loose", nullptr);
    loose->Place({0.5f, 0.5f}, {300, 200}, {7, 9});
    auto* inner = GameObject::Create("inner canvas", loose->gameObject())->AddComponent<engine::Canvas>();
    t.rects.push_back(loose);
    t.rects.push_back(engine::CreateUiObject("under inner", inner->gameObject()));
    t.rects.back()->Place({0.2f, 0.4f}, {60, 50}, {3, -4});
    engine::Random::Seed(2026);
    auto expectFresh = [&](int step) {
        // Parents first, or children first (their walks keep the frames of the parents on the way).
        for (std::size_t n = 0; n < t.rects.size(); ++n) {
            const std::size_t k = step % 2 ? t.rects.size() - 1 - n : n;
            const GameObject& o = *t.rects[k]->gameObject();
            for (int read = 0; read < 2; ++read) {  // the second read is the kept one
                const engine::ui_detail::NodeFrame kept = engine::ui_detail::ComputeFrame(o);
                engine::ScopedFrameCachesOff off;
                const engine::ui_detail::NodeFrame fresh = engine::ui_detail::ComputeFrame(o);
                ASSERT_EQ(std::memcmp(&kept.toScreen, &fresh.toScreen, sizeof kept.toScreen), 0) << "step " << step << ", element " << k;
                ASSERT_EQ(std::memcmp(&kept.size, &fresh.size, sizeof kept.size), 0) << "step " << step << ", element " << k;
                ASSERT_EQ(std::memcmp(&kept.pivot, &fresh.pivot, sizeof kept.pivot), 0) << "step " << step << ", element " << k;
            }
        }
    };
    expectFresh(-1);
    const int count = static_cast<int>(t.rects.size());
    for (int step = 0; step < 400; ++step) {
        const int i = engine::Random::Range(1, count);
        const int op = engine::Random::Range(0, 12);
        const float a = engine::Random::Range(-50.0f, 50.0f), b = engine::Random::Range(0.0f, 1.0f);
        RectTransform& r = *t.rects[static_cast<std::size_t>(i)];
        switch (op) {
            case 0: r.SetSizeDelta(r.SizeDelta() + glm::vec2(a, -a * 0.5f)); break;
            case 1: r.SetAnchors({b * 0.5f, 0.2f}, {0.5f + b * 0.5f, 0.9f}); break;
            case 2: r.SetPivot({b, 1.0f - b}); break;
            case 3: r.transform().SetLocalPosition(r.transform().LocalPosition() + glm::vec3(a, a * 0.3f, 0)); break;
            case 4: r.transform().SetLocalEulerAngles({0, 0, a}); break;
            case 5: plain->transform().SetLocalPosition({a, -a, 0}); break;
            case 6: plain->transform().SetLocalScale(glm::vec3(0.5f + b)); break;
            case 7: engine::Screen::SetSize({static_cast<int>(600 + 800 * b), static_cast<int>(900 + 1200 * b)}); break;
            case 8: t.canvas->matchWidthOrHeight = b; break;  // a plain field: only the canvas's frame tells
            case 9: {
                const int j = engine::Random::Range(0, count);
                GameObject* to = t.rects[static_cast<std::size_t>(j)]->gameObject();
                if (!to->IsChildOf(r.gameObject()) && to != r.gameObject()) r.gameObject()->SetParent(to, b > 0.5f);
                break;
            }
            case 10: r.SetAnchoredPosition({a, b * 10.0f}); break;
            default: t.canvas->UpdateLayout(); break;
        }
        expectFresh(step);
    }
}

}  // namespace
