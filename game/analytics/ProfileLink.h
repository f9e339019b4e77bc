#pragma once
// What analytics and ads read and write on the player's profile, and where they find it: the
// profile's owner is a ProfileLink, handed to the analytics manager (and, as an AdsDataLink, to
// the ads manager) when the app builds the core scene. Without one, or while it has no profile,
// the ads keep their counters on a fresh in-memory profile, as a fresh run would.

#include <cstdint>
#include <string>

namespace game {

class ProfileView {
public:
    virtual ~ProfileView() = default;
    virtual int32_t TotalWin() const = 0;
    virtual int64_t TotalPlay() const = 0;
    virtual int32_t Session() const = 0;
    virtual bool isVIP() const = 0;
    virtual bool isRemovedAds() const = 0;
    virtual int64_t TotalAdInterstitial() const = 0;
    virtual void SetTotalAdInterstitial(int64_t value) = 0;
    virtual int64_t TotalAdRewarded() const = 0;
    virtual void SetTotalAdRewarded(int64_t value) = 0;
    virtual int32_t totalCoin() const = 0;
    virtual int32_t totalStar() const = 0;
};

// A profile with its defaults, kept in memory only. Counters store only positive values, so
// they never wrap.
class FreshProfile final : public ProfileView {
public:
    int32_t totalWin = 0;
    int64_t totalPlay = 0;
    int32_t session = 0;
    bool vip = false;
    bool removedAds = false;
    int64_t totalAdInterstitial = 0;
    int64_t totalAdRewarded = 0;
    int32_t coin = 0;
    int32_t star = 0;

    int32_t TotalWin() const override { return totalWin; }
    int64_t TotalPlay() const override { return totalPlay; }
    int32_t Session() const override { return session; }
    bool isVIP() const override { return vip; }
    bool isRemovedAds() const override { return removedAds; }
    int64_t TotalAdInterstitial() const override { return totalAdInterstitial; }
    void SetTotalAdInterstitial(int64_t value) override {
        if (value > 0) totalAdInterstitial = value;
    }
    int64_t TotalAdRewarded() const override { return totalAdRewarded; }
    void SetTotalAdRewarded(int64_t value) override {
        if (value > 0) totalAdRewarded = value;
    }
    int32_t totalCoin() const override { return coin; }
    int32_t totalStar() const override { return star; }
};

class ProfileLink {
public:
    virtual ~ProfileLink() = default;
    // The live profile, or null while there is none.
    virtual ProfileView* UserData() = 0;
    // The JSON text of the game configuration, for the status dump ("{}" without one).
    virtual std::string GameConfigJson() = 0;
};

}  // namespace game
