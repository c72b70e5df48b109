// CharCliRecvB: the character client's handlers of the game server's messages 141 to 253 (markers, map drawings, progress, agent actions, pets, professions, notes, objectives, scores, dialogs, skills, stats and titles).
#include "Game/Char/CharCliMsg.h"

#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliList.h"
#include "Game/Char/CharCliMap.h"
#include "Game/Char/CharCliMorale.h"
#include "Game/Char/CharCliQuest.h"
#include "Game/Char/CharCliStat.h"
#include "Game/Char/CharCliText.h"
#include "Game/Char/CharData.h"
#include "Engine/Map/Map.h"
#include "Net/Msg/Msg.h"

#include <stddef.h>

#include <string.h>

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv141[] = { 141, 0x404, 0x12, 0x204, 0x104, 0x404, 0x404, 0x817 };
static const u32 s_recv142[] = { 142, 0x404 };
static const u32 s_recv143[] = { 143, 0x404, 0x104 };
static const u32 s_recv144[] = { 144, 0x404, 0x404 };
static const u32 s_recv145[] = { 145, 0x204, 0x404, 0x102b, 0x6 };
static const u32 s_recv146[] = { 146, 0x404, 0x404 };
static const u32 s_recv147[] = { 147, 0x10, 0x404 };
static const u32 s_recv148[] = { 148, 0x202b, 0x6, 0x202b, 0x6, 0x202b, 0x6, 0x202b, 0x6, 0x202b, 0x6 };
static const u32 s_recv149[] = { 149, 0x204, 0x404 };
static const u32 s_recv150[] = { 150, 0x404, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv151[] = { 151, 0x104, 0x8017 };
static const u32 s_recv152[] = { 152, 0x104, 0x404, 0x404, 0x404 };
static const u32 s_recv153[] = { 153, 0x204, 0x104 };
static const u32 s_recv154[] = { 154, 0x10, 0x404 };
static const u32 s_recv155[] = { 155, 0x10, 0x2017 };
static const u32 s_recv156[] = { 156, 0x10, 0x404 };
static const u32 s_recv157[] = { 157, 0x10, 0x404, 0x404 };
static const u32 s_recv158[] = { 158, 0x10, 0x2017, 0x104, 0x7a17 };
static const u32 s_recv159[] = { 159, 0x404, 0x10, 0x404 };
static const u32 s_recv160[] = { 160, 0x404, 0x10, 0x10, 0x404 };
static const u32 s_recv161[] = { 161, 0x12, 0x204, 0x10, 0x204, 0x104, 0x104 };
static const u32 s_recv162[] = { 162, 0x404, 0x10, 0x404 };
static const u32 s_recv163[] = { 163, 0x404, 0x10, 0x10, 0x404 };
static const u32 s_recv164[] = { 164, 0x10, 0x12, 0x204, 0x404, 0x404, 0x404, 0x104 };
static const u32 s_recv165[] = { 165, 0x10, 0x7a17 };
static const u32 s_recv166[] = { 166, 0x10, 0x104, 0x104 };
static const u32 s_recv167[] = { 167, 0x10, 0x404, 0x404 };
static const u32 s_recv168[] = { 168, 0x12, 0x204, 0x404 };
static const u32 s_recv169[] = { 169, 0x10, 0x404 };
static const u32 s_recv170[] = { 170, 0x10, 0x404, 0x404 };
static const u32 s_recv171[] = { 171 };
static const u32 s_recv172[] = { 172, 0x10, 0x104 };
static const u32 s_recv173[] = { 173, 0x404, 0x104 };
static const u32 s_recv174[] = { 174, 0x10, 0x404 };
static const u32 s_recv175[] = { 175, 0x2017 };
static const u32 s_recv176[] = { 176, 0x204, 0x104 };
static const u32 s_recv177[] = { 177, 0x204, 0x204 };
static const u32 s_recv178[] = { 178, 0x10, 0x10, 0x2017, 0x404, 0x404, 0x404 };
static const u32 s_recv179[] = { 179, 0x10 };
static const u32 s_recv180[] = { 180, 0x10, 0x2017 };
static const u32 s_recv181[] = { 181, 0x1000b, 0x6 };
static const u32 s_recv182[] = { 182, 0x10, 0x404 };
static const u32 s_recv183[] = { 183, 0x10, 0x104, 0x104, 0x104 };
static const u32 s_recv184[] = { 184 };
static const u32 s_recv185[] = { 185, 0x8017, 0x404 };
static const u32 s_recv186[] = { 186 };
static const u32 s_recv187[] = { 187, 0x404, 0x404, 0x8017 };
static const u32 s_recv188[] = { 188, 0x404 };
static const u32 s_recv189[] = { 189, 0x404, 0x8017 };
static const u32 s_recv190[] = { 190, 0x10 };
static const u32 s_recv191[] = { 191, 0x402b, 0x6 };
static const u32 s_recv192[] = { 192, 0x404, 0x404, 0x404, 0x8017, 0x8017 };
static const u32 s_recv193[] = { 193, 0x404, 0x404 };
static const u32 s_recv194[] = { 194, 0x404, 0x404 };
static const u32 s_recv195[] = { 195, 0x104, 0x404 };
static const u32 s_recv196[] = { 196, 0x10 };
static const u32 s_recv197[] = { 197, 0x104, 0x7a17 };
static const u32 s_recv198[] = { 198, 0x104, 0x404 };
static const u32 s_recv199[] = { 199, 0x104, 0x404, 0x102b, 0x6 };
static const u32 s_recv200[] = { 200, 0x104, 0x404, 0x404 };
static const u32 s_recv201[] = { 201, 0x104, 0x104 };
static const u32 s_recv202[] = { 202, 0x104, 0x404 };
static const u32 s_recv203[] = { 203, 0x104 };
static const u32 s_recv204[] = { 204, 0x104 };
static const u32 s_recv205[] = { 205, 0x104, 0x404, 0x104, 0x104 };
static const u32 s_recv206[] = { 206, 0x404, 0x404 };
static const u32 s_recv207[] = { 207, 0x10, 0x404 };
static const u32 s_recv208[] = { 208, 0x10 };
static const u32 s_recv209[] = { 209, 0x10, 0x204, 0x404, 0x404 };
static const u32 s_recv210[] = { 210, 0x10, 0x204, 0x404 };
static const u32 s_recv211[] = { 211, 0x802b, 0x6 };
static const u32 s_recv212[] = { 212 };
static const u32 s_recv213[] = { 213 };
static const u32 s_recv214[] = { 214, 0x204, 0x204, 0x404 };
static const u32 s_recv215[] = { 215, 0x82b, 0x6 };
static const u32 s_recv216[] = { 216, 0x42b, 0x6 };
static const u32 s_recv217[] = { 217, 0x10, 0x104, 0x204, 0x404 };
static const u32 s_recv218[] = { 218, 0x10, 0x82b, 0x6, 0x82b, 0x6, 0x104 };
static const u32 s_recv219[] = { 219, 0x802b, 0x6 };
static const u32 s_recv220[] = { 220, 0x204, 0x404 };
static const u32 s_recv221[] = { 221, 0x204, 0x404 };
static const u32 s_recv222[] = { 222, 0x204 };
static const u32 s_recv223[] = { 223, 0x10, 0x404 };
static const u32 s_recv224[] = { 224, 0x104, 0x102b, 0x6 };
static const u32 s_recv225[] = { 225, 0x104 };
static const u32 s_recv226[] = { 226, 0x10, 0x204, 0x404 };
static const u32 s_recv227[] = { 227, 0x10, 0x204, 0x404 };
static const u32 s_recv228[] = { 228, 0x10, 0x204, 0x404 };
static const u32 s_recv229[] = { 229, 0x10, 0x204, 0x404, 0x404 };
static const u32 s_recv230[] = { 230, 0x10, 0x204, 0x404 };
static const u32 s_recv231[] = { 231, 0x10, 0x204, 0x404 };
static const u32 s_recv232[] = { 232, 0x10, 0x204, 0x404, 0x404, 0x404 };
static const u32 s_recv233[] = {
    233, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404,
};
static const u32 s_recv234[] = { 234, 0x404 };
static const u32 s_recv235[] = { 235, 0x404 };
static const u32 s_recv236[] = { 236, 0x404 };
static const u32 s_recv237[] = { 237, 0x404 };
static const u32 s_recv238[] = { 238, 0x404, 0x404 };
static const u32 s_recv239[] = { 239, 0x404, 0x404 };
static const u32 s_recv240[] = { 240, 0x10, 0x404 };
static const u32 s_recv241[] = { 241, 0x10, 0x404 };
static const u32 s_recv242[] = { 242, 0x404 };
static const u32 s_recv243[] = { 243, 0x404, 0x404, 0x404, 0x817 };
static const u32 s_recv244[] = { 244, 0x204, 0x404 };
static const u32 s_recv245[] = { 245, 0x404, 0x404 };
static const u32 s_recv246[] = {
    246, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x817, 0x817,
};
static const u32 s_recv247[] = { 247, 0x404, 0x404 };
static const u32 s_recv248[] = { 248, 0x10 };
static const u32 s_recv249[] = { 249, 0x102b, 0x6 };
static const u32 s_recv250[] = { 250, 0x202b, 0x6 };
static const u32 s_recv251[] = { 251, 0x204, 0x404, 0x404 };
static const u32 s_recv252[] = { 252, 0x404, 0x404 };
static const u32 s_recv253[] = { 253, 0x2017, 0x104 };

//============================================================================
// Handlers
//
// Each takes the record of its message (CharCliRecvMsg<id>), repacks what
// the operation takes in another form and returns true to keep the
// connection reading. Counts and texts are bounded by the channel's
// definitions before a handler runs; the operations check the values.
//============================================================================
// A received position: the vector's two words and the plane that follows.
static MapPoint MapPointOf (const u32 xy[2], u32 plane) {
    MapPoint point;
    memcpy(&point.x, &xy[0], sizeof(float));
    memcpy(&point.y, &xy[1], sizeof(float));
    point.plane = plane;
    point.hint  = 0;
    return point;
}

static bool Recv141 (const void * record, void *) {
    const CharCliRecvMsg141 * msg = (const CharCliRecvMsg141 *)record;
    CharCliOnMarkerSet(msg->f1, CharCliSlotPoint(msg->f2, msg->f3), msg->f4, msg->f5, msg->f6, msg->f7, arrsize(msg->f7));
    return true;
}
static bool Recv142 (const void * record, void *) {
    CharCliOnMarkerRemove(((const CharCliRecvMsg142 *)record)->f1);
    return true;
}
static bool Recv143 (const void * record, void *) {
    const CharCliRecvMsg143 * msg = (const CharCliRecvMsg143 *)record;
    CharCliOnMarkerValue(msg->f1, msg->f2);
    return true;
}
static bool Recv144 (const void * record, void *) {
    const CharCliRecvMsg144 * msg = (const CharCliRecvMsg144 *)record;
    CharCliOnMarkerValue2(msg->f1, msg->f2);
    return true;
}
static bool Recv145 (const void * record, void *) {
    const CharCliRecvMsg145 * msg = (const CharCliRecvMsg145 *)record;
    // Each knot packs two signed 16-bit coordinates: x low, y high. The
    // operation refuses a count beyond its knots; the copy never passes them.
    i32 knots[CHAR_MINIMAP_KNOTS_MAX * 2];
    static_assert(arrsize(msg->f4) == CHAR_MINIMAP_KNOTS_MAX, "a drawing's knots fit the record");
    for (u32 i = 0; i < msg->f3 && i < CHAR_MINIMAP_KNOTS_MAX; ++i) {
        knots[i * 2]     = (i16)(msg->f4[i] & 0xFFFF);
        knots[i * 2 + 1] = (i16)(msg->f4[i] >> 16);
    }
    CharCliOnMinimapDraw(msg->f1, msg->f2, msg->f3, knots);
    return true;
}
static bool Recv146 (const void * record, void *) {
    const CharCliRecvMsg146 * msg = (const CharCliRecvMsg146 *)record;
    CharCliOnMinimapPoint(msg->f1, msg->f2);
    return true;
}
static bool Recv147 (const void * record, void *) {
    const CharCliRecvMsg147 * msg = (const CharCliRecvMsg147 *)record;
    CharCliOnAgentCounter(msg->f1, msg->f2);
    return true;
}
static bool Recv148 (const void * record, void *) {
    const CharCliRecvMsg148 * msg                       = (const CharCliRecvMsg148 *)record;
    const u32                 counts[CHAR_PROGRESS_SETS] = { msg->f1, msg->f3, msg->f5, msg->f7, msg->f9 };
    const u32 * const         words[CHAR_PROGRESS_SETS]  = { msg->f2, msg->f4, msg->f6, msg->f8, msg->f10 };
    CharCliOnProgressBits(counts, words);
    return true;
}
static bool Recv149 (const void * record, void *) {
    const CharCliRecvMsg149 * msg = (const CharCliRecvMsg149 *)record;
    CharCliOnProgressBit(msg->f1, msg->f2);
    return true;
}
static bool Recv150 (const void * record, void *) {
    const CharCliRecvMsg150 * msg = (const CharCliRecvMsg150 *)record;
    CharCliOnQuestOffer(msg->f1, msg->f2, msg->f3, msg->f4, msg->f5);
    return true;
}
static bool Recv151 (const void * record, void *) {
    const CharCliRecvMsg151 * msg = (const CharCliRecvMsg151 *)record;
    CharCliOnRewardListFlush(msg->f1, msg->f2, arrsize(msg->f2));
    return true;
}
static bool Recv152 (const void * record, void *) {
    const CharCliRecvMsg152 * msg = (const CharCliRecvMsg152 *)record;
    CharCliOnRewardAdd(msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}
static bool Recv153 (const void * record, void *) {
    const CharCliRecvMsg153 * msg = (const CharCliRecvMsg153 *)record;
    CharCliOnUnlockBit(msg->f1, msg->f2);
    return true;
}
static bool Recv154 (const void * record, void *) {
    const CharCliRecvMsg154 * msg = (const CharCliRecvMsg154 *)record;
    CharCliOnAgentWord(msg->f1, msg->f2);
    return true;
}
static bool Recv155 (const void * record, void *) {
    const CharCliRecvMsg155 * msg = (const CharCliRecvMsg155 *)record;
    CharCliOnAgentName(msg->f1, msg->f2, arrsize(msg->f2));
    return true;
}
static bool Recv156 (const void * record, void *) {
    const CharCliRecvMsg156 * msg = (const CharCliRecvMsg156 *)record;
    CharCliOnMorale(msg->f1, (i32)msg->f2);
    return true;
}
static bool Recv157 (const void * record, void *) {
    const CharCliRecvMsg157 * msg = (const CharCliRecvMsg157 *)record;
    CharCliOnAgentScale(msg->f1, CharCliSlotFloat(msg->f2), CharCliSlotFloat(msg->f3));
    return true;
}
static bool Recv158 (const void * record, void *) {
    const CharCliRecvMsg158 * msg = (const CharCliRecvMsg158 *)record;
    CharCliOnAgentEmote(msg->f1, msg->f2, arrsize(msg->f2), msg->f3, msg->f4, arrsize(msg->f4));
    return true;
}
static bool Recv159 (const void * record, void *) {
    const CharCliRecvMsg159 * msg = (const CharCliRecvMsg159 *)record;
    CharCliOnAgentEvent(msg->f1, msg->f2, 0, msg->f3);
    return true;
}
static bool Recv160 (const void * record, void *) {
    const CharCliRecvMsg160 * msg = (const CharCliRecvMsg160 *)record;
    CharCliOnAgentEvent(msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}
static bool Recv161 (const void * record, void *) {
    const CharCliRecvMsg161 * msg = (const CharCliRecvMsg161 *)record;
    CharCliOnAgentAction(MapPointOf(msg->f1, msg->f2), msg->f3, msg->f4, msg->f5, msg->f6);
    return true;
}
static bool Recv162 (const void * record, void *) {
    const CharCliRecvMsg162 * msg = (const CharCliRecvMsg162 *)record;
    CharCliOnAgentFloat(msg->f1, msg->f2, 0, CharCliSlotFloat(msg->f3));
    return true;
}
static bool Recv163 (const void * record, void *) {
    const CharCliRecvMsg163 * msg = (const CharCliRecvMsg163 *)record;
    CharCliOnAgentFloat(msg->f1, msg->f2, msg->f3, CharCliSlotFloat(msg->f4));
    return true;
}
static bool Recv164 (const void * record, void *) {
    const CharCliRecvMsg164 * msg = (const CharCliRecvMsg164 *)record;
    CharCliOnAgentProjectile(msg->f1, MapPointOf(msg->f2, msg->f3), CharCliSlotFloat(msg->f4), msg->f5, msg->f6);
    return true;
}
static bool Recv165 (const void * record, void *) {
    const CharCliRecvMsg165 * msg = (const CharCliRecvMsg165 *)record;
    CharCliOnAgentSpeech(msg->f1, msg->f2, arrsize(msg->f2));
    return true;
}
static bool Recv166 (const void * record, void *) {
    const CharCliRecvMsg166 * msg = (const CharCliRecvMsg166 *)record;
    CharCliOnAgentStatusBytes(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv167 (const void * record, void *) {
    const CharCliRecvMsg167 * msg = (const CharCliRecvMsg167 *)record;
    CharCliOnAgentAnimation(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv168 (const void * record, void *) {
    const CharCliRecvMsg168 * msg = (const CharCliRecvMsg168 *)record;
    CharCliOnPositionalSound(MapPointOf(msg->f1, msg->f2), msg->f3);
    return true;
}
static bool Recv169 (const void * record, void *) {
    const CharCliRecvMsg169 * msg = (const CharCliRecvMsg169 *)record;
    CharCliOnAgentVoice(msg->f1, msg->f2);
    return true;
}
static bool Recv170 (const void * record, void *) {
    const CharCliRecvMsg170 * msg = (const CharCliRecvMsg170 *)record;
    CharCliOnMinionAdd(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv171 (const void *, void *) {
    CharCliOnObjectivesClear();
    return true;
}
static bool Recv172 (const void * record, void *) {
    const CharCliRecvMsg172 * msg = (const CharCliRecvMsg172 *)record;
    CharCliOnObservedSet(msg->f1, msg->f2);
    return true;
}
static bool Recv173 (const void * record, void *) {
    CharCliOnObservedClear(((const CharCliRecvMsg173 *)record)->f1);
    return true;
}
static bool Recv174 (const void * record, void *) {
    const CharCliRecvMsg174 * msg = (const CharCliRecvMsg174 *)record;
    CharCliOnAgentClassOverride(msg->f1, msg->f2);
    return true;
}
static bool Recv175 (const void * record, void *) {
    const CharCliRecvMsg175 * msg = (const CharCliRecvMsg175 *)record;
    CharCliOnControlledName(msg->f1, arrsize(msg->f1));
    return true;
}
static bool Recv176 (const void * record, void *) {
    const CharCliRecvMsg176 * msg = (const CharCliRecvMsg176 *)record;
    CharCliOnPlayerGroupState(msg->f1, msg->f2);
    return true;
}
static bool Recv177 (const void * record, void *) {
    const CharCliRecvMsg177 * msg = (const CharCliRecvMsg177 *)record;
    CharCliOnPlayerLink(msg->f1, msg->f2);
    return true;
}
static bool Recv178 (const void * record, void *) {
    const CharCliRecvMsg178 * msg = (const CharCliRecvMsg178 *)record;
    CharCliOnPetAdd(msg->f1, msg->f2, msg->f3, arrsize(msg->f3), msg->f4, msg->f5, msg->f6);
    return true;
}
static bool Recv179 (const void * record, void *) {
    CharCliOnPetRemove(((const CharCliRecvMsg179 *)record)->f1);
    return true;
}
static bool Recv180 (const void * record, void *) {
    const CharCliRecvMsg180 * msg = (const CharCliRecvMsg180 *)record;
    CharCliOnPetRename(msg->f1, msg->f2, arrsize(msg->f2));
    return true;
}
static bool Recv181 (const void * record, void *) {
    const CharCliRecvMsg181 * msg = (const CharCliRecvMsg181 *)record;
    CharCliOnCharacterPrefs(msg->f1, msg->f2);
    return true;
}
static bool Recv182 (const void * record, void *) {
    const CharCliRecvMsg182 * msg = (const CharCliRecvMsg182 *)record;
    CharCliOnProfessionValue(msg->f1, msg->f2);
    return true;
}
static bool Recv183 (const void * record, void *) {
    const CharCliRecvMsg183 * msg = (const CharCliRecvMsg183 *)record;
    CharCliOnProfessionSet(msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}
static bool Recv184 (const void *, void *) {
    CharCliOnNoteReset();
    return true;
}
static bool Recv185 (const void * record, void *) {
    const CharCliRecvMsg185 * msg = (const CharCliRecvMsg185 *)record;
    CharCliOnNoteAdd(msg->f1, arrsize(msg->f1), msg->f2);
    return true;
}
static bool Recv186 (const void *, void *) {
    CharCliOnNoteClear();
    return true;
}
static bool Recv187 (const void * record, void *) {
    const CharCliRecvMsg187 * msg = (const CharCliRecvMsg187 *)record;
    CharCliOnObjectiveAdd(msg->f1, msg->f2, msg->f3, arrsize(msg->f3));
    return true;
}
static bool Recv188 (const void * record, void *) {
    CharCliOnObjectiveComplete(((const CharCliRecvMsg188 *)record)->f1);
    return true;
}
static bool Recv189 (const void * record, void *) {
    const CharCliRecvMsg189 * msg = (const CharCliRecvMsg189 *)record;
    CharCliOnObjectiveText(msg->f1, msg->f2, arrsize(msg->f2));
    return true;
}
static bool Recv190 (const void * record, void *) {
    CharCliOnAgentRebuild(((const CharCliRecvMsg190 *)record)->f1);
    return true;
}
static bool Recv191 (const void * record, void *) {
    const CharCliRecvMsg191 * msg = (const CharCliRecvMsg191 *)record;
    CharCliOnScoreIntAppend(msg->f1, msg->f2);
    return true;
}
static bool Recv192 (const void * record, void *) {
    const CharCliRecvMsg192 * msg = (const CharCliRecvMsg192 *)record;
    CharCliOnScoreText(msg->f1, msg->f4, arrsize(msg->f4), msg->f2, msg->f5, arrsize(msg->f5), msg->f3);
    return true;
}
static bool Recv193 (const void * record, void *) {
    const CharCliRecvMsg193 * msg = (const CharCliRecvMsg193 *)record;
    CharCliOnScoreHistory(msg->f1, msg->f2);
    return true;
}
static bool Recv194 (const void * record, void *) {
    const CharCliRecvMsg194 * msg = (const CharCliRecvMsg194 *)record;
    CharCliOnScoreSlice(msg->f1, msg->f2);
    return true;
}
static bool Recv195 (const void * record, void *) {
    const CharCliRecvMsg195 * msg = (const CharCliRecvMsg195 *)record;
    CharCliOnDialogValue(msg->f1, msg->f2);
    return true;
}
static bool Recv196 (const void * record, void *) {
    CharCliOnDialogSpeaker(((const CharCliRecvMsg196 *)record)->f1);
    return true;
}
static bool Recv197 (const void * record, void *) {
    const CharCliRecvMsg197 * msg = (const CharCliRecvMsg197 *)record;
    CharCliOnDialogText(msg->f1, msg->f2, arrsize(msg->f2));
    return true;
}
static bool Recv198 (const void * record, void *) {
    const CharCliRecvMsg198 * msg = (const CharCliRecvMsg198 *)record;
    CharCliOnDialogShow(msg->f1, msg->f2);
    return true;
}
static bool Recv199 (const void * record, void *) {
    const CharCliRecvMsg199 * msg = (const CharCliRecvMsg199 *)record;
    // The notice keeps its own copy of the values; the operation refuses a
    // count beyond them, the copy never passes them.
    u32 values[arrsize(msg->f4)];
    if (msg->f3)
        memcpy(values, msg->f4, (msg->f3 < arrsize(values) ? msg->f3 : arrsize(values)) * sizeof(u32));
    CharCliOnDialogItems(msg->f1, msg->f2, msg->f3, values);
    return true;
}
static bool Recv200 (const void * record, void *) {
    const CharCliRecvMsg200 * msg = (const CharCliRecvMsg200 *)record;
    CharCliOnDialogTwoValues(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv201 (const void * record, void *) {
    const CharCliRecvMsg201 * msg = (const CharCliRecvMsg201 *)record;
    CharCliOnDialogByte(msg->f1, msg->f2);
    return true;
}
static bool Recv202 (const void * record, void *) {
    const CharCliRecvMsg202 * msg = (const CharCliRecvMsg202 *)record;
    CharCliOnDialogAmount(msg->f1, CharCliSlotFloat(msg->f2));
    return true;
}
static bool Recv203 (const void * record, void *) {
    CharCliOnDialogPairs(((const CharCliRecvMsg203 *)record)->f1);
    return true;
}
static bool Recv204 (const void * record, void *) {
    CharCliOnDialogClose(((const CharCliRecvMsg204 *)record)->f1);
    return true;
}
static bool Recv205 (const void * record, void *) {
    const CharCliRecvMsg205 * msg = (const CharCliRecvMsg205 *)record;
    CharCliOnDialogKind(msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}
static bool Recv206 (const void * record, void *) {
    const CharCliRecvMsg206 * msg = (const CharCliRecvMsg206 *)record;
    CharCliOnUnlockNotice(msg->f1, msg->f2);
    return true;
}
static bool Recv207 (const void * record, void *) {
    const CharCliRecvMsg207 * msg = (const CharCliRecvMsg207 *)record;
    CharCliOnSkillAdrenalineGain(msg->f1, msg->f2);
    return true;
}
static bool Recv208 (const void * record, void *) {
    CharCliOnSkillAdrenalineClear(((const CharCliRecvMsg208 *)record)->f1);
    return true;
}
static bool Recv209 (const void * record, void *) {
    const CharCliRecvMsg209 * msg = (const CharCliRecvMsg209 *)record;
    CharCliOnSkillAdrenalineSet(msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}
static bool Recv210 (const void * record, void *) {
    const CharCliRecvMsg210 * msg = (const CharCliRecvMsg210 *)record;
    CharCliOnSkillAdrenalineSpent(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv211 (const void * record, void *) {
    const CharCliRecvMsg211 * msg = (const CharCliRecvMsg211 *)record;
    CharCliOnSkillBits2(msg->f1, msg->f2);
    return true;
}
static bool Recv212 (const void *, void *) {
    CharCliOnSkillCaptureList();
    return true;
}
static bool Recv213 (const void *, void *) {
    CharCliOnSkillCaptureClose();
    return true;
}
static bool Recv214 (const void * record, void *) {
    const CharCliRecvMsg214 * msg = (const CharCliRecvMsg214 *)record;
    CharCliOnSkillCopy(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv215 (const void * record, void *) {
    const CharCliRecvMsg215 * msg = (const CharCliRecvMsg215 *)record;
    CharCliOnAccumIntAppend(msg->f1, msg->f2);
    return true;
}
// 216 and 249: the same record but for the list's bound (4 and 16).
static_assert(offsetof(CharCliRecvMsg216, f2) == offsetof(CharCliRecvMsg249, f2), "216 and 249 share a handler");
static bool RecvAccumInt2Append (const void * record, void *) {
    const CharCliRecvMsg249 * msg = (const CharCliRecvMsg249 *)record;
    CharCliOnAccumInt2Append(msg->f1, msg->f2);
    return true;
}
static bool Recv217 (const void * record, void *) {
    const CharCliRecvMsg217 * msg = (const CharCliRecvMsg217 *)record;
    CharCliOnSkillBarSlot(msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}
static bool Recv218 (const void * record, void *) {
    const CharCliRecvMsg218 * msg = (const CharCliRecvMsg218 *)record;
    CharCliOnSkillBarLoad(msg->f1, msg->f2, msg->f3, msg->f4, msg->f5, msg->f6);
    return true;
}
static bool Recv219 (const void * record, void *) {
    const CharCliRecvMsg219 * msg = (const CharCliRecvMsg219 *)record;
    CharCliOnSkillAvailable(msg->f1, msg->f2);
    return true;
}
static bool Recv220 (const void * record, void *) {
    const CharCliRecvMsg220 * msg = (const CharCliRecvMsg220 *)record;
    CharCliOnSkillCopiesAdd(msg->f1, msg->f2);
    return true;
}
static bool Recv221 (const void * record, void *) {
    const CharCliRecvMsg221 * msg = (const CharCliRecvMsg221 *)record;
    CharCliOnSkillCopiesSet(msg->f1, msg->f2);
    return true;
}
static bool Recv222 (const void * record, void *) {
    CharCliOnSkillRemove(((const CharCliRecvMsg222 *)record)->f1);
    return true;
}
static bool Recv223 (const void * record, void *) {
    const CharCliRecvMsg223 * msg = (const CharCliRecvMsg223 *)record;
    CharCliOnSkillPresetPrefs(msg->f1, msg->f2);
    return true;
}
static bool Recv224 (const void * record, void *) {
    const CharCliRecvMsg224 * msg = (const CharCliRecvMsg224 *)record;
    // Only 2 names the second list; every other value the first.
    CharCliOnAccumIntAppendTo(msg->f1 == 2, msg->f2, msg->f3);
    return true;
}
static bool Recv225 (const void * record, void *) {
    CharCliOnSkillListFlush(((const CharCliRecvMsg225 *)record)->f1);
    return true;
}
// 226 and 227: one release of a pending skill, the same record.
static_assert(sizeof(CharCliRecvMsg226) == sizeof(CharCliRecvMsg227), "226 and 227 share a handler");
static bool RecvSkillPendingRelease (const void * record, void *) {
    const CharCliRecvMsg226 * msg = (const CharCliRecvMsg226 *)record;
    CharCliOnSkillPendingRelease(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv228 (const void * record, void *) {
    const CharCliRecvMsg228 * msg = (const CharCliRecvMsg228 *)record;
    // The controlled character's own uses are added when its hot key is used.
    if (msg->f1 != CharCliGetControlledAgentId())
        CharCliOnSkillPendingAdd(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv229 (const void * record, void *) {
    const CharCliRecvMsg229 * msg = (const CharCliRecvMsg229 *)record;
    CharCliOnSkillRechargeStart(msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}
static bool Recv230 (const void * record, void *) {
    const CharCliRecvMsg230 * msg = (const CharCliRecvMsg230 *)record;
    CharCliOnSkillRechargeEnd(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv231 (const void * record, void *) {
    const CharCliRecvMsg231 * msg = (const CharCliRecvMsg231 *)record;
    CharCliOnSkillDisabled(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv232 (const void * record, void *) {
    const CharCliRecvMsg232 * msg = (const CharCliRecvMsg232 *)record;
    CharCliOnSkillRecharge(msg->f1, msg->f2, msg->f3, msg->f4, CharCliSlotFloat(msg->f5));
    return true;
}
static bool Recv233 (const void * record, void *) {
    const CharCliRecvMsg233 * msg = (const CharCliRecvMsg233 *)record;
    const u32 stats[CHAR_STATS] = { msg->f1, msg->f2,  msg->f3,  msg->f4,  msg->f5,  msg->f6,  msg->f7, msg->f8,
                                    msg->f9, msg->f10, msg->f11, msg->f12, msg->f13, msg->f14, msg->f15 };
    CharCliOnStatsAll(stats);
    return true;
}
static bool Recv234 (const void * record, void *) {
    CharCliOnStatMax1(((const CharCliRecvMsg234 *)record)->f1);
    return true;
}
static bool Recv235 (const void * record, void *) {
    CharCliOnStatMax3(((const CharCliRecvMsg235 *)record)->f1);
    return true;
}
static bool Recv236 (const void * record, void *) {
    CharCliOnStatMax11(((const CharCliRecvMsg236 *)record)->f1);
    return true;
}
static bool Recv237 (const void * record, void *) {
    CharCliOnStatMax5(((const CharCliRecvMsg237 *)record)->f1);
    return true;
}
static bool Recv238 (const void * record, void *) {
    const CharCliRecvMsg238 * msg = (const CharCliRecvMsg238 *)record;
    CharCliOnStatDelta(msg->f1, (i32)msg->f2);
    return true;
}
static bool Recv239 (const void * record, void *) {
    const CharCliRecvMsg239 * msg = (const CharCliRecvMsg239 *)record;
    CharCliOnStatVisibility(msg->f1, msg->f2);
    return true;
}
static bool Recv240 (const void * record, void *) {
    const CharCliRecvMsg240 * msg = (const CharCliRecvMsg240 *)record;
    CharCliOnAgentValueA(msg->f1, msg->f2);
    return true;
}
static bool Recv241 (const void * record, void *) {
    const CharCliRecvMsg241 * msg = (const CharCliRecvMsg241 *)record;
    CharCliOnAgentValueB(msg->f1, msg->f2);
    return true;
}
static bool Recv242 (const void * record, void *) {
    CharCliOnOwnTeam(((const CharCliRecvMsg242 *)record)->f1);
    return true;
}
static bool Recv243 (const void * record, void *) {
    const CharCliRecvMsg243 * msg = (const CharCliRecvMsg243 *)record;
    CharCliOnTitleRank(msg->f1, msg->f2, msg->f3, msg->f4, arrsize(msg->f4));
    return true;
}
static bool Recv244 (const void * record, void *) {
    const CharCliRecvMsg244 * msg = (const CharCliRecvMsg244 *)record;
    CharCliOnPlayerTitle(msg->f1, msg->f2);
    return true;
}
static bool Recv245 (const void * record, void *) {
    const CharCliRecvMsg245 * msg = (const CharCliRecvMsg245 *)record;
    CharCliOnTitleValue(msg->f1, msg->f2);
    return true;
}
static bool Recv246 (const void * record, void *) {
    const CharCliRecvMsg246 * msg = (const CharCliRecvMsg246 *)record;
    const u32 words[CHAR_TITLE_TRACK_WORDS] = { msg->f2, msg->f3, msg->f4, msg->f5, msg->f6,
                                                msg->f7, msg->f8, msg->f9, msg->f10 };
    CharCliOnTitleTrack(msg->f1, words, msg->f11, arrsize(msg->f11), msg->f12, arrsize(msg->f12));
    return true;
}
static bool Recv247 (const void * record, void *) {
    const CharCliRecvMsg247 * msg = (const CharCliRecvMsg247 *)record;
    CharCliOnTradeValue(msg->f1, msg->f2);
    return true;
}
static bool Recv248 (const void * record, void *) {
    CharCliOnAgentForget(((const CharCliRecvMsg248 *)record)->f1);
    return true;
}
static bool Recv250 (const void * record, void *) {
    const CharCliRecvMsg250 * msg = (const CharCliRecvMsg250 *)record;
    CharCliOnLocationBits(msg->f1, msg->f2);
    return true;
}
static bool Recv251 (const void * record, void *) {
    const CharCliRecvMsg251 * msg = (const CharCliRecvMsg251 *)record;
    CharCliOnLocationBit(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv252 (const void * record, void *) {
    const CharCliRecvMsg252 * msg = (const CharCliRecvMsg252 *)record;
    CharCliOnStatusCounter(msg->f1, msg->f2);
    return true;
}
static bool Recv253 (const void * record, void *) {
    const CharCliRecvMsg253 * msg = (const CharCliRecvMsg253 *)record;
    CharCliOnNamedNotice(msg->f1, arrsize(msg->f1), msg->f2);
    return true;
}

//============================================================================
// Receive definitions
//============================================================================
static const MsgRecvDef s_recvDefs[] = {
    { s_recv141, arrsize(s_recv141), Recv141 },
    { s_recv142, arrsize(s_recv142), Recv142 },
    { s_recv143, arrsize(s_recv143), Recv143 },
    { s_recv144, arrsize(s_recv144), Recv144 },
    { s_recv145, arrsize(s_recv145), Recv145 },
    { s_recv146, arrsize(s_recv146), Recv146 },
    { s_recv147, arrsize(s_recv147), Recv147 },
    { s_recv148, arrsize(s_recv148), Recv148 },
    { s_recv149, arrsize(s_recv149), Recv149 },
    { s_recv150, arrsize(s_recv150), Recv150 },
    { s_recv151, arrsize(s_recv151), Recv151 },
    { s_recv152, arrsize(s_recv152), Recv152 },
    { s_recv153, arrsize(s_recv153), Recv153 },
    { s_recv154, arrsize(s_recv154), Recv154 },
    { s_recv155, arrsize(s_recv155), Recv155 },
    { s_recv156, arrsize(s_recv156), Recv156 },
    { s_recv157, arrsize(s_recv157), Recv157 },
    { s_recv158, arrsize(s_recv158), Recv158 },
    { s_recv159, arrsize(s_recv159), Recv159 },
    { s_recv160, arrsize(s_recv160), Recv160 },
    { s_recv161, arrsize(s_recv161), Recv161 },
    { s_recv162, arrsize(s_recv162), Recv162 },
    { s_recv163, arrsize(s_recv163), Recv163 },
    { s_recv164, arrsize(s_recv164), Recv164 },
    { s_recv165, arrsize(s_recv165), Recv165 },
    { s_recv166, arrsize(s_recv166), Recv166 },
    { s_recv167, arrsize(s_recv167), Recv167 },
    { s_recv168, arrsize(s_recv168), Recv168 },
    { s_recv169, arrsize(s_recv169), Recv169 },
    { s_recv170, arrsize(s_recv170), Recv170 },
    { s_recv171, arrsize(s_recv171), Recv171 },
    { s_recv172, arrsize(s_recv172), Recv172 },
    { s_recv173, arrsize(s_recv173), Recv173 },
    { s_recv174, arrsize(s_recv174), Recv174 },
    { s_recv175, arrsize(s_recv175), Recv175 },
    { s_recv176, arrsize(s_recv176), Recv176 },
    { s_recv177, arrsize(s_recv177), Recv177 },
    { s_recv178, arrsize(s_recv178), Recv178 },
    { s_recv179, arrsize(s_recv179), Recv179 },
    { s_recv180, arrsize(s_recv180), Recv180 },
    { s_recv181, arrsize(s_recv181), Recv181 },
    { s_recv182, arrsize(s_recv182), Recv182 },
    { s_recv183, arrsize(s_recv183), Recv183 },
    { s_recv184, arrsize(s_recv184), Recv184 },
    { s_recv185, arrsize(s_recv185), Recv185 },
    { s_recv186, arrsize(s_recv186), Recv186 },
    { s_recv187, arrsize(s_recv187), Recv187 },
    { s_recv188, arrsize(s_recv188), Recv188 },
    { s_recv189, arrsize(s_recv189), Recv189 },
    { s_recv190, arrsize(s_recv190), Recv190 },
    { s_recv191, arrsize(s_recv191), Recv191 },
    { s_recv192, arrsize(s_recv192), Recv192 },
    { s_recv193, arrsize(s_recv193), Recv193 },
    { s_recv194, arrsize(s_recv194), Recv194 },
    { s_recv195, arrsize(s_recv195), Recv195 },
    { s_recv196, arrsize(s_recv196), Recv196 },
    { s_recv197, arrsize(s_recv197), Recv197 },
    { s_recv198, arrsize(s_recv198), Recv198 },
    { s_recv199, arrsize(s_recv199), Recv199 },
    { s_recv200, arrsize(s_recv200), Recv200 },
    { s_recv201, arrsize(s_recv201), Recv201 },
    { s_recv202, arrsize(s_recv202), Recv202 },
    { s_recv203, arrsize(s_recv203), Recv203 },
    { s_recv204, arrsize(s_recv204), Recv204 },
    { s_recv205, arrsize(s_recv205), Recv205 },
    { s_recv206, arrsize(s_recv206), Recv206 },
    { s_recv207, arrsize(s_recv207), Recv207 },
    { s_recv208, arrsize(s_recv208), Recv208 },
    { s_recv209, arrsize(s_recv209), Recv209 },
    { s_recv210, arrsize(s_recv210), Recv210 },
    { s_recv211, arrsize(s_recv211), Recv211 },
    { s_recv212, arrsize(s_recv212), Recv212 },
    { s_recv213, arrsize(s_recv213), Recv213 },
    { s_recv214, arrsize(s_recv214), Recv214 },
    { s_recv215, arrsize(s_recv215), Recv215 },
    { s_recv216, arrsize(s_recv216), RecvAccumInt2Append },
    { s_recv217, arrsize(s_recv217), Recv217 },
    { s_recv218, arrsize(s_recv218), Recv218 },
    { s_recv219, arrsize(s_recv219), Recv219 },
    { s_recv220, arrsize(s_recv220), Recv220 },
    { s_recv221, arrsize(s_recv221), Recv221 },
    { s_recv222, arrsize(s_recv222), Recv222 },
    { s_recv223, arrsize(s_recv223), Recv223 },
    { s_recv224, arrsize(s_recv224), Recv224 },
    { s_recv225, arrsize(s_recv225), Recv225 },
    { s_recv226, arrsize(s_recv226), RecvSkillPendingRelease },
    { s_recv227, arrsize(s_recv227), RecvSkillPendingRelease },
    { s_recv228, arrsize(s_recv228), Recv228 },
    { s_recv229, arrsize(s_recv229), Recv229 },
    { s_recv230, arrsize(s_recv230), Recv230 },
    { s_recv231, arrsize(s_recv231), Recv231 },
    { s_recv232, arrsize(s_recv232), Recv232 },
    { s_recv233, arrsize(s_recv233), Recv233 },
    { s_recv234, arrsize(s_recv234), Recv234 },
    { s_recv235, arrsize(s_recv235), Recv235 },
    { s_recv236, arrsize(s_recv236), Recv236 },
    { s_recv237, arrsize(s_recv237), Recv237 },
    { s_recv238, arrsize(s_recv238), Recv238 },
    { s_recv239, arrsize(s_recv239), Recv239 },
    { s_recv240, arrsize(s_recv240), Recv240 },
    { s_recv241, arrsize(s_recv241), Recv241 },
    { s_recv242, arrsize(s_recv242), Recv242 },
    { s_recv243, arrsize(s_recv243), Recv243 },
    { s_recv244, arrsize(s_recv244), Recv244 },
    { s_recv245, arrsize(s_recv245), Recv245 },
    { s_recv246, arrsize(s_recv246), Recv246 },
    { s_recv247, arrsize(s_recv247), Recv247 },
    { s_recv248, arrsize(s_recv248), Recv248 },
    { s_recv249, arrsize(s_recv249), RecvAccumInt2Append },
    { s_recv250, arrsize(s_recv250), Recv250 },
    { s_recv251, arrsize(s_recv251), Recv251 },
    { s_recv252, arrsize(s_recv252), Recv252 },
    { s_recv253, arrsize(s_recv253), Recv253 },
};

//============================================================================
// Registration
//============================================================================
void CharCliRecvBRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, nullptr, 0, s_recvDefs, arrsize(s_recvDefs));
}
