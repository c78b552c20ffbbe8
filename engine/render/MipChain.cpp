/*
 * Builds smaller image levels by averaging blocks of bytes, channel by channel. MipChain feeds
 * each level it gets from HalveImage back in as the next source, and Span decides which source
 * rows and columns a destination pixel covers.
 */
#include "engine/render/MipChain.h"

#include <algorithm>

namespace engine {

namespace {
// The source span [begin, end) that destination index `i` of `halved` covers in `side`.
inline void Span(int i, int side, int halved, int& begin, int& end) {
    // One span's end is the next one's begin, so nothing is skipped or counted twice: side 5
    // halved to 2 gives [0, 2) and [2, 5). The product is formed in 64 bits so that large sides
    // don't overflow.
    begin = static_cast<int>(static_cast<long long>(i) * side / halved);
    end = static_cast<int>(static_cast<long long>(i + 1) * side / halved);
}
}  // namespace

std::vector<std::uint8_t> HalveImage(const std::uint8_t* pixels, int width, int height, int channels) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                  static_cast<std::size_t>(channels));
    // Rows are taken as tightly packed, with no padding between them.
    const auto stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    for (int y = 0; y < h; ++y) {
        int y0 = 0, y1 = 0;
        Span(y, height, h, y0, y1);
        for (int x = 0; x < w; ++x) {
            int x0 = 0, x1 = 0;
            Span(x, width, w, x0, x1);
            const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            std::uint8_t* dst = out.data() + (static_cast<std::size_t>(y) * w + x) * channels;
            if (count == 4 && x1 - x0 == 2) {  // the usual case, without the loops
                const std::uint8_t* a = pixels + static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0) * channels;
                const std::uint8_t* b = a + stride;
                for (int c = 0; c < channels; ++c)
                    dst[c] = static_cast<std::uint8_t>((a[c] + a[c + channels] + b[c] + b[c + channels] + 2u) / 4u);
                continue;
            }
            for (int c = 0; c < channels; ++c) {
                unsigned sum = 0;
                for (int sy = y0; sy < y1; ++sy) {
                    const std::uint8_t* row = pixels + static_cast<std::size_t>(sy) * stride;
                    for (int sx = x0; sx < x1; ++sx) sum += row[static_cast<std::size_t>(sx) * channels + c];
                }
                // Adding half the count rounds to nearest: a 3×2 block summing to 100 gives (100 +
                // 3) / 6 = 17.
                dst[c] = static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return out;
}

std::vector<MipLevel> MipChain(const std::uint8_t* pixels, int width, int height, int channels) {
    std::vector<MipLevel> levels;
    const std::uint8_t* source = pixels;
    int w = width, h = height;
    // A side that reaches 1 stays there while the other shrinks: 5×3 gives 2×1, then 1×1. A 1×1
    // image gives no levels.
    while (w > 1 || h > 1) {
        MipLevel level;
        level.width = std::max(1, w / 2);
        level.height = std::max(1, h / 2);
        level.pixels = HalveImage(source, w, h, channels);
        levels.push_back(std::move(level));
        // Read from the stored level, since the local one was moved from and ends with this pass.
        source = levels.back().pixels.data();
        w = levels.back().width;
        h = levels.back().height;
    }
    return levels;
}

}  // namespace engine
