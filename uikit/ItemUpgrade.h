// uikit/ItemUpgrade.h — the parts of an upgrade button that its owner fills in (level, kind,
// price, icon); it holds references only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace uikit {

class ItemUpgrade : public engine::Component {
public:
    engine::Ref<engine::Text> txtUpgradeLevel, txtUpgradeType, txtPrice;
    engine::Ref<engine::Image> imgUpgradeLogo;
};

}  // namespace uikit
