// One automation line, as a broken script or a hostile pipe could send it, to a headless game on
// a small scene: every line gets exactly one reply that is a JSON object with "ok", and the game
// goes on. Screenshots are left out: they would write files wherever the line says.
#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Game {
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
};

// Never destroyed, like the engine of the other targets.
Game& TheGame() {
    static Game& game = *[] {
        fuzzing::Quiet();
        app::Options options;
        options.headless = true;
        options.offline = true;
        options.dataDir = fuzzing::DataFolder();
        options.seed = 1;
        auto* g = new Game;
        g->runtime = std::make_unique<app::Runtime>(options);
        g->automation = std::make_unique<app::Automation>(*g->runtime);
        g->automation->AddCommand("screenshot", [](const nlohmann::json&) { return nlohmann::json::object(); });
        g->runtime->Engine().RegisterScene("Probe", [](engine::SceneBuild&) {
            auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
            auto* rect = engine::CreateUiObject("Buy", canvas->gameObject());
            rect->Place({0.5f, 0.5f}, {400, 200});
            rect->gameObject()->AddComponent<engine::Button>();
            rect->gameObject()->AddComponent<engine::Text>("Buy");
        });
        g->runtime->Engine().LoadScene("Probe");
        return g;
    }();
    return game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Game& game = TheGame();
    const std::string reply = game.automation->HandleLine(fuzzing::Text(data, size));
    const nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("ok") || !parsed["ok"].is_boolean()) __builtin_trap();
    return 0;
}
