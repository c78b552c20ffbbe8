/*
 * Turns the polled pointer state into hook calls on components. Process refreshes the screen and
 * canvas layouts, then runs Press, Hold or Release according to the input flags. Press hit-tests
 * the point, climbs the parents to find a handler for each kind of event, and stores the results
 * in data_ and the handler members; Hold and Release deliver to those stored objects instead of
 * searching for new receivers. Deliver checks again that each component can take the call, because
 * earlier handlers may have disabled or destroyed things. The free queries at the end use the same
 * raycasts as a press.
 */
#include "engine/ui/EventSystem.h"

#include <exception>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {

// NameOf indexes its table with these values, so the order here and in kNames must match.
enum class Hook { Down, Up, Click, BeginDrag, Drag, EndDrag };
using HookMember = void (Component::*)(PointerEventData&);

HookMember MemberOf(Hook hook) {
    switch (hook) {
        case Hook::Down: return &Component::OnPointerDown;
        case Hook::Up: return &Component::OnPointerUp;
        case Hook::Click: return &Component::OnPointerClick;
        case Hook::BeginDrag: return &Component::OnBeginDrag;
        case Hook::Drag: return &Component::OnDrag;
        case Hook::EndDrag: return &Component::OnEndDrag;
    }
    // Reached only by a value outside the enumerators.
    return &Component::OnPointerDown;
}

const char* NameOf(Hook hook) {
    static constexpr const char* kNames[] = {"OnPointerDown", "OnPointerUp", "OnPointerClick",
                                             "OnBeginDrag", "OnDrag", "OnEndDrag"};
    return kNames[static_cast<int>(hook)];
}

// Whether a component overrides a pointer hook: compares the function its vtable holds for the
// hook with the base's empty one. GCC's bound member function extension gives exactly that
// address; elsewhere every component counts as a handler (events then stop at the first object
// with any enabled component).
#if defined(__GNUC__) && !defined(__clang__)
using RawHook = void (*)(Component*, PointerEventData&);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wpmf-conversions"
// Binding the member to an object looks up that object's vtable, so an overridden hook yields a
// different address from the plain base instance.
RawHook Resolve(Component& c, HookMember m) { return reinterpret_cast<RawHook>(c.*m); }
#pragma GCC diagnostic pop
bool Overrides(Component& c, Hook hook) {
    static Component* const base = new Component();  // never freed: read until the process ends
    return Resolve(c, MemberOf(hook)) != Resolve(*base, MemberOf(hook));
}
#else
bool Overrides(Component&, Hook) { return true; }
#endif

// Runs at lookup and again at delivery, so a component disabled between press and release gets no
// call.
bool Handles(Component& c, Hook hook) { return c.IsAlive() && c.IsActiveAndEnabled() && Overrides(c, hook); }

// Starts at the object itself. A null object gives null, and a dead object on the way up ends the
// search instead of being skipped.
GameObject* FindHandler(GameObject* object, Hook hook) {
    for (GameObject* o = object; o; o = o->Parent()) {
        if (!o->IsAlive()) return nullptr;
        for (std::size_t i = 0; i < o->ComponentCount(); ++i)
            if (Handles(*o->ComponentAt(i), hook)) return o;
    }
    return nullptr;
}

// One object takes the whole drag, so overriding a single drag hook is enough to be chosen. An
// object with only OnDrag is found here, and its BeginDrag delivery then calls nothing.
GameObject* FindDragHandler(GameObject* object) {
    for (GameObject* o = object; o; o = o->Parent()) {
        if (!o->IsAlive()) return nullptr;
        for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
            Component& c = *o->ComponentAt(i);
            if (Handles(c, Hook::BeginDrag) || Handles(c, Hook::Drag) || Handles(c, Hook::EndDrag)) return o;
        }
    }
    return nullptr;
}

void Deliver(GameObject* object, Hook hook, PointerEventData& data) {
    // Lets callers pass the result of a failed lookup or an emptied reference unchecked.
    if (!object || !object->IsAlive()) return;
    const HookMember member = MemberOf(hook);
    // Re-read the count: a handler may add components (they are not called this time round).
    const std::size_t count = object->ComponentCount();
    // The saved count leaves out components added by a handler; the live count keeps the index in
    // range if a handler removes some.
    for (std::size_t i = 0; i < count && i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        if (!Handles(*c, hook)) continue;
        try {
            (c->*member)(data);
        } catch (const std::exception& ex) {
            Log::Errorf("{} of {} on '{}' failed: {}", NameOf(hook), c->TypeName(), object->Name(), ex.what());
        } catch (...) {
            Log::Errorf("{} of {} on '{}' failed.", NameOf(hook), c->TypeName(), object->Name());
        }
        // A handler may destroy its own object, and the remaining components are then not called.
        if (!object->IsAlive()) return;
    }
}

EventSystem* currentSystem = nullptr;

}  // namespace

// ==== EventSystem =============================================================================

EventSystem::EventSystem() { currentSystem = this; }
EventSystem::~EventSystem() {
    // InstallEventSystem constructs the new system before the hook that owns the old one is
    // replaced. Without this test the old destructor would clear the pointer to its successor.
    if (currentSystem == this) currentSystem = nullptr;
}

EventSystem* EventSystem::Current() { return currentSystem; }

void EventSystem::Process(Engine& engine) {
    Screen::Refresh();
    Canvas::UpdateAllLayouts();
    Input& input = engine.GetInput();
    const glm::vec2 position = input.PointerPosition();
    const double now = engine.RealTime();
    if (input.PointerDown()) {
        if (pressed_) Release(position, now);  // a release that never arrived
        Press(position, now);
    } else if (pressed_ && input.PointerHeld()) {
        Hold(position);
    }
    // Not an else branch: a tap that goes down and up within one frame runs Press and then
    // Release, and can still click.
    if (input.PointerUp() && pressed_) Release(position, now);
}

// May be called from inside a handler. Hold and Release test these fields again between
// deliveries, so the rest of the sequence stops. The click history is kept.
void EventSystem::CancelPress() {
    pressed_ = false;
    data_.dragging = false;
    data_.eligibleForClick = false;
    upHandler_.Reset();
    clickHandler_.Reset();
}

void EventSystem::Press(glm::vec2 position, double now) {
    PointerHit hit = RaycastUi(position);
    if (!hit && routeTo3D) hit = RaycastWorld(position, worldLayerMask, worldHitsTriggers);

    // The click count and time outlive the reset, so a down handler can still read those of the
    // previous click. Everything else returns to its default, including useDragThreshold.
    const int clickCount = data_.clickCount;
    const double clickTime = data_.clickTime;
    data_ = PointerEventData{};
    data_.clickCount = clickCount;
    data_.clickTime = clickTime;
    data_.position = data_.pressPosition = position;
    data_.pressTime = now;
    data_.isUi = hit.isUi;
    data_.worldPosition = hit.worldPosition;
    data_.worldNormal = hit.worldNormal;
    data_.pressEventCamera = hit.camera;
    data_.rawPointerPress = hit.object;
    data_.pointerCurrentRaycast = hit.object;
    data_.eligibleForClick = true;

    // The handlers are all looked up before the first delivery, so a down handler that rearranges
    // the hierarchy does not change who receives the later events.
    GameObject* down = FindHandler(hit.object, Hook::Down);
    GameObject* click = FindHandler(hit.object, Hook::Click);
    // With no down handler, the click handler counts as the pressed object.
    data_.pointerPress = down ? down : click;
    data_.pointerDrag = FindDragHandler(hit.object);
    upHandler_ = FindHandler(hit.object, Hook::Up);
    clickHandler_ = click;
    // Set before the delivery, so that a CancelPress made by the down handler is not overwritten.
    pressed_ = true;
    Deliver(down, Hook::Down, data_);
}

void EventSystem::Hold(glm::vec2 position) {
    // Must come before the position is overwritten.
    data_.delta = position - data_.position;
    data_.position = position;
    // The comparison is strict: with a threshold of 10, a move of (6, 8) has length 10 and is
    // still a tap, while (9, 8) is about 12 and is not. Moving back does not restore the click.
    const bool beyond = glm::distance(position, data_.pressPosition) > dragThreshold;
    if (beyond) data_.eligibleForClick = false;
    if (!data_.dragging) {
        GameObject* drag = data_.pointerDrag.Get();
        if (drag && (beyond || !data_.useDragThreshold)) {
            data_.dragging = true;
            Deliver(drag, Hook::BeginDrag, data_);
        }
    }
    // Tested again because OnBeginDrag may have cancelled the press. Otherwise the first OnDrag
    // follows in the same frame with the same delta.
    if (data_.dragging && pressed_) Deliver(data_.pointerDrag.Get(), Hook::Drag, data_);
}

void EventSystem::Release(glm::vec2 position, double now) {
    data_.delta = position - data_.position;
    data_.position = position;
    if (glm::distance(position, data_.pressPosition) > dragThreshold) data_.eligibleForClick = false;

    PointerHit hit = RaycastUi(position);
    if (!hit && routeTo3D) hit = RaycastWorld(position, worldLayerMask, worldHitsTriggers);
    data_.pointerCurrentRaycast = hit.object;

    // Up comes before the click, so an up handler that calls CancelPress also prevents the click.
    Deliver(upHandler_.Get(), Hook::Up, data_);
    GameObject* click = FindHandler(hit.object, Hook::Click);
    // Compares handlers, not the objects hit: pressing a button's label and releasing on its icon
    // still clicks. The null test keeps two failed lookups from matching.
    if (data_.eligibleForClick && click && click == clickHandler_.Get()) {
        // With a limit of 0.3, clicks on one handler at 5.0, 5.2 and 5.6 seconds count 1, 2 and 1,
        // since the last gap is 0.4.
        const bool repeat = lastClickHandler_.Get() == click && now - lastClickTime_ <= doubleClickTime;
        data_.clickCount = repeat ? lastClickCount_ + 1 : 1;
        data_.clickTime = now;
        lastClickCount_ = data_.clickCount;
        lastClickTime_ = now;
        lastClickHandler_ = click;
        Deliver(click, Hook::Click, data_);
    }
    // Follows the click; a drag begun without the threshold that stayed within it delivers both.
    if (data_.dragging) Deliver(data_.pointerDrag.Get(), Hook::EndDrag, data_);
    data_.dragging = false;
    data_.eligibleForClick = false;
    pressed_ = false;
    upHandler_.Reset();
    clickHandler_.Reset();
}

EventSystem& InstallEventSystem(Engine& engine) {
    auto system = std::make_shared<EventSystem>();
    EventSystem& ref = *system;
    // The captured shared pointer owns the system. The engine is captured by reference and must
    // outlive the hook.
    engine.SetPhaseHook(Phase::PointerEvents, [system, &engine] { system->Process(engine); });
    return ref;
}

// ==== Queries =================================================================================

PointerHit RaycastUi(glm::vec2 screen) {
    static std::vector<Canvas*> order;  // main thread; kept to avoid allocating per query
    ui_detail::SortCanvases(order, true);
    PointerHit out;
    ui_detail::UiHit hit;
    // The first canvas that reports a hit wins, so the list has to run from top-most to bottom.
    for (Canvas* canvas : order) {
        if (ui_detail::RaycastCanvas(*canvas, screen, hit)) {
            out.object = hit.object;
            out.graphic = hit.graphic;
            out.isUi = true;
            break;
        }
    }
    return out;
}

PointerHit RaycastWorld(glm::vec2 screen, std::uint32_t layerMask, bool includeTriggers) {
    PointerHit out;
    Camera* camera = Camera::Main();
    if (!camera) return out;
    const Ray ray = camera->ScreenPointToRay(screen);
    RaycastHit hit;
    if (!Physics::Raycast(ray.origin, ray.direction, camera->farClip, hit, layerMask, includeTriggers) || !hit.collider)
        return out;
    out.object = hit.collider->gameObject();
    out.worldPosition = hit.point;
    out.worldNormal = hit.normal;
    out.distance = hit.distance;
    out.camera = camera;
    return out;
}

PointerHit HitTest(glm::vec2 screen) {
    PointerHit hit = RaycastUi(screen);
    if (hit) return hit;
    const EventSystem* system = EventSystem::Current();
    if (system && !system->routeTo3D) return hit;
    // With no event system installed, the default mask and trigger setting apply.
    return system ? RaycastWorld(screen, system->worldLayerMask, system->worldHitsTriggers) : RaycastWorld(screen);
}

std::optional<glm::vec2> ScreenPositionOf(const GameObject& object) {
    if (ui_detail::TopCanvasOf(object)) {
        const ui_detail::NodeFrame f = ui_detail::ComputeFrame(object);
        // The third coordinate of 1 makes the matrix apply its translation.
        return glm::vec2(f.toScreen * glm::vec3(f.LocalRect().Center(), 1.0f));
    }
    Camera* camera = Camera::Main();
    if (!camera) return std::nullopt;
    glm::vec3 world = object.transform().Position();
    if (const auto* collider = object.GetComponent<Collider>()) world = collider->bounds().center;
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    if (screen.z <= 0.0f) return std::nullopt;
    return glm::vec2(screen);
}

std::optional<glm::vec2> ScreenPositionOfPath(std::string_view path) {
    if (!Engine::Exists()) return std::nullopt;
    const GameObject* object = Engine::Current().Find(path);
    if (!object) return std::nullopt;
    return ScreenPositionOf(*object);
}

}  // namespace engine
