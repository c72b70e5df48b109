// MainLogin: fills the log-in parameter block and wipes its password.
#include "Game/Main/MainLogin.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"

// Key codes of OsInputIsModifierDownAsync.
enum {
    MODIFIER_ALT     = 0,
    MODIFIER_CONTROL = 1,
    MODIFIER_SHIFT   = 2,
};

// An option given as an empty text does not count: the stored preference
// is used then.
static const wchar_t * OptionOrPref (ParamId option, PrefString pref) {
    const wchar_t * text = ParamGetString(option);
    if (text && *text)
        return text;
    return PrefGetString(pref);
}

void MainCliBuildLoginParams (LoginParams * params) {
    ASSERT(params);

    params->flags = 0;

    const wchar_t * email = OptionOrPref(PARAM_EMAIL, PREF_STRING_EMAIL);
    ASSERT(email);
    StrCopy(params->email, email, arrsize(params->email));

    // Only ever from the command line: a password is never kept in the
    // preferences.
    const wchar_t * password = ParamGetString(PARAM_PASSWORD);
    StrCopy(params->password, password ? password : L"", arrsize(params->password));

    const wchar_t * securityCharacterName = OptionOrPref(PARAM_CHARACTER, PREF_STRING_SECURITY_CHARACTER_NAME);
    ASSERT(securityCharacterName);
    StrCopy(params->characterName, securityCharacterName, arrsize(params->characterName));

    params->soundEax            = PrefGetFlag(PREF_FLAG_SOUND_EAX);
    params->soundOptimizeStereo = PrefGetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO);
    params->startChord          = (OsInputIsModifierDownAsync(MODIFIER_ALT)
                                   && OsInputIsModifierDownAsync(MODIFIER_CONTROL)
                                   && OsInputIsModifierDownAsync(MODIFIER_SHIFT)) ? 1 : 0;
    params->postProcess         = PrefGetFlag(PREF_FLAG_POST_PROCESS);
    params->soundGlobalFocus    = PrefGetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS);
    params->soundHardware3d     = PrefGetFlag(PREF_FLAG_SOUND_HARDWARE_3D);
    params->soundSoftware3d     = (PrefGetFlag(PREF_FLAG_SOUND_SOFTWARE_3D) && !ParamGetFlag(PARAM_FMOD)) ? 1 : 0;
    params->reflections         = PrefGetEnum(PREF_ENUM_REFLECTIONS);
    params->shadowQuality       = PrefGetEnum(PREF_ENUM_SHADOW_QUALITY);
    params->terrainQuality      = PrefGetEnum(PREF_ENUM_TERRAIN_QUALITY);
    params->textureLod          = PrefGetValue(PREF_VALUE_TEXTURE_LOD);
    params->noLod               = PrefGetFlag(PREF_FLAG_NO_LOD);
    params->volMaster           = PrefGetValue(PREF_VALUE_VOL_MASTER);
    params->volMusic            = PrefGetValue(PREF_VALUE_VOL_MUSIC);
    params->volBackground       = PrefGetValue(PREF_VALUE_VOL_BACKGROUND);
    params->volDialog           = PrefGetValue(PREF_VALUE_VOL_DIALOG);
    params->volEffect           = PrefGetValue(PREF_VALUE_VOL_EFFECT);
    params->volUi               = PrefGetValue(PREF_VALUE_VOL_UI);
    params->soundQuality        = PrefGetValue(PREF_VALUE_SOUND_QUALITY);
}

void MainCliWipeLoginParams (LoginParams * params) {
    ASSERT(params);
    MemZeroSecure(params->password, sizeof(params->password));
}
