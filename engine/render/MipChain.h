// engine/render/MipChain.h — the smaller levels of a texture, made on the CPU.
//
// Software GL makes mipmaps by drawing each level with a blit shader, and the first time it does
// so it compiles that shader: about a tenth of a second on the boot's critical path. A box
// filter over the pixels costs a few milliseconds for the UI atlas and gives the same picture.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// The level below a `width`×`height` image of `channels` bytes per pixel: max(1, side / 2) on
// each side, every pixel the rounded mean of the source pixels it covers (2×2, or 3 along an odd
// side's last row or column, so no source pixel is dropped). Premultiplied colour averages as is.
std::vector<std::uint8_t> HalveImage(const std::uint8_t* pixels, int width, int height, int channels);

// Levels 1.. of the image down to 1×1, each with its size.
struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
std::vector<MipLevel> MipChain(const std::uint8_t* pixels, int width, int height, int channels);

}  // namespace engine
