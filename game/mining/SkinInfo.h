// game/mining/SkinInfo.h — one miner skin: its material, picture, tab and unlock price in ads.
//
// A skin is a settings record identified by its name; the count of rewarded ads watched for it is
// persisted under name + "_adsViewed" and read on every access. The skins screen unlocks and
// selects skins; the level settings hold the lists and the current choice.
#pragma once

#include <memory>
#include <string>

namespace engine {
class Material;
struct Sprite;
}  // namespace engine

namespace game {

enum class SkinType { Default = 0, Legendary = 1 };

class SkinInfo {
public:
    SkinInfo() = default;
    explicit SkinInfo(std::string name) : name_(std::move(name)) { RefreshKey(); }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) {
        name_ = std::move(name);
        RefreshKey();
    }

    SkinType type = SkinType::Default;
    std::shared_ptr<engine::Material> skinM;
    const engine::Sprite* skinUIView = nullptr;
    int adsForAvailable = 1;

    SkinType Type() const { return type; }
    const std::shared_ptr<engine::Material>& SkinM() const { return skinM; }
    const engine::Sprite* SkinUIView() const { return skinUIView; }
    int AdsForAvailable() const { return adsForAvailable; }

    int AdsViewed() const;
    void SetAdsViewed(int value);
    // AdsViewed >= adsForAvailable; a skin that needs no ads is available from the start.
    bool IsAvailable() const { return AdsViewed() >= adsForAvailable; }
    void UpdateInfo(std::shared_ptr<engine::Material> material, const engine::Sprite* sprite) {
        skinM = std::move(material);
        skinUIView = sprite;
    }

private:
    void RefreshKey() { adsViewedKey_ = name_ + "_adsViewed"; }
    std::string name_;
    std::string adsViewedKey_ = "_adsViewed";
};

}  // namespace game
