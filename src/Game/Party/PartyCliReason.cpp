// PartyCliReason: the texts that tell the player why a party request was refused.
#include "Game/Party/PartyCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/Const.h"
#include "Game/Mission/MissionCli.h"

// Reason code -> coded text id; TEXTSTRS: the code has no text of its own.
static const u32 s_reasonTexts[PARTY_REASON_CODES] = {
    59896, 63117, TEXTSTRS, 2582,  2583,  2584,  TEXTSTRS, 62668, 55090, 55091,     //  0
    2585,  2587,  2588,  2589,  62670, 2590,  2591,  59836, 59837, 61676,           // 10
    59897, 64065, 64066, 64067, 61677, 59898, 59838, 59899, 61678, 59900,           // 20
    64903, 68607, 80958, 2592,  TEXTSTRS, 2593, 2594, 2595,  2596,  2597,           // 30
    2598,  TEXTSTRS, TEXTSTRS, 2599, 2600, 75274, 77637, 2601, 2602, 2603,          // 40
    2604,  2605,  2606,  2607,  2608,  2609,  2610,  2611,  2612,  2613,            // 50
    2614,  2615,  57807, 57808, 2616,  51802, 2617,  51803, 2618,  57809,           // 60
    2619,  82876, 83575, 83576, 85987, 88098, 88099, 89153, 89154, 89155,           // 70
    89156,                                                                          // 80
};

#define PARTY_REASON_FALLBACK_TEXT 2599
#define PARTY_REASON_NESTED_TEXT   82779

const wchar_t * PartyReasonText (u32 code) {
    if (code >= PARTY_REASON_CODES)
        return nullptr;
    u32 text = s_reasonTexts[code];
    if (text == TEXTSTRS)
        return TextBuild(PARTY_REASON_FALLBACK_TEXT);
    switch (code) {
    case 47:
    case 48:
    case 69: {
        // These name limits of the current map; without a map they show bare.
        u32 mapId = MissionCliGetMapId();
        if (mapId >= MISSIONS)
            return TextBuild(text);
        const ConstMissionClientData * data = ConstMissionGetClientData(mapId);
        if (code == 69)
            return TextBuildParams(text, 1, data->partyRange[0] - data->partyRange[1], 0);
        return TextBuildParams(text, 1, data->partyValues[0], 2, data->partyValues[1], 0);
    }
    case 71:
        return TextBuildParams(text, 10, TextBuild(PARTY_REASON_NESTED_TEXT), 0);
    default:
        return TextBuild(text);
    }
}

// What a broadcast shows for a reason or index that has no text.
static const wchar_t s_noText[] = L"";

void PartyCliReasonTell (u32 msgId, u32 reason) {
    const wchar_t * text = PartyReasonText(reason);
    if (text)
        CommCliPostCodedText(PARTY_CHAT_CHANNEL, text);
    PartyReasonRecord record = { reason, text ? text : s_noText };
    PartyCliBroadcast(msgId, &record);
}

void PartyCliSelectAnswer (u32 reason, u32 subIndex, const wchar_t * text) {
    PartySelectRecord record = { reason, subIndex, text ? text : s_noText };
    PartyCliBroadcast(PARTY_MSG_SELECT_ANSWER, &record);
}
