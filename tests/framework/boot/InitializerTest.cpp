/*
 * Boots the framework from a small InitScene and checks which scene follows it and in which frame.
 * The fixture registers test services and a scene condition as prefabs; BootWith puts the chosen
 * names into the settings, installs them and loads InitScene, whose Initializer creates and polls
 * the services. Once none is pending, the scene change is requested from SceneManager. The tests
 * steer and observe the services through the globals slowReady and polls, which the fixture's
 * constructor resets.
 */
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/boot/Initializer.h"
#include "framework/boot/ServiceInitializer.h"
#include "framework/scenes/SceneManager.h"
#include "support/EngineFixture.h"

using namespace framework;

namespace {

bool slowReady = false;
std::vector<std::string> polls;

struct ReadyService : ServiceInitializer {
    void StartLoad(engine::Component&) override {}
    bool IsLoaded() override { polls.push_back("ready"); return true; }
    bool DestroyObjectInstance() const override { return true; }
};
struct SlowService : ServiceInitializer {
    void StartLoad(engine::Component&) override {}
    bool IsLoaded() override { polls.push_back("slow"); return slowReady; }
};
struct VillageFirst : BaseSceneLoadCondition {
    SceneName GetSceneName() const override { return SceneName::VillageLevel; }
};

class Boot : public testsupport::EngineTest {
protected:
    Boot() {
        // The Initializer remembers across engines that it has run, and a second entry creates
        // nothing, so each test must start and end with this state cleared.
        Initializer::ResetProcessState();
        slowReady = false;
        polls.clear();
        engine::Engine::RegisterPrefabBuilder("TestReady", [](engine::GameObject& g) { g.AddComponent<ReadyService>(); });
        engine::Engine::RegisterPrefabBuilder("TestSlow", [](engine::GameObject& g) { g.AddComponent<SlowService>(); });
        engine::Engine::RegisterPrefabBuilder("TestVillageFirst", [](engine::GameObject& g) { g.AddComponent<VillageFirst>(); });
        for (const char* name : {"Level", "VillageLevel"}) eng->RegisterScene(name, [](engine::SceneBuild&) {});
        eng->RegisterScene("InitScene", [](engine::SceneBuild&) {
            engine::GameObject::Create("Initializer")->AddComponent<Initializer>();
        });
        settings = std::make_unique<AppCoreSettings>();
        settings->sceneManagement.firstSceneToLoad = SceneName::Level;
    }
    ~Boot() override {
        AppCoreSettings::SetInstance(nullptr);
        Initializer::ResetProcessState();
    }
    // Works once per test, because the settings are moved away here; change them before the call.
    // InitScene is built inside LoadScene, so the first poll has already happened on return.
    void BootWith(std::vector<std::string> services) {
        settings->initialization.serviceInitializers = std::move(services);
        AppCoreSettings::SetInstance(std::move(settings));
        eng->LoadScene("InitScene");
    }
    // False also before a SceneManager exists, so a test may ask at any point of the boot.
    bool Loading() { return SceneManager::Instance() && static_cast<SceneManager*>(SceneManager::Instance())->IsLoading(); }
    std::unique_ptr<AppCoreSettings> settings;
};

TEST_F(Boot, EmptyServiceListChangesTheSceneAtOnce) {
    BootWith({});
    EXPECT_TRUE(Loading()) << "requested in the frame the services were created";
    EXPECT_NE(eng->Find("SceneManager"), nullptr);
    Frames(2);
    EXPECT_EQ(eng->ActiveScene().Name(), "Level");
    EXPECT_NE(eng->Find("SceneManager"), nullptr) << "services survive the first scene";
}

TEST_F(Boot, LoadedServiceIsRemovedAtOnceButTheChangeWaitsAnEndOfFrame) {
    BootWith({"", "TestReady"});  // the empty entry is skipped
    EXPECT_EQ(polls, (std::vector<std::string>{"ready"}));
    EXPECT_FALSE(Loading());
    Frames(1);
    EXPECT_TRUE(Loading());
}

// The first service being loaded does not end the pass, nor does the second one being late; both
// names are logged in list order before any frame has run.
TEST_F(Boot, AllPendingServicesArePolledInOnePass) {
    BootWith({"TestReady", "TestSlow"});
    EXPECT_EQ(polls, (std::vector<std::string>{"ready", "slow"}));
    Frames(3);
    EXPECT_FALSE(Loading()) << "a service that is not loaded holds the boot";
    slowReady = true;
    Frames(1);
    EXPECT_FALSE(Loading()) << "removed at this frame's end; the change waits one more";
    Frames(1);
    EXPECT_TRUE(Loading());
}

TEST_F(Boot, ConditionDecidesWhenEnabled) {
    settings->sceneManagement.firstSceneConditionEnabled = true;
    // The condition is named by its prefab. Its VillageLevel must win over the Level that the
    // fixture set as first scene.
    settings->sceneManagement.firstSceneLoadCondition = "TestVillageFirst";
    BootWith({});
    Frames(2);
    EXPECT_EQ(eng->ActiveScene().Name(), "VillageLevel");
}

TEST_F(Boot, SecondEntryCreatesNothing) {
    BootWith({});
    Frames(2);
    // Counted once the first boot has settled. The scenes registered here add no lasting objects,
    // so an equal count later means that no service was created twice.
    const std::size_t objects = eng->ObjectCount();
    eng->LoadScene("InitScene");
    EXPECT_EQ(eng->Find("Initializer"), nullptr);
    Frames(3);
    EXPECT_EQ(eng->ActiveScene().Name(), "InitScene");
    EXPECT_EQ(eng->ObjectCount(), objects);
}

}  // namespace
