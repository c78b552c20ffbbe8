// engine/ui/EventSystem.h — pointer routing: the primary pointer of engine Input, hit-tested on the
// screen UI first and on 3D colliders through the main camera second, delivered to components as
// OnPointerDown / Up / Click and OnBeginDrag / Drag / EndDrag.
//
// Once per frame, in Phase::PointerEvents (after physics, before Update):
//   1. every root canvas is laid out (so rectangles are current);
//   2. press: the top-most UI raycast target under the pointer (canvases by sort order, then
//      hierarchy order; groups that do not block raycasts are skipped, masks clip); when no UI
//      element is hit, a ray from the main camera into the physics colliders. A tap on UI never
//      reaches a collider behind it. OnPointerDown goes to the handler (below) of the hit object;
//   3. while held: once the pointer has moved more than `dragThreshold` pixels from the press,
//      the press no longer counts as a click, and the drag handler gets OnBeginDrag, then OnDrag
//      every frame until release (the delta may be zero). A down handler that clears
//      `useDragThreshold` gets the drag from the first frame after the press, moving or not (a
//      joystick; a 3D object that follows the finger every frame), and a tap still clicks;
//   4. release: OnPointerUp to the object that took the press (wherever the pointer is now);
//      OnPointerClick when the pointer is over the same click handler and no drag happened;
//      OnEndDrag if dragging.
// Handlers: events bubble from the hit object up through its parents to the nearest object with
// an enabled component that overrides the event's hook; every such component on that object gets
// it. Each event kind finds its own handler (a button's label bubbles a click to the button; a
// scroll view above the button takes the drag).
// Clicks on the same handler within `doubleClickTime` seconds of real time count up `clickCount`
// (2 on a double tap). A handler that throws is logged; the rest still run.
//
// Contents: PointerEventData, PointerHit, EventSystem, InstallEventSystem; RaycastUi,
// RaycastWorld, HitTest, ScreenPositionOf, ScreenPositionOfPath.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Handle.h"

namespace engine {

class Camera;
class Engine;
class GameObject;
class Graphic;

struct PointerEventData {
    glm::vec2 position{0.0f};       // screen pixels, now
    glm::vec2 delta{0.0f};          // since the previous frame
    glm::vec2 pressPosition{0.0f};  // where the press began
    double pressTime = 0.0;         // real time of the press

    Ref<GameObject> pointerPress;          // the object that took the press
    Ref<GameObject> pointerDrag;           // the drag handler found at the press
    Ref<GameObject> pointerCurrentRaycast; // the object hit by the ray of this event
    Ref<GameObject> rawPointerPress;       // the object hit at the press, before bubbling

    bool isUi = false;              // the press hit screen UI (else a collider or nothing)
    glm::vec3 worldPosition{0.0f};  // 3D: where the press ray met the collider
    glm::vec3 worldNormal{0.0f};
    Ref<Camera> pressEventCamera;   // 3D: the camera that cast the press ray

    int clickCount = 0;             // 1 on a tap, 2 on a double tap, ...
    double clickTime = 0.0;         // real time of the last click
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;   // a down handler may clear it to drag from the next frame on
};

// What a screen point hits: a UI element, a collider's object, or nothing.
struct PointerHit {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;  // UI
    bool isUi = false;
    glm::vec3 worldPosition{0.0f};
    glm::vec3 worldNormal{0.0f};
    float distance = 0.0f;
    Camera* camera = nullptr;
    explicit operator bool() const { return object != nullptr; }
};

class EventSystem {
public:
    EventSystem();
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The installed event system, or nullptr.
    static EventSystem* Current();

    float dragThreshold = 10.0f;    // pixels
    double doubleClickTime = 0.3;   // seconds of real time
    bool routeTo3D = true;          // cast into colliders when no UI is hit
    std::uint32_t worldLayerMask = 0xFFFFFFFFu;
    bool worldHitsTriggers = true;

    // One frame of routing (the PointerEvents hook calls it).
    void Process(Engine& engine);

    bool IsPointerPressed() const { return pressed_; }
    // The press this frame or the one being held hit screen UI.
    bool IsPointerOverUi() const { return pressed_ && data_.isUi; }
    const PointerEventData& Data() const { return data_; }
    // Forget the current press without further events (scene change, focus loss).
    void CancelPress();

private:
    void Press(glm::vec2 position, double now);
    void Hold(glm::vec2 position);
    void Release(glm::vec2 position, double now);

    PointerEventData data_;
    bool pressed_ = false;
    Ref<GameObject> upHandler_;
    Ref<GameObject> clickHandler_;
    Ref<GameObject> lastClickHandler_;
    double lastClickTime_ = -1e9;
    int lastClickCount_ = 0;
};

// Sets the engine's PointerEvents hook to a new event system (replacing an earlier hook). The
// system lives as long as the hook; the reference stays valid until it is replaced.
EventSystem& InstallEventSystem(Engine& engine);

// The top-most UI raycast target under the point.
PointerHit RaycastUi(glm::vec2 screen);
// The nearest collider along the main camera's ray through the point.
PointerHit RaycastWorld(glm::vec2 screen, std::uint32_t layerMask = 0xFFFFFFFFu, bool includeTriggers = true);
// UI first, then colliders, as a press would be routed.
PointerHit HitTest(glm::vec2 screen);
// Where an object is on screen: the centre of a UI element's rectangle; for a 3D object its
// collider's centre (else its position) seen by the main camera. Empty when there is no main
// camera or the point is behind it.
std::optional<glm::vec2> ScreenPositionOf(const GameObject& object);
std::optional<glm::vec2> ScreenPositionOfPath(std::string_view path);

}  // namespace engine
