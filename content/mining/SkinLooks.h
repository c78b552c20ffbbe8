// content/mining/SkinLooks.h — the miners' skins as the game ships them: name, tab, colours and
// the ads that unlock each. The level settings build their skin records from this table and the
// UI atlas draws each skin's picture ("skin_" + name) from the same colours.
#pragma once

#include <span>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace content::mining {

struct SkinLook {
    const char* name;    // the skin's asset name (its "_adsViewed" key and ad placement)
    bool legendary;      // the legendary tab (else the default tab)
    glm::vec4 color;     // the miners' overalls
    glm::vec3 emission;  // a glow for the legendary ones
    int ads;             // rewarded ads to unlock (0: owned from the start)
};

std::span<const SkinLook> SkinLooks();
inline std::string SkinSpriteName(const SkinLook& look) { return std::string("skin_") + look.name; }

}  // namespace content::mining
