// sdk/mediation/MediationModules.h — how the mediation family joins the SDK's modules.
//
//   RegisterMediationPrefabs()    registers the prefabs "LMMediationManager", "LMMediationSdk"
//                                 and "LMBidderWithMediation" and adds them, in that order, to
//                                 the modules PlaceSdkModules places (the bidding module last,
//                                 so it owns the ads start). Repeating is harmless.
//   ResetMediationProcessState()  the facade's listeners and the modules' once-per-process
//                                 guards back to process start (tests run several engines).
#pragma once

namespace sdk {

void RegisterMediationPrefabs();
void ResetMediationProcessState();

}  // namespace sdk
