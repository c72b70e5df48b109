// ClientFeatureTest: the feature switches before the server has configured any.
#include "Net/GameLib/ClientFeature.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>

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
    for (unsigned feature = 0; feature < CLIENT_FEATURES; ++feature) {
        EXPECT_EQ(std::wstring(ClientFeatureGetName(feature)), cases[feature].name) << feature;
        EXPECT_EQ(ClientFeatureIsEnabled(feature), cases[feature].enabled) << feature;
    }
    EXPECT_ASSERTION(ClientFeatureIsEnabled(CLIENT_FEATURES), "feature < CLIENT_FEATURES");
}
