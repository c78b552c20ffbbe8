/*
 * Scans text for colour tags in a single walker and lets two callers decide what to do with the
 * pieces. Stripping keeps only the plain runs, while the terminal version writes an escape
 * sequence at each tag and keeps a stack of open colours. Since both share the walker, they agree
 * on what counts as a tag.
 */
#include "engine/core/LogMarkup.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

constexpr std::array<std::pair<std::string_view, std::uint32_t>, 23> kNamedColours{{
    {"red", 0xFF0000},    {"yellow", 0xFFFF00}, {"green", 0x008000},  {"blue", 0x0000FF},     {"cyan", 0x00FFFF},
    {"magenta", 0xFF00FF}, {"white", 0xFFFFFF}, {"black", 0x000000},  {"grey", 0x808080},     {"gray", 0x808080},
    {"orange", 0xFFA500}, {"purple", 0x800080}, {"brown", 0xA52A2A},  {"lime", 0x00FF00},     {"aqua", 0x00FFFF},
    {"teal", 0x008080},   {"navy", 0x000080},   {"maroon", 0x800000}, {"olive", 0x808000},    {"silver", 0xC0C0C0},
    {"fuchsia", 0xFF00FF}, {"darkblue", 0x0000A0}, {"lightblue", 0xADD8E6},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes the part between "<color=" and ">". "#FF8000" and "#FF8000CC" both give 0xFF8000; other
// lengths or a bad digit give nullopt. Names must match exactly, so "Red" is not recognised.
std::optional<std::uint32_t> ParseColour(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        value.remove_prefix(1);
        if (value.size() != 6 && value.size() != 8) return std::nullopt;
        std::uint32_t rgb = 0;
        for (std::size_t i = 0; i < 6; ++i) {
            const int d = HexDigit(value[i]);
            if (d < 0) return std::nullopt;
            // Each digit shifts the earlier ones up four bits: F, F, 8 builds 0xF, 0xFF, 0xFF8.
            rgb = rgb << 4 | static_cast<std::uint32_t>(d);
        }
        for (std::size_t i = 6; i < value.size(); ++i)
            if (HexDigit(value[i]) < 0) return std::nullopt;  // alpha: checked, not shown
        return rgb;
    }
    for (const auto& [name, rgb] : kNamedColours)
        if (name == value) return rgb;
    return std::nullopt;
}

// Walks `text`, handing plain runs and recognised tags to the callbacks.
template <class Plain, class Open, class Close>
void Walk(std::string_view text, Plain plain, Open open, Close close) {
    std::size_t depth = 0;
    while (!text.empty()) {
        const std::size_t lt = text.find('<');
        if (lt == std::string_view::npos) {
            plain(text);
            return;
        }
        plain(text.substr(0, lt));
        text.remove_prefix(lt);
        // A closing tag counts only while a colour is open; a stray one falls through and is
        // printed as text. This also ensures that close() is never called more often than open().
        if (depth > 0 && text.substr(0, kClose.size()) == kClose) {
            --depth;
            close();
            text.remove_prefix(kClose.size());
            continue;
        }
        if (text.substr(0, kOpen.size()) == kOpen) {
            const std::size_t gt = text.find('>');
            if (gt != std::string_view::npos) {
                // In "<color=red>" the value starts at 7 and '>' is at 10, which leaves the three
                // characters "red".
                if (auto rgb = ParseColour(text.substr(kOpen.size(), gt - kOpen.size()))) {
                    ++depth;
                    open(*rgb);
                    text.remove_prefix(gt + 1);
                    continue;
                }
            }
        }
        // Not a tag: only the '<' is emitted, and scanning resumes right after it. This guarantees
        // progress and still finds the real tag in "<<color=red>".
        plain(text.substr(0, 1));
        text.remove_prefix(1);
    }
}

// Splits the packed colour into decimal channels: 0xFFA500 becomes 255;165;0.
std::string Sgr(std::uint32_t rgb) {
    return fmt::format("\x1b[38;2;{};{};{}m", rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
}

}  // namespace

std::string StripMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Walk(text, [&](std::string_view run) { out += run; }, [](std::uint32_t) {}, [] {});
    return out;
}

std::string ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 32);
    // Grows and shrinks in step with the walker's depth, so pop_back below always has an entry to
    // remove.
    std::vector<std::uint32_t> stack;
    Walk(
        text, [&](std::string_view run) { out += run; },
        [&](std::uint32_t rgb) {
            stack.push_back(rgb);
            out += Sgr(rgb);
        },
        [&] {
            stack.pop_back();
            // Terminals don't nest colours, so the outer one is sent again: closing blue inside
            // red re-emits red, and closing red then restores the default foreground.
            out += stack.empty() ? std::string("\x1b[39m") : Sgr(stack.back());
        });
    if (!stack.empty()) out += "\x1b[39m";  // an unclosed tag does not colour the next line
    return out;
}

}  // namespace engine
