// ClientFeatureTest: the feature switches before the server has configured any, and the reader start-up hands them.
#include "Net/GameLib/ClientFeature.h"
#include "Game/Mission/MissionCli.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(ClientFeatureIsEnabled, DefaultsWithoutServerConfiguration) {
    struct Case {
        const wchar_t * name;
        bool            enabled;
    };
    const Case cases[CLIENT_FEATURES] = {
        { L"CameraFollowsPlayer", false },
        { L"Gamepad", true },
        { L"Gamepad Auto-Target Switching", false },
        { L"MobileHUD", false },
        { L"OnScreenKeyboard", true },
        { L"LargestFonts", true },
        { L"PlatformNativeLogin", true },
        { L"HdUi", true },
        { L"AdvancedPostProcessing", true },
    };
    // Without a reader, and through the mission client's before its configuration arrived.
    for (ClientFeatureConfigProc reader : { (ClientFeatureConfigProc) nullptr, MissionCliConfigGetValue }) {
        ClientFeatureSetConfigReader(reader);
        for (unsigned feature = 0; feature < CLIENT_FEATURES; ++feature) {
            EXPECT_EQ(std::wstring(ClientFeatureGetName(feature)), cases[feature].name) << feature;
            EXPECT_EQ(ClientFeatureIsEnabled(feature), cases[feature].enabled) << feature;
        }
        EXPECT_ASSERTION(ClientFeatureIsEnabled(CLIENT_FEATURES), "feature < CLIENT_FEATURES");
    }
    ClientFeatureSetConfigReader(nullptr);
}

// The reader is asked by the feature's name with its default, and its answer
// stands, either way.
namespace {
std::vector<std::pair<std::wstring, u32>> g_featureAsked;
bool                                      g_featureAnswer;
bool FeatureReader (const wchar_t * name, u32 defaultValue) {
    g_featureAsked.emplace_back(name, defaultValue);
    return g_featureAnswer;
}
} // namespace

TEST(ClientFeatureIsEnabled, TakesTheAnswerOfTheReaderStartUpHandsOver) {
    ClientFeatureSetConfigReader(FeatureReader);
    for (bool answer : { true, false }) {
        g_featureAnswer = answer;
        g_featureAsked.clear();
        EXPECT_EQ(ClientFeatureIsEnabled(CLIENT_FEATURE_CAMERA_FOLLOWS_PLAYER), answer);
        EXPECT_EQ(ClientFeatureIsEnabled(CLIENT_FEATURE_GAMEPAD), answer);
        ASSERT_EQ(g_featureAsked.size(), 2u);
        EXPECT_EQ(g_featureAsked[0], std::make_pair(std::wstring(L"CameraFollowsPlayer"), 0u));
        EXPECT_EQ(g_featureAsked[1], std::make_pair(std::wstring(L"Gamepad"), 1u));
    }
    ClientFeatureSetConfigReader(nullptr);
}
