/*
 * Answers bid requests after a delay, using the fill rate and price from its settings. RequestBid
 * files the callbacks under a new id and schedules Answer, which takes the entry out again and
 * calls one of them. The pending_ map decides whether a request is still alive: once its entry is
 * gone, the scheduled answer does nothing.
 */
#include "platform/ads/LocalAdBidder.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace platform {

namespace {

AdBidder*& Installed() {
    static AdBidder* bidder = nullptr;
    return bidder;
}

}  // namespace

// The fallback is built on the first call even when another bidder is installed. SetCurrent with
// null brings it back into use.
AdBidder& AdBidder::Current() {
    static auto* fallback = new LocalAdBidder();  // never destroyed, like the ad network
    AdBidder* bidder = Installed();
    return bidder ? *bidder : *fallback;
}

void AdBidder::SetCurrent(AdBidder* bidder) { Installed() = bidder; }

// The reset hook leaves nextId_ alone, so an id from before a reset is not handed out again.
LocalAdBidder::LocalAdBidder(BidderSettings settings)
    : settings_(settings),
      scheduler_("~AdBidder", RealTimeScheduler::Hooks{{}, [this] { pending_.clear(); initialized_ = false; },
                                                       [this](nlohmann::json& out) {
                                                           out["initialized"] = initialized_;
                                                           out["pendingBids"] = pending_.size();
                                                       }}) {}

void LocalAdBidder::Initialize(const std::string& appId) {
    if (appId.empty()) {
        engine::Log::Error("Bidder: an empty app id was given; bid requests will fail.");
        return;
    }
    initialized_ = true;
}

BidRequestId LocalAdBidder::RequestBid(const BidRequest& request, SuccessCallback onSuccess, ErrorCallback onError) {
    const BidRequestId id = ++nextId_;
    ++requests_;
    pending_.emplace(id, Pending{request, std::move(onSuccess), std::move(onError)});
    const double delay = settings_.bidSecondsMax > settings_.bidSecondsMin
                             ? engine::Random::Range(settings_.bidSecondsMin, settings_.bidSecondsMax)
                             : settings_.bidSecondsMin;
    // The entry must exist before this call because Answer looks it up by id. If nothing could be
    // scheduled, no answer would come, so the entry is dropped.
    if (!scheduler_.Schedule(delay, [this, id] { Answer(id); })) pending_.erase(id);
    return id;
}

void LocalAdBidder::Answer(BidRequestId id) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;  // released
    // The entry leaves the map before a callback runs, so a callback may request or release bids
    // freely and a request is answered at most once.
    Pending pending = std::move(it->second);
    pending_.erase(it);
    // Checked when the delay has passed, not when the request was made: an Initialize that arrives
    // in between still lets the bid go ahead.
    if (!initialized_) {
        if (pending.onError) pending.onError(BidError{1, "The bidder has not been initialised"});
        return;
    }
    if (pending.request.slotId.empty()) {
        if (pending.onError) pending.onError(BidError{2, "Unknown slot"});
        return;
    }
    const float rate = settings_.fillRate;
    // A rate of 1 or more wins without a draw and 0 or less loses; at 0.25 a draw of 0.1 wins and
    // 0.6 loses.
    const bool wins = rate >= 1.0f || (rate > 0.0f && engine::Random::Value() < rate);
    if (!wins) {
        if (pending.onError) pending.onError(BidError{204, "No bid"});
        return;
    }
    BidResponse response;
    response.slotId = pending.request.slotId;
    response.priceUsd = settings_.bidPriceUsd;
    // A 320 by 50 request at a price of 0.5 gives "local-bid:320x50:0.5000".
    response.payload = fmt::format("local-bid:{}x{}:{:.4f}", pending.request.width, pending.request.height, response.priceUsd);
    if (pending.onSuccess) pending.onSuccess(response);
}

}  // namespace platform
