// ClientFeature: parts of the client's behaviour that the game servers switch on or off by name.
#pragma once

#include "Base/Rtl/Types.h"

enum {
    CLIENT_FEATURE_CAMERA_FOLLOWS_PLAYER   = 0,
    CLIENT_FEATURE_GAMEPAD                 = 1,
    CLIENT_FEATURE_GAMEPAD_AUTO_TARGET     = 2,
    CLIENT_FEATURE_MOBILE_HUD              = 3,
    CLIENT_FEATURE_ON_SCREEN_KEYBOARD      = 4,
    CLIENT_FEATURE_LARGEST_FONTS           = 5,
    CLIENT_FEATURE_PLATFORM_NATIVE_LOGIN   = 6,
    CLIENT_FEATURE_HD_UI                   = 7,
    CLIENT_FEATURE_ADVANCED_POST_PROCESS   = 8,
    CLIENT_FEATURES                        = 9,
};

// The server-sent value for the feature's name, or the feature's default
// while the server has sent none. An index of CLIENT_FEATURES or above is
// fatal ("feature < CLIENT_FEATURES").
bool ClientFeatureIsEnabled (unsigned feature);
// The name the server sends for the feature.
const wchar_t * ClientFeatureGetName (unsigned feature);

// The server-sent configuration: true when the named entry's value (or the
// default, when the server sent no such entry) is not 0.
typedef bool (*ClientFeatureConfigProc)(const wchar_t * name, u32 defaultValue);
// Start-up hands over the mission client's reader. Null (the default): every
// feature reads its default.
void ClientFeatureSetConfigReader (ClientFeatureConfigProc proc);
