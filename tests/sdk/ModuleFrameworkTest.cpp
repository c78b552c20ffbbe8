// The module framework: tagged and coloured log lines behind the debug switch, duplicate modules
// removing themselves, singletons made on demand, and the on-screen console's thread hand-over
// and pages.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "sdk/consent/LMGDPR.h"
#include "sdk/modules/LMDebug.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "sdk/modules/LMDebugConsole.h"
#include "sdk/modules/LMDebugConsoleScreen.h"
#include "sdk/modules/LMModuleTemplate.h"
#include "sdk/modules/SdkModules.h"
#include "sdk/remoteconfig/LMCorvaneRC.h"
#include "sdk/remoteconfig/LMRemoteConfigManager.h"
#include "sdk/SdkTestSupport.h"

namespace {

// Its values make formatting visible in the tests: the padding around the name must be trimmed out
// of the tag, and the alpha of 0.25 must leave no trace in the six-digit colour.
class SpacedModule : public sdk::LMModuleMain<SpacedModule> {
public:
    // Shared by all instances and not reset by the fixture, so a test that counts starts has to
    // zero it first.
    static inline int starts = 0;
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "  Spaced Module \t"; }
    glm::vec4 LogColor() const override { return {1.0f, 0.5f, 0.0f, 0.25f}; }
    void Initialize() override {}

protected:
    void InitializeCallbacks() override {}
    void OnAwake() override {}
    // A duplicate that removed itself must never get this far, which is what the count shows.
    void OnStart() override { ++starts; }
};

// Overrides nothing, so what the tests see comes from LMSingleton alone.
class PlainSingleton : public sdk::LMSingleton<PlainSingleton> {};

class ModuleFrameworkTest : public sdktest::SdkTest {};

// Only info lines are wrapped in the module's colour; warnings and errors carry the tag but no
// markup.
TEST_F(ModuleFrameworkTest, LogLinesAreTaggedWithTheTrimmedNameAndColoured) {
    auto* module = engine::GameObject::Create("m")->AddComponent<SpacedModule>();
    EXPECT_EQ(module->FormatLog("hello"), "[LM Spaced Module] hello");
    module->Log("hello");
    // LogColor is (1.0, 0.5, 0.0): 255 gives FF, 127.5 rounds up to 128 or 80 in hex, and 0 gives
    // 00.
    EXPECT_TRUE(log.Contains("info: <color=#FF8000>[LM Spaced Module] hello</color>"));
    module->LogWarning("careful");
    module->LogError("broken");
    EXPECT_TRUE(log.Contains("warning: [LM Spaced Module] careful"));
    EXPECT_TRUE(log.Contains("error: [LM Spaced Module] broken"));
    // The test never asks for this line; the module writes it on its own.
    EXPECT_TRUE(log.Contains("[LM Spaced Module] Version : 3.1"));
}

TEST_F(ModuleFrameworkTest, TheDebugSwitchSilencesEveryModuleLine) {
    // Switched off before the module is added, because a module also writes a version line unasked
    // and that line must stay silent too.
    sdk::LMDebugSettings::settings().logEnabled = false;
    auto* module = engine::GameObject::Create("m")->AddComponent<SpacedModule>();
    module->Log("a");
    module->LogWarning("b");
    module->LogError("c");
    // The bare prefix matches the tag of whatever module wrote a line, so this covers the version
    // line as well as the three calls above.
    EXPECT_FALSE(log.Contains("[LM "));
}

TEST_F(ModuleFrameworkTest, ASecondModuleOfAKindRemovesItselfAndTheFirstKeepsWorking) {
    SpacedModule::starts = 0;
    auto* first = engine::GameObject::Create("first")->AddComponent<SpacedModule>();
    engine::GameObject* second = engine::GameObject::Create("second");
    second->AddComponent<SpacedModule>();
    EXPECT_TRUE(log.Contains("[LM Spaced Module] Module already initialized"));
    // No frame has run yet: the duplicate takes its whole game object down during AddComponent,
    // not just the component.
    EXPECT_FALSE(second->IsAlive());
    // Gives OnStart its chance to run; a count of 1 afterwards means that only the survivor
    // started.
    Frames(1);
    EXPECT_EQ(SpacedModule::starts, 1);
    EXPECT_EQ(SpacedModule::Instance(), first);
    // The test never moves the object, so the module itself went over to the persistent scene,
    // where a scene change does not remove it.
    EXPECT_EQ(first->gameObject()->GetScene(), &eng->PersistentScene());
}

TEST_F(ModuleFrameworkTest, EnteringTheSdkSceneAgainLeavesOneOfEachModule) {
    eng->RegisterScene("Boot", [](engine::SceneBuild&) {
        sdk::PlaceSdkModules();
        // Placed after the modules to show that the rest of the scene is still built when
        // duplicates remove themselves in the middle of it.
        engine::GameObject::Create("AfterTheSdk");
    });
    eng->LoadScene("Boot");
    Frames(2);
    auto* manager = sdk::LMRemoteConfigManager::FindInstance();
    ASSERT_NE(manager, nullptr);
    // The first set of modules lives on through this load, so the set built now is the one that
    // has to go.
    eng->LoadScene("Boot");
    Frames(2);
    EXPECT_EQ(sdk::FindLiveComponents<sdk::LMRemoteConfigManager>().size(), 1u);
    EXPECT_EQ(sdk::FindLiveComponents<sdk::LMCorvaneRC>().size(), 1u);
    EXPECT_EQ(sdk::FindLiveComponents<sdk::LMGDPR>().size(), 1u);
    // A count of one would also hold if the newcomer had replaced the original; the same pointer
    // proves that the older one stayed.
    EXPECT_EQ(sdk::LMRemoteConfigManager::FindInstance(), manager);
    EXPECT_NE(eng->Find("AfterTheSdk"), nullptr);
    EXPECT_TRUE(log.Contains("[LM CV RemoteConfig] Module already initialized"));
    // The originals still answer their facade.
    sdk::LMRemoteConfig::SetDefaultValues({{"k", 1}});
    EXPECT_TRUE(sdk::LMRemoteConfig::GetValueByKey("k").has_value());
}

TEST_F(ModuleFrameworkTest, InstanceMakesAPersistentObjectWhenNoneExists) {
    // Nothing was added beforehand, so the object, its name and its place in the persistent scene
    // are all Instance()'s work.
    PlainSingleton* made = PlainSingleton::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->Name(), "~PlainSingleton");
    EXPECT_EQ(made->gameObject()->GetScene(), &eng->PersistentScene());
    EXPECT_EQ(PlainSingleton::Instance(), made);
    // No frame runs before the next call, so Instance() has to notice at once that its object is
    // dead.
    engine::Destroy(made->gameObject());
    EXPECT_NE(PlainSingleton::Instance(), made);  // a destroyed singleton is never handed out
}

TEST(LMDebugTest, ColoursAreSixUpperCaseDigitsWithoutAlpha) {
    // 0.5 * 255 = 127.5 becomes 128, hex 80; the last component, alpha, is dropped.
    EXPECT_EQ(sdk::LMDebug::ToHexRgb({1.0f, 0.0f, 0.5f, 0.0f}), "FF0080");
    // Channels outside 0 to 1 are clamped: 2.0 becomes FF and -1.0 becomes 00.
    EXPECT_EQ(sdk::LMDebug::ToHexRgb({2.0f, -1.0f, 0.0f, 1.0f}), "FF0000");
    ASSERT_TRUE(sdk::ParseColor("#11aaFF").has_value());
    EXPECT_EQ(sdk::LMDebug::ToHexRgb(*sdk::ParseColor("#11aaFF")), "11AAFF");
    // The leading # is required, and the next case has only five digits; both give no value
    // instead of a guess.
    EXPECT_FALSE(sdk::ParseColor("11AAFF").has_value());
    EXPECT_FALSE(sdk::ParseColor("#11AAF").has_value());
}

// Stands in for the on-screen view. SetText hands over the whole visible text each time, so the
// field holds the latest state and not a history.
class RecordingConsoleView : public sdk::LMDebugConsoleView {
public:
    std::string text;
    int scrolls = 0;
    void SetText(std::string_view t) override { text = std::string(t); }
    void ScrollToBottom() override { ++scrolls; }
};

TEST_F(ModuleFrameworkTest, ConsoleTakesMessagesFromOtherThreadsOnTheMainThread) {
    engine::GameObject* object = engine::GameObject::Create("Console");
    auto* view = object->AddComponent<RecordingConsoleView>();
    auto* console = object->AddComponent<sdk::LMDebugConsole>();
    // Connected by hand before the first message, so the view receives what the console shows.
    console->view = view;

    std::thread worker([] {
        engine::Log::Error("from a worker");
        engine::Log::Warning("a warning");
        engine::Log::Warning("a warning");  // a repeat is skipped
        engine::Log::Info("plain");
    });
    // Once joined, the worker has posted all its messages, so the empty text below shows that they
    // wait for a frame and not that they are late.
    worker.join();
    EXPECT_EQ(console->VisibleText(), "");  // nothing touched off the main thread
    Frames(1);
    // Four messages give three lines in posting order: errors are red, warnings yellow, info bare,
    // and each ends in a newline.
    EXPECT_EQ(view->text, "<color=red>from a worker</color>\n<color=yellow>a warning</color>\nplain\n");
    EXPECT_GT(view->scrolls, 0);

    console->Clear();
    EXPECT_EQ(view->text, "");
    EXPECT_FALSE(console->CurrentPage().empty());  // clearing the view keeps the page
}

TEST_F(ModuleFrameworkTest, ConsoleFilesFullPagesAndStartsAnEmptyOne) {
    auto* console = engine::GameObject::Create("Console")->AddComponent<sdk::LMDebugConsole>();
    console->MaxLogSize = 10;
    // Passing the limit of 10 makes this text page 0, while "next" opens page 1 and is the only
    // text visible.
    console->HandleMessage(engine::LogLevel::Info, "0123456789");  // 11 characters with the newline
    console->HandleMessage(engine::LogLevel::Info, "next");
    EXPECT_EQ(console->CurrentIndex(), 1);
    ASSERT_EQ(console->LogsDictionary().count(0), 1u);
    EXPECT_EQ(console->LogsDictionary().at(0), "0123456789\n");
    EXPECT_EQ(console->VisibleText(), "next\n");
    // Even the shortest of these lines has 15 characters with its newline, over the limit of 10,
    // so pages fill quickly and the store must stay bounded.
    for (int i = 0; i < 200; ++i) console->HandleMessage(engine::LogLevel::Info, "line " + std::to_string(i) + " padding");
    EXPECT_LE(console->LogsDictionary().size(), sdk::LMDebugConsole::MaxStoredPages);
}

TEST_F(ModuleFrameworkTest, TheConsoleScreenShowsTheLogAndItsButtonClearsIt) {
    // The screen state is static, so it is reset here and again at the end to keep it from leaking
    // between tests.
    engine::Screen::Reset();
    // Needed for the queued pointer press further down to reach the button.
    engine::InstallEventSystem(*eng);
    // Set before PlaceSdkModules, which is expected to make the console.
    sdk::LMDebugSettings::settings().consoleEnabled = true;
    sdk::PlaceSdkModules();
    auto* console = sdk::LMDebugConsole::FindInstance();
    ASSERT_NE(console, nullptr);
    auto* screen = console->gameObject()->GetComponent<sdk::LMDebugConsoleScreen>();
    ASSERT_NE(screen, nullptr);
    engine::Log::Warning("low on gems");
    Frames(2);
    // A reference to the live text, so both checks on it come before anything clears the log.
    const std::string& shown = screen->text->GetText();
    EXPECT_NE(shown.find("low on gems\n"), std::string::npos);
    // The console colours warnings yellow with markup; the screen has to take the tags out and
    // keep the words.
    EXPECT_EQ(shown.find("<color"), std::string::npos);

    // Hidden until the toggle key shows it.
    EXPECT_FALSE(screen->strip->ActiveSelf());
    eng->GetInput().QueueKey(engine::Key::Backquote, true);
    Frames(1);
    // Only queued, with no frame run before the check below: the strip opens on the key press, not
    // on its release.
    eng->GetInput().QueueKey(engine::Key::Backquote, false);
    ASSERT_TRUE(screen->strip->ActiveSelf());

    engine::GameObject* clear = eng->Find("LMDebugConsole/Strip/Clear");
    ASSERT_NE(clear, nullptr);
    // Taken from the laid-out button once the strip is showing, so the test does not depend on
    // fixed coordinates.
    const glm::vec2 p = clear->GetComponent<engine::RectTransform>()->ScreenCenter();
    // Press and release go in separate frames at the same point, which together make a click.
    eng->GetInput().QueuePointerButton(true, p);
    Frames(1);
    eng->GetInput().QueuePointerButton(false, p);
    Frames(1);
    EXPECT_EQ(console->VisibleText().find("low on gems"), std::string::npos);
    engine::Screen::Reset();
}

TEST(LMDebugConsoleScreenTest, ColourTagsAreTakenOut) {
    EXPECT_EQ(sdk::StripColorMarkup("<color=red>bad</color>\nok <color=#FF00FF>x</color>"), "bad\nok x");
    // Without a closing > this is no tag and stays as ordinary text.
    EXPECT_EQ(sdk::StripColorMarkup("a < b <color"), "a < b <color");
    // Only complete tags go: the outer < and > around the first tag stay, and "</color<" stays
    // because < follows where > should.
    EXPECT_EQ(sdk::StripColorMarkup("<<color=x>>y</color></color<</color>"), "<>y</color<");
    EXPECT_EQ(sdk::StripColorMarkup("no tags at all"), "no tags at all");
    EXPECT_EQ(sdk::StripColorMarkup("<color=open only"), "<color=open only");
    EXPECT_EQ(sdk::StripColorMarkup(""), "");
}

TEST_F(ModuleFrameworkTest, ADestroyedConsoleIgnoresMessagesStillOnTheirWay) {
    auto* console = engine::GameObject::Create("Console")->AddComponent<sdk::LMDebugConsole>();
    engine::Log::Info("posted before the end");
    // Destroyed before a frame could deliver the message, so delivery finds its receiver gone.
    engine::Destroy(console->gameObject());
    Frames(2);  // the posted message finds no console and is dropped
    SUCCEED();
}

}  // namespace
