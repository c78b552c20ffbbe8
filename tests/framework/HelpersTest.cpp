// Extension helpers: tween stopping, colours, maths, flags, enumerations, lists, the non-repeating
// picker, transforms, the type registry and the settings loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/tween/TweenManager.h"
#include "framework/haptics/TapticManager.h"
#include "framework/helpers/ColorExtensions.h"
#include "framework/helpers/ConvertExtensions.h"
#include "framework/helpers/EditorExtensions.h"
#include "framework/helpers/FlagExtensions.h"
#include "framework/helpers/ListExtensions.h"
#include "framework/helpers/MathExtensions.h"
#include "framework/helpers/RandomList.h"
#include "framework/helpers/TransformExtensions.h"
#include "framework/helpers/TweenExtensions.h"
#include "framework/helpers/TypeUtility.h"
#include "framework/prefs/IPrefsManager.h"
#include "support/EngineFixture.h"

using namespace framework;

namespace {

// ---- TweenExtensions -----------------------------------------------------------------------

class Tweens : public ::testing::Test {
protected:
    // Makes the fixture's own manager the current one. The destructor clears that pointer before
    // the member is destroyed.
    Tweens() { engine::TweenManager::SetCurrent(&tweens); }
    ~Tweens() override { engine::TweenManager::SetCurrent(nullptr); }
    engine::Tween Start(float duration) {
        // Moves `value` to 1 in a straight line, so stopping halfway from 0 leaves exactly 0.5.
        // The tween calls back into the fixture and must not outlive it.
        return tweens.To([this] { return value; }, [this](float v) { value = v; }, 1.0f, duration).SetEase(engine::Ease::Linear);
    }
    engine::TweenManager tweens;
    float value = 0.0f;
};

// Takes a tween through each state: empty, finished, finished but kept, paused, running, and
// inside a sequence. Only a playing one gives true.
TEST_F(Tweens, OnlyARunningTweenIsKilled) {
    EXPECT_FALSE(KillIfActiveOrPlaying(engine::Tween{}, false));

    engine::Tween finished = Start(0.1f);
    // 0.2 seconds is past the 0.1 second duration, so the tween ends and is removed.
    tweens.Step(0.2f, 0.2f);
    EXPECT_FALSE(KillIfActiveOrPlaying(finished, false));

    // Without auto-kill a finished tween stays active, which separates being active from playing.
    engine::Tween kept = Start(0.1f).SetAutoKill(false);
    tweens.Step(0.2f, 0.2f);
    ASSERT_TRUE(kept.IsActive());
    EXPECT_FALSE(KillIfActiveOrPlaying(kept, false));  // finished but not killed

    engine::Tween paused = Start(1.0f);
    paused.Pause();
    EXPECT_FALSE(KillIfActiveOrPlaying(paused, false));
    EXPECT_TRUE(paused.IsActive());

    // The paused tween is still alive; it is killed and `value` set to 0 so that the half-way
    // check below starts clean.
    paused.Kill();
    value = 0.0f;
    engine::Tween running = Start(1.0f);
    tweens.Step(0.5f, 0.5f);
    EXPECT_TRUE(KillIfActiveOrPlaying(running, false));
    EXPECT_FALSE(running.IsActive());
    EXPECT_FLOAT_EQ(value, 0.5f);  // not completed

    engine::Tween completing = Start(1.0f);
    // With `true`, the tween jumps to its end value before it is killed. The second call finds
    // nothing playing.
    EXPECT_TRUE(KillIfPlaying(completing, true));
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_FALSE(KillIfPlaying(completing, true));

    // An item of a playing sequence counts as playing, but only its sequence can kill it.
    engine::Sequence seq = tweens.NewSequence();
    engine::Tween item = Start(1.0f);
    seq.Append(item);
    // The result says that the item was playing, not that it is gone: it stays active, since its
    // sequence owns it.
    EXPECT_TRUE(KillIfActiveOrPlaying(item, false));
    EXPECT_TRUE(item.IsActive());
    seq.Pause();
    // Pausing the sequence also stops its item from counting as playing.
    EXPECT_FALSE(KillIfActiveOrPlaying(item, false));
    EXPECT_FALSE(KillIfActiveOrPlaying(seq, false));
    seq.Play();
    // Killing the sequence takes the item with it.
    EXPECT_TRUE(KillIfActiveOrPlaying(seq, true));
    EXPECT_FALSE(item.IsActive());
    EXPECT_FLOAT_EQ(value, 1.0f);
}

// ---- Colours, maths, flags, conversions ----------------------------------------------------

TEST(ColorExtensions, HexTextsBothWays) {
    struct Case {
        const char* text;
        glm::u8vec4 color;
    };
    const Case cases[] = {
        {"#FF8000", {255, 128, 0, 255}},
        {"0x00FF0080", {0, 255, 0, 128}},
        {"ff8000", {255, 128, 0, 255}},
        {"#0x#1A2B3C", {0x1A, 0x2B, 0x3C, 255}},
        {"1A2B3C4", {0x1A, 0x2B, 0x3C, 255}},  // alpha only from exactly eight digits
    };
    // The table shows that leading # and 0x marks are skipped, even when repeated, and that letter
    // case doesn't matter. Seven digits use the first six and leave the alpha at 255.
    for (const Case& c : cases) EXPECT_EQ(ToColor(c.text), c.color) << c.text;

    testsupport::LogCapture log;
    // Empty, too short, not hexadecimal from the start, not hexadecimal in the alpha digits, and a
    // minus sign that a plain number parser would accept.
    for (const char* bad : {"", "#FF80", "GG0000", "#FF8000ZZ", "-1FF00"}) EXPECT_FALSE(ToColor(bad)) << bad;
    EXPECT_TRUE(log.Contains("is not a hexadecimal colour"));

    // The alpha of 7 doesn't appear in the text.
    EXPECT_EQ(ToHex(glm::u8vec4(255, 128, 0, 7)), "FF8000");
    EXPECT_EQ(ToHex(glm::vec4(1.0f, 128 / 255.0f, 0.0f, 1.0f)), "FF8000");
    // Channels are clamped to 0 to 1 first, so 2 gives FF and -1 gives 00. 0.5 · 255 = 127.5 is
    // rounded up to 128, which is 80.
    EXPECT_EQ(ToHex(glm::vec4(2.0f, -1.0f, 0.5f, 1.0f)), "FF0080");

    glm::vec4 c(0.1f, 0.2f, 0.3f, 1.0f);
    // Changes the colour in place, whereas GetWithAlpha returns the changed colour.
    SetAlpha(c, 0.5f);
    EXPECT_EQ(c.a, 0.5f);
    EXPECT_EQ(GetWithAlpha(c, 0.0f), glm::vec4(0.1f, 0.2f, 0.3f, 0.0f));
}

TEST(MathExtensions, FracAndClampInsideEitherBorderOrder) {
    // Measured from the next lower integer, so a negative input still gives a value from 0 up to
    // 1: -0.25 - (-1) = 0.75.
    EXPECT_FLOAT_EQ(Frac(-0.25f), 0.75f);
    EXPECT_FLOAT_EQ(Frac(2.5f), 0.5f);
    EXPECT_EQ(Frac(3.0f), 0.0f);
    // The borders are ordered differently per axis, y running from 10 down to 0, so each axis has
    // to sort its own pair.
    const glm::vec3 a(0, 10, -5), b(10, 0, 5);
    EXPECT_EQ(Clamp({-1, 11, 2}, a, b), glm::vec3(0, 10, 2));
    EXPECT_EQ(Clamp({-1, 11, 2}, b, a), glm::vec3(0, 10, 2));
}

TEST(FlagExtensions, EveryBitOfTheCheckMustBeSet) {
    EXPECT_TRUE(HasFlag(6, 2));
    // 6 is 110 in binary and 3 is 011; bit 0 is missing, and sharing bit 1 isn't enough.
    EXPECT_FALSE(HasFlag(6, 3));
    // An empty check asks for no bits, so it is met even by 0.
    EXPECT_TRUE(HasFlag(0, 0));
    EXPECT_TRUE(HasFlag(std::uint8_t{0x80}, std::uint8_t{0x80}));
    EXPECT_TRUE(HasFlag(std::int16_t{-1}, std::int16_t{0x7001}));
    EXPECT_FALSE(HasFlag(std::int64_t{1} << 40, (std::int64_t{1} << 40) | 1));
}

TEST(ConvertExtensions, BooleansAndEnumerationNames) {
    EXPECT_EQ(ToInt(true), 1);
    EXPECT_EQ(ToInt(false), 0);
    EXPECT_TRUE(ToBool(-3));
    EXPECT_FALSE(ToBool(0));
    EXPECT_EQ(StringToEnum<TapticType>("Soft"), TapticType::Soft);
    EXPECT_EQ(StringToEnum<PrefsKey>("VillageTutorialComplete"), PrefsKey::VillageTutorialComplete);
    // Names are matched by exact case; an unknown one gives an empty optional rather than an
    // error.
    EXPECT_EQ(StringToEnum<TapticType>("soft"), std::nullopt);
    EXPECT_EQ(GetEnumElementsCount<TapticType>(), 8);
    EXPECT_EQ(GetEnumElementsCount(PrefsKey::Level), 12);
    EXPECT_EQ(EnumToString(TapticType::Selection), "Selection");
}

// ---- Lists ---------------------------------------------------------------------------------

TEST(ListExtensions, PicksAndRemovals) {
    engine::Random::Seed(7);
    std::vector<int> list{1, 2, 3, 4, 5};
    // The list shrinks from both ends and then the middle: {2, 3, 4, 5}, {2, 3, 4}, and index 1 of
    // that is 3.
    EXPECT_EQ(GetFirstAndRemove(list), 1);
    EXPECT_EQ(GetLastAndRemove(list), 5);
    EXPECT_EQ(GetAndRemove(list, 1), 3);
    EXPECT_EQ(list, (std::vector<int>{2, 4}));
    // Index 2 equals the size, one past the end. The list keeps its two elements for the draw that
    // follows.
    EXPECT_THROW(GetAndRemove(list, 2), std::out_of_range);
    const int drawn = GetRandomAndRemove(list);
    EXPECT_TRUE(drawn == 2 || drawn == 4);
    EXPECT_EQ(list.size(), 1u);
    // With one element left, any draw must return it.
    EXPECT_EQ(GetRandom(list), list[0]);

    std::vector<int> empty;
    // The unary plus turns each lambda into a plain function pointer, giving the braced list a
    // single element type to loop over.
    for (auto pick : {+[](std::vector<int>& l) { GetRandom(l); }, +[](std::vector<int>& l) { GetRandomAndRemove(l); },
                      +[](std::vector<int>& l) { GetFirstAndRemove(l); }, +[](std::vector<int>& l) { GetLastAndRemove(l); }}) {
        // Caught by hand because EXPECT_THROW checks the exception's type but not its text.
        try {
            pick(empty);
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "List is empty");
        }
    }
}

TEST(ListExtensions, ShuffleKeepsTheElements) {
    engine::Random::Seed(11);
    std::vector<int> empty;
    Shuffle(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<int> one{42};
    Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{42});

    std::vector<int> many(20);
    for (int i = 0; i < 20; ++i) many[static_cast<std::size_t>(i)] = i;
    const std::vector<int> original = many;
    Shuffle(many);
    // Holds for the fixed seed; a shuffle may in principle return the original order.
    EXPECT_NE(many, original);
    // Sorting brings back the original only if no element was lost or doubled.
    std::sort(many.begin(), many.end());
    EXPECT_EQ(many, original);
}

TEST(RandomList, NeverRepeatsTheRecentPicksButKeepsOneCandidate) {
    engine::Random::Seed(3);
    // Five items less the last three picks leave two candidates for each draw.
    RandomList<int> five({0, 1, 2, 3, 4}, 3);
    std::vector<int> picks;
    for (int i = 0; i < 200; ++i) picks.push_back(five.GetRandomItem());
    // Starts at 3, the first pick that has three before it.
    for (std::size_t i = 3; i < picks.size(); ++i)
        for (std::size_t back = 1; back <= 3; ++back) ASSERT_NE(picks[i], picks[i - back]) << i;
    EXPECT_EQ(std::set<int>(picks.begin(), picks.end()).size(), 5u);

    // Blocking three of two items would leave nothing, so only the last pick is barred and the two
    // items alternate.
    RandomList<char> two({'a', 'b'}, 3);
    char previous = two.GetRandomItem();
    for (int i = 0; i < 20; ++i) {
        const char next = two.GetRandomItem();
        ASSERT_NE(next, previous);
        previous = next;
    }

    // The only item may repeat, as there is no other candidate.
    RandomList<std::string> single({"only"}, 3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(single.GetRandomItem(), "only");
    // A negative count is raised to 0.
    EXPECT_EQ(RandomList<int>({1}, -2).DontRepeatLastItems(), 0);
}

// ---- Transforms ----------------------------------------------------------------------------

struct Tag : engine::Component {
    std::string label;
};

class Transforms : public testsupport::EngineTest {};

TEST_F(Transforms, ComponentsAreListedDepthFirstChildrenBeforeTheirParent) {
    auto make = [](const char* name, engine::GameObject* parent) {
        engine::GameObject* g = engine::GameObject::Create(name, parent);
        g->AddComponent<Tag>()->label = name;
        return g;
    };
    engine::GameObject* root = make("root", nullptr);
    engine::GameObject* a = make("a", root);
    make("a1", a);
    // Inactive, so that the second listing below has something to leave out.
    make("a2", a)->SetActive(false);
    make("b", root);
    std::vector<std::string> labels;
    // The starting object comes first; below it, children precede their parent, so a1 and a2 come
    // before a.
    for (Tag* t : GetComponentsInChildrenRecursively<Tag>(*root, true)) labels.push_back(t->label);
    EXPECT_EQ(labels, (std::vector<std::string>{"root", "a1", "a2", "a", "b"}));
    // Five tags less the inactive a2.
    EXPECT_EQ(GetComponentsInChildrenRecursively<Tag>(*root, false).size(), 4u);

    // Climbs from a1 through a to the object without a parent.
    EXPECT_EQ(&GetRoot(a->Child(0)->transform()), &root->transform());
    std::vector<engine::Transform*> children = GetChildren(root->transform());
    // Direct children only: a1 and a2 aren't counted.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], &a->transform());
}

TEST_F(Transforms, AxisEditsWorkOnWorldPositions) {
    engine::GameObject* parent = engine::GameObject::Create("parent");
    parent->transform().SetPosition({100, 100, 100});
    engine::GameObject* child = engine::GameObject::Create("child", parent);
    engine::Transform& t = child->transform();
    t.SetLocalPosition({1, 2, 3});
    // The child starts at world (101, 102, 103). x becomes 5, y falls by 2 to 100 and z becomes 0.
    SetX(t, 5);
    MoveY(t, -2);
    SetZ(t, 0);
    EXPECT_EQ(t.Position(), glm::vec3(5, 100, 0));
    // From (5, 100, 0): (7, 8, 0), then (8, 9, 0), then x 9, z 4 and y 10.
    SetXY(t, {7, 8});
    MoveXY(t, {1, 1});
    MoveX(t, 1);
    MoveZ(t, 4);
    SetY(t, 10);
    EXPECT_EQ(t.Position(), glm::vec3(9, 10, 4));
    // The world position less the parent's 100 on each axis.
    EXPECT_EQ(t.LocalPosition(), glm::vec3(-91, -90, -96));
}

// ---- Type registry and settings loader -----------------------------------------------------

struct LoaderSettings {
    int count = 3;
    std::string name = "default";
};
// The JSON library finds this by argument-dependent lookup, so it must stay in the namespace of
// LoaderSettings. A missing key keeps the field's current value.
void from_json(const nlohmann::json& j, LoaderSettings& s) {
    s.count = j.value("count", s.count);
    s.name = j.value("name", s.name);
}

TEST(TypeUtility, FindsRegisteredTypesByShortName) {
    TypeUtility::RegisterType<LoaderSettings>();
    // Registered twice on purpose: a repeat must leave the lookup working.
    TypeUtility::RegisterType<TapticButton>();
    TypeUtility::RegisterType<TapticButton>();
    const RegisteredType* found = TypeUtility::GetTypeByName("TapticButton");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type, std::type_index(typeid(TapticButton)));
    EXPECT_EQ(found->fullName, "framework::TapticButton");
    EXPECT_NE(TypeUtility::GetTypeByName("LoaderSettings"), nullptr);
    // Only the short name is a key; the qualified name is stored with the entry but doesn't find
    // it.
    EXPECT_EQ(TypeUtility::GetTypeByName("framework::TapticButton"), nullptr);
    EXPECT_EQ(TypeUtility::GetTypeByName("NoSuchType"), nullptr);
}

// With no asset to load, the caller gets an object holding the field defaults, not null.
TEST(EditorExtensions, AMissingSettingsAssetGivesAFreshDefault) {
    std::unique_ptr<LoaderSettings> s = LoadOrCreateSettingsObject<LoaderSettings>("assets/None.json", "NoSuchSettingsAsset");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, 3);
    EXPECT_EQ(s->name, "default");
}

}  // namespace
