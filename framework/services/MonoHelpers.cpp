/*
 * Keeps one live component as the host for coroutines, so code without a component of its own can
 * start and stop them through static calls; both calls look the instance up afresh and cope with
 * its absence.
 */
#include "framework/services/MonoHelpers.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/helpers/ServiceInstance.h"

namespace framework {

engine::Ref<MonoHelpers> MonoHelpers::instance_;

void MonoHelpers::Awake() {
    if (!ClaimServiceInstance(instance_, this, SecondInstance::DeactivateAndDestroy)) return;
}

engine::RoutineHandle MonoHelpers::Run(engine::Routine routine) {
    MonoHelpers* helpers = instance_.Get();
    if (!helpers) {
        engine::Log::Error("MonoHelpers: no frame-hook service exists; the routine does not run.");
        return {};
    }
    return helpers->StartRoutine(std::move(routine));
}

void MonoHelpers::Stop(engine::RoutineHandle handle) {
    if (MonoHelpers* helpers = instance_.Get()) helpers->StopRoutine(handle);
}

}  // namespace framework
