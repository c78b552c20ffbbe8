/*
 * Checks the local bidder's asynchronous contract: a request returns at once, and a bid or an
 * error arrives through a callback some frames later, unless the request was released first. The
 * fixture's callbacks store what arrives in two optionals, so an empty optional means that nothing
 * was heard.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/ads/LocalAdBidder.h"
#include "support/EngineFixture.h"

namespace {

using platform::BidFormat;

class LocalAdBidderTest : public testsupport::EngineTest {
protected:
    // The latency is fixed at 0.5 s, or 30 frames, so only the fill rate varies: 1 always bids and
    // 0 never does.
    static platform::BidderSettings Certain(float fillRate) { return {fillRate, 0.5f, 0.5f, 0.02}; }
    void Request(platform::LocalAdBidder& bidder, BidFormat format, std::string slot) {
        bidder.RequestBid({format, std::move(slot), 320, 480}, [this](const platform::BidResponse& r) { response = r; },
                          [this](const platform::BidError& e) { bidError = e; });
    }
    std::optional<platform::BidResponse> response;
    std::optional<platform::BidError> bidError;
};

TEST_F(LocalAdBidderTest, ABidArrivesAfterItsLatencyWithAnOpaquePayload) {
    platform::LocalAdBidder bidder(Certain(1.0f));
    bidder.Initialize("app");
    Request(bidder, BidFormat::RewardedVideo, "slot");
    EXPECT_FALSE(response) << "never inside the call";
    // 29 frames fall just short of the 30-frame latency; two more pass it.
    Frames(29);
    EXPECT_FALSE(response);
    Frames(2);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->slotId, "slot");
    // The payload carries the requested size and the price of 0.02 written with four decimals.
    EXPECT_EQ(response->payload, "local-bid:320x480:0.0200");
    EXPECT_FALSE(bidError);
}

TEST_F(LocalAdBidderTest, FailuresAndReleasedRequests) {
    platform::LocalAdBidder bidder(Certain(0.0f));
    // Even this refusal comes through the error callback, with code 1 to tell it from the 204 of a
    // missing bid.
    Request(bidder, BidFormat::Interstitial, "slot");  // not initialised
    Frames(31);
    ASSERT_TRUE(bidError);
    EXPECT_EQ(bidError->code, 1);

    bidder.Initialize("app");
    bidError.reset();
    Request(bidder, BidFormat::Interstitial, "slot");
    Frames(31);
    ASSERT_TRUE(bidError);
    EXPECT_EQ(bidError->code, 204) << "no bid";

    bidError.reset();
    // With a certain fill, silence afterwards can only come from the release.
    bidder.SetSettings(Certain(1.0f));
    const platform::BidRequestId id =
        bidder.RequestBid({BidFormat::Banner, "slot", 320, 50}, [this](const platform::BidResponse& r) { response = r; },
                          [this](const platform::BidError& e) { bidError = e; });
    bidder.ReleaseBid(id);
    // Twice the latency, so a bid still in flight would have shown up.
    Frames(60);
    EXPECT_FALSE(response);
    EXPECT_FALSE(bidError);
}

}  // namespace
