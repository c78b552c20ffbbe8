// platform/ads/AdsCommand.h — the automation protocol's `ads` command over the ad stand-in.
//
//   {"cmd":"ads","format":"rewarded","outcomes":["fill","watch_to_end"]}   script the next outcomes
//   {"cmd":"ads","clear":true}                                            forget every script
//   {"cmd":"ads","viewer":"watch_to_end"}     who closes unscripted ads: person, watch_to_end, close_early
//   {"cmd":"ads","tap":"close"}               tap the ad screen: close, ad (the body), banner
//   {"cmd":"ads"}                             state only
// Outcomes: fill, fail_to_load (answer loads), fail_to_display, watch_to_end, close_early (answer
// shows). Fields may be combined; they apply in the order clear, format/outcomes, viewer, tap.
// The reply holds "pending" (the queued outcomes per format), "viewer", "fullScreen" (the
// format on screen or null), "secondsLeft" and "bannerOnScreen".
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace platform {

// A bad command sets `error` and changes nothing; the reply is then empty.
nlohmann::json RunAdsCommand(const nlohmann::json& command, std::string& error);

}  // namespace platform
