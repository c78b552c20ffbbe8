/*
 * Keeps a table of named commands that drive a running game, and turns JSON text into calls on
 * that table. HandleLine parses a line and passes it to Handle, which finds the handler by "cmd"
 * and wraps its result or its error in the reply. Handlers check their arguments through small
 * helpers that throw CommandError, so a bad request ends the handler and becomes an error reply.
 * The pointer and key commands queue input and then run frames, so the game has met the input
 * before the reply is made. Many handlers hold references to the runtime and its engine, so both
 * must outlive the Automation object.
 */
#include "app/Automation.h"

#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>

#include "app/Runtime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkReachability.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/EventSystem.h"
#include "framework/scenes/SceneManager.h"
#include "framework/services/NetworkManager.h"
#include "game/liveops/ABTestVariables.h"
#include "platform/ads/AdsCommand.h"
#include "platform/rating/RatingPrompt.h"

namespace app {

namespace {

using nlohmann::json;

// One command runs at most this many frames (an hour of game at 60 frames per second), so every
// line is answered while the asker still waits; longer runs are several commands.
constexpr int kMaxFramesPerCommand = 216'000;
// Points further out than this are not on any screen; the bound also keeps them finite as floats.
constexpr double kMaxScreenCoordinate = 1e6;
// The longest automation line; a command is a few hundred bytes.
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// A request that cannot be carried out. Handle catches it as a std::exception and copies its text
// into "error", so the message is written for the asker.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

json vec3(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }

// Builds the JSON picture of one object and, while depth is above 0, of its live children with
// depth lowered by one. At depth 0 the "children" key is absent, so "not asked for" differs from
// an empty list.
json describe(const engine::GameObject& g, int depth) {
    json o;
    o["name"] = g.Name();
    o["path"] = g.Path();
    o["activeSelf"] = g.ActiveSelf();
    o["activeInHierarchy"] = g.ActiveInHierarchy();
    o["position"] = vec3(g.transform().Position());
    o["localPosition"] = vec3(g.transform().LocalPosition());
    o["localScale"] = vec3(g.transform().LocalScale());
    json comps = json::array();
    for (std::size_t i = 0; i < g.ComponentCount(); ++i) {
        const engine::Component* c = g.ComponentAt(i);
        if (!c->IsAlive()) continue;
        json fields = json::object();
        c->Inspect(fields);
        // Written after Inspect, so a "type" field the component filled in itself is replaced by
        // its type name.
        fields["type"] = c->TypeName();
        // Widely read fields are lifted onto the object itself.
        for (const char* key : {"text", "fill", "alpha", "interactable", "screen"})
            if (fields.contains(key) && !o.contains(key)) o[key] = fields[key];
        // Moved only after the lifting loop has read the fields. The first live component with a
        // key wins: if two report "text", the object shows the first one's, and the second's is
        // found only under "components".
        comps.push_back(std::move(fields));
    }
    o["components"] = std::move(comps);
    // A position reported by a component takes precedence over the computed one. An object with
    // neither has no "screen" key at all.
    if (!o.contains("screen"))
        if (auto at = engine::ScreenPositionOf(g)) o["screen"] = json::array({at->x, at->y});
    // Dead children are counted here but left out of "children", so this number can be larger than
    // that list.
    o["childCount"] = g.ChildCount();
    if (depth > 0) {
        json children = json::array();
        for (std::size_t i = 0; i < g.ChildCount(); ++i)
            if (g.Child(i)->IsAlive()) children.push_back(describe(*g.Child(i), depth - 1));
        o["children"] = std::move(children);
    }
    return o;
}

// Finds the object named by "path" or throws, so callers use the reference without a null check.
// They read it at once, before any further frame runs.
const engine::GameObject& requireObject(engine::Engine& e, const json& cmd) {
    if (!cmd.contains("path") || !cmd["path"].is_string()) throw CommandError("\"path\" (a string) is required");
    const std::string path = cmd["path"].get<std::string>();
    const engine::GameObject* g = e.Find(path);
    if (!g) throw CommandError("no object at path '" + path + "'");
    return *g;
}

// The integer in `v` when it lies in [min, max]. JSON integers arrive as signed or unsigned 64-bit
// values; an unsigned one above the signed range must not wrap into a negative number.
std::optional<std::int64_t> integerIn(const json& v, std::int64_t min, std::int64_t max) {
    if (!v.is_number_integer()) return std::nullopt;
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        // A negative max is tested first, because cast to unsigned it would become a huge limit.
        // With max 2147483647, the input 9223372036854775808 is compared as unsigned and refused,
        // where read as signed it would turn negative.
        if (max < 0 || u > static_cast<std::uint64_t>(max)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    // nlohmann::json stores a non-negative integer parsed from text as unsigned, so a number from
    // a command line gets here only when it is negative.
    const std::int64_t i = v.get<std::int64_t>();
    if (i < min || i > max) return std::nullopt;
    return i;
}

// The fallback is returned without a range check, so it must already suit the caller. A key that
// is present has to hold an integer: null, "5" and 5.0 are refused, not replaced by the fallback.
std::int64_t int64Arg(const json& cmd, const char* key, std::int64_t fallback, std::int64_t min, std::int64_t max) {
    if (!cmd.contains(key)) return fallback;
    if (!cmd[key].is_number_integer()) throw CommandError(std::string("\"") + key + "\" must be an integer");
    auto v = integerIn(cmd[key], min, max);
    if (!v) throw CommandError(fmt::format("\"{}\" must be between {} and {}", key, min, max));
    return *v;
}

// Both bounds are ints, so the narrowing cast cannot change a value that came through int64Arg.
int intArg(const json& cmd, const char* key, int fallback, int min, int max) {
    return static_cast<int>(int64Arg(cmd, key, fallback, min, max));
}

// There is no fallback: a missing key is an error. Whole numbers are accepted as well as
// fractions, and any limit beyond being finite is up to the caller.
double numberArg(const json& cmd, const char* key) {
    if (!cmd.contains(key) || !cmd[key].is_number()) throw CommandError(std::string("\"") + key + "\" (a number) is required");
    double v = cmd[key].get<double>();
    if (!std::isfinite(v)) throw CommandError(std::string("\"") + key + "\" must be finite");
    return v;
}

// The key for the prefs commands. It throws before the store is touched, so a bad key changes
// nothing.
std::string keyArg(const json& cmd) {
    if (!cmd.contains("key") || !cmd["key"].is_string() || cmd["key"].get<std::string>().empty())
        throw CommandError("\"key\" (a non-empty string) is required");
    return cmd["key"].get<std::string>();
}

}  // namespace

Automation::Automation(Runtime& runtime) : runtime_(runtime) {
    engine::Engine& e = runtime_.Engine();
    // The default way to aim at an object, until SetScreenLocator puts another in its place. With
    // an empty locator, input aimed at a path is refused while plain "x" and "y" still work.
    locator_ = [](const engine::GameObject& g) { return engine::ScreenPositionOf(g); };

    AddCommand("step", [&e](const json& cmd) {
        // Zero frames is allowed and simply reports the frame counter.
        const int frames = intArg(cmd, "frames", 1, 0, kMaxFramesPerCommand);
        e.RunFrames(frames);
        return json{{"frame", e.FrameCount()}};
    });
    AddCommand("advance", [this, &e](const json& cmd) {
        const double seconds = numberArg(cmd, "seconds");
        if (!runtime_.SimulatedClock()) throw CommandError("advance needs a headless run");
        // The frame cap expressed in seconds: with a step of 1/60 s it is 216000 / 60 = 3600 s.
        // The step comes from the simulated clock, which is why its absence is refused first.
        const double limit = kMaxFramesPerCommand * runtime_.SimulatedClock()->Step();
        if (seconds < 0 || seconds > limit)
            throw CommandError(fmt::format("\"seconds\" must be between 0 and {} (split longer runs)", limit));
        e.RunFor(seconds);
        return json{{"frame", e.FrameCount()}, {"realTime", e.RealTime()}, {"gameTime", e.GameTime()}};
    });
    AddCommand("scene", [&e](const json& cmd) {
        // With "load": a change of scene through the game's scene service, as a scene button
        // makes it (immediate, so the reply comes from the new scene).
        if (cmd.contains("load")) {
            if (!cmd["load"].is_string()) throw CommandError("\"load\" must be a scene name");
            const std::string name = cmd["load"].get<std::string>();
            // The name is checked before the service is asked for, so a wrong name gets its own
            // message even while the service is not up.
            if (!framework::ParseSceneName(name)) throw CommandError("no scene '" + name + "'");
            framework::ISceneManager* scenes = framework::SceneManager::Instance();
            if (!scenes) throw CommandError("the scene service is not running yet");
            scenes->ChangeScene(name, false);
        }
        // Read after any change. Without "load" the command is a plain query for the active scene.
        return json{{"scene", e.ActiveScene().Name()}};
    });
    AddCommand("switches", [](const json& cmd) {
        // The remote switches, by their remote-config names. A later remote answer may overwrite
        // them; a level reads most of them when it loads, so set them before loading one.
        struct Switch {
            const char* name;
            bool* value;
        };
        // The entries point at the game's own static variables, so reads and writes through the
        // table act on the live values.
        const Switch table[] = {
            {"gems_enabled", &game::ABTestVariables::GemsEnabled},
            {"is_rw_destroy_flying", &game::ABTestVariables::RwDestroyFlyingEnabled},
            {"is_rw_chests_enabled", &game::ABTestVariables::RwChestsEnabled},
            {"show_no_internet", &game::ABTestVariables::ShowNoInternet},
        };
        if (cmd.contains("set")) {
            const json& set = cmd["set"];
            if (!set.is_object()) throw CommandError("\"set\" must be an object of switch names and booleans");
            // The first pass only checks names and types, and the second one writes. So
            // {"gems_enabled": true, "no_such": true} is refused with gems_enabled untouched,
            // whichever key comes first.
            for (const auto& [key, value] : set.items()) {
                const Switch* found = nullptr;
                for (const Switch& s : table)
                    if (key == s.name) found = &s;
                if (!found) throw CommandError("unknown switch '" + key + "'");
                if (!value.is_boolean()) throw CommandError("switch '" + key + "' takes true or false");
            }
            for (const auto& [key, value] : set.items())
                for (const Switch& s : table)
                    if (key == s.name) *s.value = value.get<bool>();
        }
        json reply;
        // The reply lists the whole table with the values after any change, so a command without
        // "set" is a query.
        for (const Switch& s : table) reply[s.name] = *s.value;
        return reply;
    });
    AddCommand("find", [&e](const json& cmd) { return json{{"object", describe(requireObject(e, cmd), 0)}}; });
    AddCommand("dump", [&e](const json& cmd) {
        // Depth counts the levels below the starting object: 1 adds its children, 2 their children
        // as well. Without "path" each root of the scene starts at this depth.
        const int depth = intArg(cmd, "depth", 64, 0, 1000);
        if (cmd.contains("path")) return json{{"object", describe(requireObject(e, cmd), depth)}};
        json roots = json::array();
        for (engine::GameObject* root : e.Roots()) roots.push_back(describe(*root, depth));
        return json{{"scene", e.ActiveScene().Name()}, {"roots", std::move(roots)}};
    });
    AddCommand("prefs.get", [](const json& cmd) {
        const std::string key = keyArg(cmd);
        auto& store = engine::KeyValueStore::Current();
        auto type = store.TypeOf(key);
        json reply{{"key", key}};
        // An absent key is an answer, not an error. The two nulls keep it apart from a stored 0 or
        // a stored empty string.
        if (!type) {
            reply["value"] = nullptr;
            reply["type"] = nullptr;
        } else if (*type == engine::StoreValueType::Int) {
            reply["value"] = store.GetInt(key);
            reply["type"] = "int";
        } else if (*type == engine::StoreValueType::Float) {
            reply["value"] = store.GetFloat(key);
            reply["type"] = "float";
        } else {
            reply["value"] = store.GetString(key);
            reply["type"] = "string";
        }
        return reply;
    });
    AddCommand("prefs.set", [](const json& cmd) {
        const std::string key = keyArg(cmd);
        if (!cmd.contains("value")) throw CommandError("\"value\" is required");
        const json& v = cmd["value"];
        // A "type" that is not a string makes value() throw a JSON type error, which Handle
        // reports like any other failure.
        std::string type = cmd.value("type", std::string{});
        auto& store = engine::KeyValueStore::Current();
        // Integers are tested first because is_number() is true for them too. So 3 becomes an int
        // and 3.0 a float, while 3 with "type": "float" is stored as a float. A boolean, null,
        // list or object leaves the type empty and ends in the refusal below.
        if (type.empty()) type = v.is_number_integer() ? "int" : v.is_number() ? "float" : v.is_string() ? "string" : "";
        if (type == "int" && v.is_number_integer()) {
            auto n = integerIn(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
            if (!n) throw CommandError("an int value must fit in 32 bits");
            store.SetInt(key, static_cast<int>(*n));
        } else if (type == "float" && v.is_number()) {
            const double d = v.get<double>();
            // Written as a negated <= so that NaN would fail as well. 1e39 is a fine double but
            // lies above the float maximum of about 3.4e38, so it is refused rather than cast.
            if (!(std::abs(d) <= std::numeric_limits<float>::max())) throw CommandError("a float value must fit in 32 bits");
            store.SetFloat(key, static_cast<float>(d));
        } else if (type == "string" && v.is_string()) {
            store.SetString(key, v.get<std::string>());
        } else {
            throw CommandError("\"value\" must be an integer, a number or a string matching \"type\"");
        }
        return json{{"key", key}, {"type", type}};
    });
    AddCommand("prefs.delete", [](const json& cmd) {
        const std::string key = keyArg(cmd);
        engine::KeyValueStore::Current().DeleteKey(key);
        // The reply is the same whether or not the key was in the store.
        return json{{"key", key}};
    });
    AddCommand("clock", [this, &e](const json& cmd) {
        engine::SimulatedClock* clock = runtime_.SimulatedClock();
        // Past this check the clock is non-null whenever "set" or "advance" is present, which the
        // code below relies on. A plain query still works without a simulated clock.
        if ((cmd.contains("set") || cmd.contains("advance")) && !clock)
            throw CommandError("the wall clock can only be moved in a headless run");
        // Checked before anything moves: a rejected command leaves the clock as it was.
        std::optional<engine::WallTicks> set;
        if (cmd.contains("set")) {
            if (!cmd["set"].is_number_integer()) throw CommandError("\"set\" must be integer date-time ticks");
            set = integerIn(cmd["set"], engine::kMinWallTicks, engine::kMaxWallTicks);
            if (!set) throw CommandError(fmt::format("\"set\" must be date-time ticks between {} and {}",
                                                     engine::kMinWallTicks, engine::kMaxWallTicks));
        }
        std::optional<engine::WallTicks> advance;
        if (cmd.contains("advance")) {
            const double seconds = numberArg(cmd, "advance");
            if (std::abs(seconds) > 3650.0 * 24 * 3600) throw CommandError("\"advance\" is out of range");
            // Negative seconds move the clock back. The cast drops any part of a tick, toward
            // zero.
            advance = static_cast<engine::WallTicks>(seconds * engine::kTicksPerSecond);
            // With both fields given, the advance counts from the newly set time. Subtracting from
            // the limits, instead of adding to the start, keeps the test itself from overflowing:
            // with a limit of 1000 and a start of 900 there is room for 100, so 101 is refused.
            const engine::WallTicks from = set ? *set : clock->UtcNow();
            if (*advance > engine::kMaxWallTicks - from || *advance < engine::kMinWallTicks - from)
                throw CommandError("\"advance\" would move the clock outside the date range");
        }
        // Set comes before advance, the order the range check above assumed.
        if (set) clock->SetUtcNow(*set);
        if (advance) clock->AdvanceWallTicks(*advance);
        return json{{"utcTicks", e.Clock().UtcNow()}, {"localTicks", e.Clock().LocalNow()},
                    {"realTime", e.RealTime()}, {"gameTime", e.GameTime()}, {"timeScale", e.TimeScale()},
                    {"frame", e.FrameCount()}};
    });
    AddCommand("focus", [&e](const json& cmd) {
        // The app going to the background (false) or coming back (true), as a window or phone reports it.
        if (!cmd.contains("focused") || !cmd["focused"].is_boolean()) throw CommandError("\"focused\" must be true or false");
        // The command runs no frames itself, so work the game leaves to its next update waits for
        // a later command.
        e.SendApplicationFocus(cmd["focused"].get<bool>());
        return json{{"focused", cmd["focused"]}};
    });
    // ---- Input: aimed at a screen point ("x", "y") or at an object ("path") -------------------
    AddCommand("press", [this, &e](const json& cmd) {
        const glm::vec2 at = PointOf(cmd, "");
        // The button stays down when the command ends. The one frame lets the game handle the
        // press before the reply.
        e.GetInput().QueuePointerButton(true, at);
        e.RunFrames(1);
        return json{{"x", at.x}, {"y", at.y}, {"frame", e.FrameCount()}};
    });
    AddCommand("release", [this, &e](const json& cmd) {
        // Without "x" or "path" the button goes up where the pointer is now, so after press and
        // move the point need not be repeated.
        const glm::vec2 at = cmd.contains("x") || cmd.contains("path") ? PointOf(cmd, "") : e.GetInput().PointerPosition();
        e.GetInput().QueuePointerButton(false, at);
        e.RunFrames(1);
        return json{{"x", at.x}, {"y", at.y}, {"frame", e.FrameCount()}};
    });
    AddCommand("move", [this, &e](const json& cmd) {
        const glm::vec2 at = PointOf(cmd, "");
        // The button is left as it is: after a press this drags, otherwise the pointer just
        // travels.
        e.GetInput().QueuePointerMove(at);
        e.RunFrames(intArg(cmd, "frames", 1, 1, 600));
        return json{{"x", at.x}, {"y", at.y}, {"frame", e.FrameCount()}};
    });
    AddCommand("tap", [this, &e](const json& cmd) {
        // The point is found once, so repeated taps land on the same spot even if the object moves
        // between them.
        const glm::vec2 at = PointOf(cmd, "");
        const int count = intArg(cmd, "count", 1, 1, 10);
        // Each tap takes two frames, so "count": 3 moves the game on by 6.
        for (int i = 0; i < count; ++i) {
            e.GetInput().QueuePointerButton(true, at);
            e.GetInput().QueuePointerButton(false, at);
            e.RunFrames(2);  // down in one frame, up (and the click) in the next
        }
        return json{{"x", at.x}, {"y", at.y}, {"frame", e.FrameCount()}};
    });
    AddCommand("drag", [this, &e](const json& cmd) {
        const glm::vec2 from = PointOf(cmd, "from");
        // Both ends are found before the button goes down, so a bad "to" is refused with no press
        // left behind. An object that moves during the drag is not followed.
        const glm::vec2 to = PointOf(cmd, "to");
        const int steps = intArg(cmd, "steps", 10, 1, 10'000);
        engine::Input& in = e.GetInput();
        in.QueuePointerButton(true, from);
        e.RunFrames(1);
        for (int i = 1; i <= steps; ++i) {
            // Equal parts of the straight line, measured from the start each time so that errors
            // do not add up. From (0, 0) to (100, 50) in 10 steps the pointer visits (10, 5), (20,
            // 10) and so on to (100, 50). With a frame for the press and one for the release, the
            // drag takes steps + 2 frames.
            in.QueuePointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            e.RunFrames(1);
        }
        in.QueuePointerButton(false, to);
        e.RunFrames(1);
        return json{{"from", {from.x, from.y}}, {"to", {to.x, to.y}}, {"frame", e.FrameCount()}};
    });
    AddCommand("key", [&e](const json& cmd) {
        if (!cmd.contains("key") || !cmd["key"].is_string()) throw CommandError("\"key\" (a key name) is required");
        const engine::Key key = engine::KeyFromName(cmd["key"].get<std::string>());
        if (key == engine::Key::None) throw CommandError("unknown key '" + cmd["key"].get<std::string>() + "'");
        const std::string action = cmd.value("action", std::string("tap"));
        if (action != "tap" && action != "down" && action != "up") throw CommandError("\"action\" is tap, down or up");
        // A tap passes both this test and the next, so down and up fall in separate frames. "down"
        // leaves the key held until a later "up".
        if (action != "up") {
            e.GetInput().QueueKey(key, true);
            e.RunFrames(1);
        }
        if (action != "down") {
            e.GetInput().QueueKey(key, false);
            e.RunFrames(1);
        }
        return json{{"key", std::string(engine::KeyName(key))}, {"frame", e.FrameCount()}};
    });

    AddCommand("stick", [&e](const json& cmd) {
        // The on-screen joystick's two axes held at ("x", "y") for "frames" frames, then let go
        // (unless "hold" is true), as a thumb on the stick would.
        const double x = numberArg(cmd, "x"), y = numberArg(cmd, "y");
        if (std::abs(x) > 1.0 || std::abs(y) > 1.0) throw CommandError("\"x\" and \"y\" must lie in -1..1");
        const int frames = intArg(cmd, "frames", 1, 0, 1'000'000);
        bool hold = false;
        if (cmd.contains("hold")) {
            if (!cmd["hold"].is_boolean()) throw CommandError("\"hold\" must be true or false");
            hold = cmd["hold"].get<bool>();
        }
        engine::Input& in = e.GetInput();
        in.SetVirtualAxis("Horizontal", static_cast<float>(x));
        in.SetVirtualAxis("Vertical", static_cast<float>(y));
        e.RunFrames(frames);
        // The axes are centred after the last frame, so the game meets the centred stick in the
        // next frame that runs. With "hold" they keep their values past this command, and
        // "frames": 0 then only sets them.
        if (!hold) {
            in.SetVirtualAxis("Horizontal", 0.0f);
            in.SetVirtualAxis("Vertical", 0.0f);
        }
        return json{{"x", x}, {"y", y}, {"held", hold}, {"frame", e.FrameCount()}};
    });

    AddCommand("screenshot", [this](const json& cmd) {
        if (!cmd.contains("path") || !cmd["path"].is_string() || cmd["path"].get<std::string>().empty())
            throw CommandError("\"path\" (a file name for the PNG) is required");
        std::string error;
        if (!runtime_.Screenshot(cmd["path"].get<std::string>(), error)) throw CommandError(error);
        return json{{"path", cmd["path"]}};
    });

    AddCommand("ads", [](const json& cmd) {
        std::string error;
        json reply = platform::RunAdsCommand(cmd, error);
        // A non-empty error text is the sign of failure, and the reply is then thrown away.
        if (!error.empty()) throw CommandError(error);
        return reply;
    });
    AddCommand("rating", [](const json& cmd) {
        // The rating stand-in: who answers its dialog, an answer on the player's behalf, its quota.
        auto* prompt = dynamic_cast<platform::LocalRatingPrompt*>(&platform::RatingPrompt::Current());
        // The cast gives null when another kind of prompt is in use. The viewer setting and the
        // answers below go through the local type.
        if (!prompt) throw CommandError("the rating prompt is not the local stand-in");
        if (cmd.contains("viewer")) {
            const json& v = cmd["viewer"];
            // A JSON value compared with a string is unequal when it is of another type, so a
            // number or null ends in the refusal too.
            if (v == "person") prompt->viewer = platform::RatingViewer::Person;
            else if (v == "not_now") prompt->viewer = platform::RatingViewer::NotNow;
            else throw CommandError("\"viewer\" is person or not_now");
        }
        if (cmd.contains("tap")) {
            // "viewer" has been applied by now, so one command can set it and answer the dialog,
            // and the reply shows the state after both.
            if (!prompt->IsDialogOnScreen()) throw CommandError("no rating dialog is on screen");
            if (cmd["tap"] == "not_now") prompt->Dismiss();
            else if (cmd["tap"] == "star") prompt->Rate(intArg(cmd, "stars", 5, 1, 5));
            else throw CommandError("\"tap\" is not_now or star");
        }
        return json{{"onScreen", prompt->IsDialogOnScreen()},
                    {"viewer", prompt->viewer == platform::RatingViewer::Person ? "person" : "not_now"},
                    {"shownInYear", prompt->ShownInWindow(engine::Time::UtcNow())}};
    });
    AddCommand("net", [](const json& cmd) {
        // The device's network link and the connectivity service's view; "set" fakes both for QA.
        json reply;
        auto* network = framework::NetworkManager::Instance();
        if (cmd.contains("set")) {
            if (!cmd["set"].is_boolean()) throw CommandError("\"set\" must be true or false");
            const bool connected = cmd["set"].get<bool>();
            engine::DeviceNetwork::SetOverride(connected ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                         : engine::NetworkReachability::NotReachable);
            // The service keeps its own view of the connection, so it is told along with the
            // device link. While it does not exist, only the link is overridden and
            // "hasConnection" is null.
            if (network) network->SetHasConnection(connected);
        }
        reply["reachability"] = engine::ToString(engine::DeviceNetwork::InternetReachability());
        reply["hasConnection"] = network ? json(network->HasConnection()) : json(nullptr);
        return reply;
    });

    AddCommand("pause", [&e](const json& cmd) {
        // The app goes to the background (true) or comes back (false), as a phone reports it.
        if (!cmd.contains("paused") || !cmd["paused"].is_boolean()) throw CommandError("\"paused\" must be true or false");
        e.SendApplicationPause(cmd["paused"].get<bool>());
        return json{{"paused", cmd["paused"]}};
    });

    AddCommand("quit", [this](const json&) {
        // The player quits: the game hears it and saves before the process ends.
        runtime_.Quit();
        // Only a flag for QuitRequested. The handler still returns normally, so the quit command
        // gets its reply too.
        quit_ = true;
        return json::object();
    });
}

// Turns the target of an input command into a screen point, or throws. With an empty prefix it
// reads the command's own fields. A named field is rewritten as a small command of that form and
// passed back in with an empty prefix, so the recursion is one level deep.
glm::vec2 Automation::PointOf(const json& cmd, const char* prefix) const {
    const std::string p(prefix);
    // "from"/"to" may be a path string, an [x, y] pair, or the plain "x"/"y"/"path" fields.
    if (!p.empty()) {
        if (!cmd.contains(p)) throw CommandError("\"" + p + "\" is required (a path or [x, y])");
        const json& v = cmd[p];
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
            return PointOf(json{{"x", v[0]}, {"y", v[1]}}, "");
        if (v.is_string()) return PointOf(json{{"path", v}}, "");
        throw CommandError("\"" + p + "\" must be a path or [x, y]");
    }
    // A path wins over "x" and "y" when both are given.
    if (cmd.contains("path")) {
        const engine::GameObject& g = requireObject(runtime_.Engine(), cmd);
        if (!locator_) throw CommandError("screen positions of objects are not available in this run");
        auto at = locator_(g);
        if (!at) throw CommandError("'" + g.Path() + "' is not on the screen");
        return *at;
    }
    const double x = numberArg(cmd, "x"), y = numberArg(cmd, "y");
    if (std::abs(x) > kMaxScreenCoordinate || std::abs(y) > kMaxScreenCoordinate)
        throw CommandError("the point is far outside the screen");
    return {static_cast<float>(x), static_cast<float>(y)};
}

// A name already in the table gets the new handler in place of the old one.
void Automation::AddCommand(std::string name, Handler handler) { commands_[std::move(name)] = std::move(handler); }

// Runs one command and turns exceptions derived from std::exception into an error reply, so a
// failing handler does not end the caller's loop.
json Automation::Handle(const json& command) {
    json reply;
    try {
        if (!command.is_object()) throw CommandError("a command is a JSON object");
        if (!command.contains("cmd") || !command["cmd"].is_string()) throw CommandError("\"cmd\" (a string) is required");
        const std::string name = command["cmd"].get<std::string>();
        auto it = commands_.find(name);
        if (it == commands_.end()) throw CommandError("unknown command '" + name + "'");
        reply = it->second(command);
        // "ok" and "id" need an object to sit in, so a handler's bare value is wrapped: [1, 2]
        // becomes {"result": [1, 2]}.
        if (!reply.is_object()) reply = json{{"result", reply}};
        reply["ok"] = true;
    } catch (const std::exception& ex) {
        // JSON type errors from a handler land here as well as CommandError. What the handler did
        // before it threw is not undone, frames already run included.
        reply = json{{"ok", false}, {"error", ex.what()}};
    }
    // Added after the try block, so failed commands carry their id as well and the asker can match
    // reply to request. The value may be any JSON and is copied back as it came.
    if (command.is_object() && command.contains("id")) reply["id"] = command["id"];
    return reply;
}

std::string Automation::HandleLine(std::string_view line) {
    auto refuse = [](std::string error) { return json{{"ok", false}, {"error", std::move(error)}}.dump(); };
    // Tested before parsing, so the cost of a huge line stays small. ReadLine hands over an
    // overlong line as the limit plus one byte, which is just enough to fail here.
    if (line.size() > kMaxLineBytes) return refuse(fmt::format("the line is longer than {} bytes", kMaxLineBytes));
    // A lone "\r", left by a line ending of "\r\n", counts as empty.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return refuse("the line is empty");
    std::string why;
    std::optional<json> command = engine::ParseJsonInput(line, why);
    if (!command) return refuse("the line is " + why);
    // Text in a reply may hold bytes that are not valid UTF-8. By default dump throws on them, and
    // this call lies outside Handle's try block, so they are replaced instead.
    return Handle(*command).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The newline is consumed but not stored. An empty line returns true with an empty string, and so
// still gets its reply.
bool Automation::ReadLine(std::istream& in, std::string& line) {
    line.clear();
    bool any = false;
    // An int holds every byte value and the end mark apart, so a byte of 0xFF does not look like
    // the end of the input.
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == '\n') return true;
        // One byte past the limit is enough for HandleLine to refuse the line; the rest is dropped.
        if (line.size() <= kMaxLineBytes) line.push_back(static_cast<char>(c));
    }
    // A last line without a newline still counts as a line. False comes only when the input ended
    // before a single byte was read.
    return any;
}

}  // namespace app
