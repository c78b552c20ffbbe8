// framework/services/MonoHelpers.h — frame hooks and routines for code without a component.
//
// OnFrame is raised in the per-frame phase, OnLateFrame after all per-frame updates and
// OnPhysicsStep at every physics step. OnDebugDraw exists for editor-style debug drawing; the
// game has no editor, so nothing raises it. Run/Stop start and stop routines on the service's
// object (they end when it goes away).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace framework {

class MonoHelpers : public engine::Component {
public:
    static MonoHelpers* Instance() { return instance_.Get(); }

    // Starts a routine on the live service; an empty handle (and an error) when there is none.
    static engine::RoutineHandle Run(engine::Routine routine);
    // Stops a routine started with Run; nothing for an ended one or when the service is gone.
    static void Stop(engine::RoutineHandle handle);

    engine::Event<> OnFrame;
    engine::Event<> OnLateFrame;
    engine::Event<> OnPhysicsStep;
    engine::Event<> OnDebugDraw;

protected:
    void Awake() override;
    void Update() override { OnFrame.Raise(); }
    void LateUpdate() override { OnLateFrame.Raise(); }
    void FixedUpdate() override { OnPhysicsStep.Raise(); }

private:
    static engine::Ref<MonoHelpers> instance_;
};

}  // namespace framework
