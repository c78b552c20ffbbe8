// A badge over a miner keeps its place while nothing it is placed from changed. After seeded edits
// of everything a placement reads (the miner and the objects above it, the offsets, the camera's
// place and settings, which camera is the main one, the screen, the canvas's scaling, the
// rectangles above the badge and the badge itself), the badge must sit, bit for bit, where a
// placement worked out afresh puts it.
#include <cstring>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/FrameCaches.h"
#include "engine/core/Random.h"
#include "engine/ui/Camera.h"
#include "game/screens/ToolUIView.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::GameObject;
using engine::RectTransform;

struct Where {
    glm::vec2 anchorMin, anchorMax, anchored;
    glm::vec3 local;
};
Where WhereIs(const RectTransform& r) {
    return Where{r.AnchorMin(), r.AnchorMax(), r.AnchoredPosition(), r.transform().LocalPosition()};
}

class BadgePlacement : public uitest::UiTest {};

TEST_F(BadgePlacement, AKeptPlacementIsThePlacementWorkedOutAfresh) {
    engine::Camera* cameras[2];
    for (int i = 0; i < 2; ++i) {
        cameras[i] = GameObject::Create("Camera" + std::to_string(i))->AddComponent<engine::Camera>();
        cameras[i]->transform().SetPosition({0.5f * i, 1.0f, -10.0f});
        cameras[i]->isMainCamera = i == 0;
    }
    GameObject* rig = GameObject::Create("Rig");  // a plain object above the miner
    GameObject* miner = GameObject::Create("Miner", rig);
    miner->transform().SetLocalPosition({1.0f, -0.5f, 2.0f});

    engine::Canvas* canvas = MakeCanvas();
    canvas->matchMode = engine::Canvas::MatchMode::MatchWidthOrHeight;
    RectTransform* panel = MakeRect("Panel", canvas, {0.5f, 0.5f}, {900.0f, 1500.0f}, {10.0f, -20.0f});
    RectTransform* holders[2] = {MakeRect("HolderA", panel, {0.4f, 0.6f}, {700.0f, 1100.0f}),
                                 MakeRect("HolderB", panel, {0.5f, 0.5f}, {800.0f, 1200.0f}, {-30.0f, 40.0f})};
    holders[0]->SetStretch({20.0f, 30.0f, 40.0f, 10.0f});
    RectTransform* badge = MakeRect("Badge", holders[0], {0.5f, 0.5f}, {180.0f, 150.0f});
    auto* display = badge->gameObject()->AddComponent<game::AboveTargetDisplay>();
    display->AnimationEnabled = false;
    display->offset = {0.0f, 1.5f, 0.0f};
    display->Initialize(&miner->transform(), false);

    engine::Random::Seed(1717);
    for (int step = 0; step < 500; ++step) {
        const int op = engine::Random::Range(0, 20);
        const float a = engine::Random::Range(-2.0f, 2.0f), b = engine::Random::Range(0.0f, 1.0f);
        engine::Camera& camera = *cameras[engine::Random::Range(0, 2)];
        switch (op) {
            case 0: rig->transform().SetLocalPosition({a, a * 0.5f, 0.0f}); break;
            case 1: miner->transform().SetLocalPosition({a, 0.5f - b, 2.0f * b}); break;
            case 2: display->offset = {0.0f, 1.0f + b, a * 0.1f}; break;
            case 3: camera.transform().SetPosition({a * 0.3f, 1.0f + b, -10.0f + a}); break;
            case 4: camera.transform().SetLocalEulerAngles({a, 2.0f * a, 0.0f}); break;
            case 5: camera.fieldOfView = 40.0f + 30.0f * b; break;
            case 6:
                camera.projection = b < 0.5f ? engine::Projection::Orthographic : engine::Projection::Perspective;
                camera.orthographicSize = 4.0f + 4.0f * b;
                break;
            case 7: (b < 0.5f ? camera.nearClip : camera.farClip) = b < 0.5f ? 0.1f + b : 50.0f + 100.0f * b; break;
            case 8: camera.viewportRect = {0.1f * b, 0.0f, 1.0f - 0.2f * b, 1.0f}; break;
            case 9: camera.isMainCamera = !camera.isMainCamera; break;  // the main camera can change hands
            case 10: engine::Screen::SetSize({static_cast<int>(700 + 600 * b), static_cast<int>(1200 + 900 * b)}); break;
            case 11: canvas->matchWidthOrHeight = b; break;
            case 12: holders[0]->SetSizeDelta({-40.0f * b, -60.0f * b}); break;
            case 13: holders[1]->SetPivot({b, 1.0f - b}); break;
            case 14: panel->transform().SetLocalScale(glm::vec3(0.8f + 0.4f * b)); break;
            case 15: badge->SetAnchors({b, b}, {b, b}); break;  // someone else moving the badge
            case 16: badge->transform().SetLocalPosition({100.0f * a, 50.0f * a, 0.0f}); break;
            case 17: display->DoNotGoBeyondTheScreen = !display->DoNotGoBeyondTheScreen; break;
            case 18: display->viewOffset = {0.1f * a, 0.05f * b}; break;
            default: badge->gameObject()->SetParent(holders[b < 0.5f ? 0 : 1]->gameObject(), false); break;
        }
        Frames(2);  // the second frame places from what the first kept
        const Where kept = WhereIs(*badge);
        {
            engine::ScopedFrameCachesOff off;
            Frames(1);
        }
        const Where fresh = WhereIs(*badge);
        ASSERT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0) << "step " << step << " (edit " << op << ")";
    }
}

}  // namespace
