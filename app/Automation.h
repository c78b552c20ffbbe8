// app/Automation.h — the automation protocol: one JSON command per line in, one JSON reply per
// line out. Every reply carries "ok"; a bad command gets "ok": false and an "error" text, and the
// game goes on. The commands are documented in docs/automation.md.
#pragma once

#include <nlohmann/json.hpp>

#include <glm/vec2.hpp>

#include <functional>
#include <iosfwd>
#include <optional>
#include <map>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace app {

class Runtime;

class Automation {
public:
    explicit Automation(Runtime& runtime);

    // Handles one line; returns the reply line (without a newline). Every line gets a reply, an
    // empty or overlong one too (an error).
    std::string HandleLine(std::string_view line);
    // Reads the next line of commands (false: the input is over). Of an overlong line it keeps
    // only enough for HandleLine to refuse it, so a line without end cannot fill the memory.
    static bool ReadLine(std::istream& in, std::string& line);
    nlohmann::json Handle(const nlohmann::json& command);
    bool QuitRequested() const { return quit_; }

    // Lets later layers add commands (input, screenshots, ads) without touching the core set.
    using Handler = std::function<nlohmann::json(const nlohmann::json& command)>;
    void AddCommand(std::string name, Handler handler);

    // Where an object is on the screen (pixels, origin bottom left), for input aimed at a path.
    using ScreenLocator = std::function<std::optional<glm::vec2>(const engine::GameObject&)>;
    void SetScreenLocator(ScreenLocator locator) { locator_ = std::move(locator); }

private:
    Runtime& runtime_;
    std::map<std::string, Handler, std::less<>> commands_;
    bool quit_ = false;
    ScreenLocator locator_;

    glm::vec2 PointOf(const nlohmann::json& command, const char* prefix) const;
};


}  // namespace app
