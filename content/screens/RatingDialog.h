// content/screens/RatingDialog.h — the rating stand-in's dialog, drawn in the game's UI kit.
//
// BuildRatingDialog is the platform::RatingDialogBuilder the runtime installs on the local rating
// prompt: under its canvas a dim "Backdrop" that takes the taps meant for the game, and a "Card"
// with the title in its header, a line, "Star1".."Star5" and the secondary "NotNow".
#pragma once

#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace content {

void BuildRatingDialog(engine::GameObject& root, const std::string& title, std::function<void(int stars)> rate,
                       std::function<void()> dismiss);

}  // namespace content
