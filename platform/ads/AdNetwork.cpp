/*
 * Holds the process-wide choice of ad network and the scripted outcomes for its loads and shows.
 * SetNextOutcomes sorts a script into two queues per format, and the Take methods pop them one
 * entry at a time, giving nothing once a queue is empty. This state lives in function-local
 * statics, outside any network object.
 */
#include "platform/ads/AdNetwork.h"

#include <array>
#include <deque>

#include "engine/core/Log.h"
#include "platform/ads/LocalAdNetwork.h"

namespace platform {

namespace {

// Returns a reference to the pointer so that SetCurrent can assign through it; null selects the
// fallback.
AdNetwork*& Installed() {
    static AdNetwork* network = nullptr;
    return network;
}

struct OutcomeQueues {
    std::deque<AdOutcome> loads, shows;
};

std::array<OutcomeQueues, 3>& Script() {
    static std::array<OutcomeQueues, 3> script;
    return script;
}

// The enum value is the array index, so a new format needs a larger Script array. A negative value
// turns into a huge index and gives null too.
OutcomeQueues* QueuesFor(AdFormat format) {
    const auto i = static_cast<std::size_t>(format);
    return i < Script().size() ? &Script()[i] : nullptr;
}

std::optional<AdOutcome> PopFront(std::deque<AdOutcome>& queue) {
    if (queue.empty()) return std::nullopt;
    const AdOutcome next = queue.front();
    queue.pop_front();
    return next;
}

}  // namespace

// The first call builds the fallback and reads its settings even when another network is
// installed.
AdNetwork& AdNetwork::Current() {
    // Never destroyed: it may own screen objects, and the engine is gone by the time statics die.
    static auto* fallback = new LocalAdNetwork(AdNetworkSettings::Load());
    AdNetwork* network = Installed();
    return network ? *network : *fallback;
}

void AdNetwork::SetCurrent(AdNetwork* network) { Installed() = network; }

void AdNetwork::SetNextOutcomes(AdFormat format, const std::vector<AdOutcome>& outcomes) {
    OutcomeQueues* queues = QueuesFor(format);
    if (!queues) {
        engine::Log::Error("Ad network: outcomes for an unknown ad format were ignored.");
        return;
    }
    // Emptied before sorting, so an empty list simply clears the format.
    queues->loads.clear();
    queues->shows.clear();
    // For a rewarded script of fill, watch_to_end, fail_to_load, loads gets fill then fail_to_load
    // and shows gets watch_to_end; order is kept within a queue, not between them.
    for (AdOutcome outcome : outcomes) {
        if (IsLoadOutcome(outcome)) {
            queues->loads.push_back(outcome);
        } else if (format == AdFormat::Banner) {
            engine::Log::Warningf("Ad network: a banner is never shown full screen; outcome '{}' ignored.",
                                  ToString(outcome));
        } else {
            queues->shows.push_back(outcome);
        }
    }
}

void AdNetwork::ClearNextOutcomes() {
    for (OutcomeQueues& queues : Script()) {
        queues.loads.clear();
        queues.shows.clear();
    }
}

std::vector<AdOutcome> AdNetwork::PendingOutcomes(AdFormat format) {
    std::vector<AdOutcome> out;
    if (const OutcomeQueues* queues = QueuesFor(format)) {
        out.assign(queues->loads.begin(), queues->loads.end());
        out.insert(out.end(), queues->shows.begin(), queues->shows.end());
    }
    return out;
}

std::optional<AdOutcome> AdNetwork::TakeNextLoadOutcome(AdFormat format) {
    OutcomeQueues* queues = QueuesFor(format);
    return queues ? PopFront(queues->loads) : std::nullopt;
}

std::optional<AdOutcome> AdNetwork::TakeNextShowOutcome(AdFormat format) {
    OutcomeQueues* queues = QueuesFor(format);
    return queues ? PopFront(queues->shows) : std::nullopt;
}

}  // namespace platform
