// sdk/attribution/LMMMP.h — the static facade of the attribution family: one start event.
//
// The main module (LMMMPManager) raises Initialisation before its first frame through Init();
// the attribution module (LMAttribution) starts the attribution SDK from it. Main thread only.
#pragma once

#include "engine/core/Event.h"

namespace sdk {

class LMMMP {
public:
    static inline engine::Event<> Initialisation;

    // Raises Initialisation (nothing happens without listeners).
    static void Init();

    // Forgets the listeners (tests start several engines per process).
    static void ResetProcessState();
};

}  // namespace sdk
