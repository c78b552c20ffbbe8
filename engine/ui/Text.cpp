/*
 * Measures and draws a text element from its public fields. Style packs those fields for both
 * measuring and drawing, so the two agree. Best fit searches for a font size by repeated
 * measurement and caches the result, which Draw and ResolvedFontSize share.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiResources.h"

namespace engine {

namespace {
// Layout is main-thread work; one scratch buffer serves every measurement.
std::vector<TextLine>& Scratch() {
    // Each measurement overwrites these lines, so no caller may hold on to them across another
    // call.
    static std::vector<TextLine> lines;
    return lines;
}
}  // namespace

TextStyle Text::Style(float size, glm::vec4 drawColor) const {
    TextStyle s;
    s.font = font;
    s.size = size;
    s.color = drawColor;
    s.align = alignment;
    s.verticalAlign = verticalAlignment;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    s.outlineWidth = outlineWidth;
    s.outlineColor = outlineColor;
    s.outlineColor.a *= drawColor.a;
    s.shadowOffset = shadowOffset;
    s.shadowColor = shadowColor;
    s.shadowColor.a *= drawColor.a;
    return s;
}

glm::vec2 Text::PreferredSize() const {
    const RectTransform* rect = wrap ? GetRectTransform() : nullptr;
    return PreferredSizeAtWidth(rect ? rect->Size().x : 0.0f);
}

glm::vec2 Text::PreferredSizeAtWidth(float width) const {
    const Font* f = UiResources::GetFont(font);
    if (!f) return glm::vec2(0.0f);
    const TextStyle style = Style(fontSize, color);
    // The width always comes from the unwrapped text; the second measurement replaces just the
    // height.
    glm::vec2 size = MeasureText(*f, text_, style, 0.0f, Scratch());
    if (wrap && width > 0.0f) size.y = MeasureText(*f, text_, style, width, Scratch()).y;
    return size;
}

float Text::BestFitSize(glm::vec2 rectSize) const {
    const float maxSize = maxFontSize > 0.0f ? maxFontSize : fontSize;
    // Keeps the search range ordered when the minimum is set above the maximum.
    const float minSize = std::min(minFontSize, maxSize);
    // Wrap takes bit 1, so font values must stay below 2 or different settings would share a key.
    const std::uint32_t flags = static_cast<std::uint32_t>(font) | (wrap ? 2u : 0u);
    const glm::vec4 key(rectSize.x, rectSize.y, maxSize, minSize);
    if (key == fitKey_ && flags == fitFlags_ && fitText_ == text_ && fitSpacing_ == lineSpacing) return fitSize_;
    fitKey_ = key;
    fitFlags_ = flags;
    fitSpacing_ = lineSpacing;
    fitText_ = text_;
    const Font* f = UiResources::GetFont(font);
    if (!f) return fitSize_ = maxSize;
    const auto fits = [&](float size) {
        const glm::vec2 m = MeasureText(*f, text_, Style(size, color), wrap ? rectSize.x : 0.0f, Scratch());
        // The small tolerance keeps rounding from rejecting text that fits exactly.
        return m.x <= rectSize.x + 0.01f && m.y <= rectSize.y + 0.01f;
    };
    if (fits(maxSize)) return fitSize_ = maxSize;
    float lo = minSize, hi = maxSize;
    // Ten halvings narrow a range of 10 to 48 to about 0.04. `lo` rises only to sizes that fit,
    // but the minimum itself is untested and is returned even if the text overflows.
    for (int i = 0; i < 10; ++i) {
        const float mid = (lo + hi) * 0.5f;
        (fits(mid) ? lo : hi) = mid;
    }
    return fitSize_ = lo;
}

float Text::ResolvedFontSize() const {
    if (!bestFit) return fontSize;
    const RectTransform* rect = GetRectTransform();
    return BestFitSize(rect ? rect->Size() : glm::vec2(0.0f));
}

void Text::Draw(Renderer& renderer, const glm::mat3& toScreen, const Rect& rect, float groupAlpha) {
    const glm::vec4 c = DrawColor(groupAlpha);
    if (c.a <= 0.0f || text_.empty()) return;
    // Uses the rectangle being drawn, so the fit matches this pass without looking up the
    // RectTransform.
    const float size = bestFit ? BestFitSize(glm::vec2(rect.width, rect.height)) : fontSize;
    renderer.DrawText(text_, rect, Style(size, c), toScreen);
}

void Text::Inspect(nlohmann::json& out) const {
    Graphic::Inspect(out);
    out["text"] = text_;
    out["fontSize"] = ResolvedFontSize();
}

}  // namespace engine
