// ClientFeature: parts of the client's behaviour that the game servers switch on or off by name.
#include "Net/GameLib/ClientFeature.h"
#include "Base/Rtl/Assert.h"

namespace {

struct ClientFeatureRec {
    const wchar_t * name;         // as the server sends it
    const wchar_t * description;  // none yet: kept for the options screens
    u32             defaultValue;
};

const ClientFeatureRec s_features[CLIENT_FEATURES] = {
    { L"CameraFollowsPlayer", L"", 0 },
    { L"Gamepad", L"", 1 },
    { L"Gamepad Auto-Target Switching", L"", 0 },
    { L"MobileHUD", L"", 0 },
    { L"OnScreenKeyboard", L"", 1 },
    { L"LargestFonts", L"", 1 },
    { L"PlatformNativeLogin", L"", 1 },
    { L"HdUi", L"", 1 },
    { L"AdvancedPostProcessing", L"", 1 },
};

ClientFeatureConfigProc s_configReader;

} // namespace

void ClientFeatureSetConfigReader (ClientFeatureConfigProc proc) {
    s_configReader = proc;
}

bool ClientFeatureIsEnabled (unsigned feature) {
    ASSERT(feature < CLIENT_FEATURES);
    const ClientFeatureRec & rec = s_features[feature];
    return s_configReader ? s_configReader(rec.name, rec.defaultValue) : rec.defaultValue != 0;
}

const wchar_t * ClientFeatureGetName (unsigned feature) {
    ASSERT(feature < CLIENT_FEATURES);
    return s_features[feature].name;
}
