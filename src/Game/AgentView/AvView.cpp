// AvView: the views per agent: creation and destruction, what the set calls keep, the queries and the view's broadcasts.
// LEAST STAND-IN: each view is a record of what it was told; the agent view's models, animation and effects replace it.
#include "Game/AgentView/AvInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/Map.h"

#include <new>
#include <string.h>

// Indexed by agent id; grown only by a creation, so to an id below AGENT_ID_LIMIT.
static TArray<AvView *> s_views;
static TArray<AvCall>   s_calls;
static bool             s_recording;
static AgentId          s_selected;
static AgentId          s_marked;
static u32              s_musicState;
static bool             s_cinematic;
static AvMarkerReadProc s_markerReader;

//============================================================================
// Helpers
//============================================================================
u32 AvBits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float AvFloat (u32 bits) {
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

void AvNote (const char * name, std::initializer_list<u32> args) {
    if (!s_recording)
        return;
    AvCall call = {};
    call.name   = name;
    for (u32 arg : args) {
        ASSERT(call.argCount < AV_CALL_MAX_ARGS);
        call.args[call.argCount++] = arg;
    }
    s_calls.Add(call);
}

void AvBroadcast (u32 msgId, const u32 * record, unsigned words) {
    if (s_recording) {
        AvCall call = {};
        call.name   = "FrameBroadcast";
        call.args[call.argCount++] = msgId;
        for (unsigned i = 0; i < words; ++i) {
            ASSERT(call.argCount < AV_CALL_MAX_ARGS);
            call.args[call.argCount++] = record[i];
        }
        s_calls.Add(call);
    }
    // Receivers read the record during the call only.
    FrameBroadcast(msgId, (void *)record, nullptr);
}

unsigned AvViewCount () {
    return s_views.Count();
}

AvView * AvViewFind (AgentId agent) {
    return agent < s_views.Count() ? s_views[agent] : nullptr;
}

AvView * AvViewFindKind (AgentId agent, u32 kind) {
    AvView * view = AvViewFind(agent);
    return view && view->kind == kind ? view : nullptr;
}

static void ViewFree (AgentId agent) {
    AvView * view = AvViewFind(agent);
    if (!view)
        return;
    AvQueueDrop(view);
    view->~AvView();
    MemFree(view);
    s_views[agent] = nullptr;
}

// A new view of the kind, replacing any view the agent had; null (logged)
// for an id no agent can have.
static AvView * ViewCreate (const char * op, AgentId agent, u32 kind) {
    if (!agent || agent >= AGENT_ID_LIMIT) {
        LogPrint(LOG_ERROR, "%s (agent %u): no agent can have this id", op, agent);
        return nullptr;
    }
    ViewFree(agent);
    s_views.GrowZeroed(agent + 1);
    AvView * view = new (MEM_ALLOCZ(sizeof(AvView))) AvView;
    view->kind     = kind;
    view->agent    = agent;
    view->shown    = true;
    view->fade     = 1.0f;
    s_views[agent] = view;
    return view;
}

//============================================================================
// Every agent's view
//============================================================================
bool AvAgentIsPresent (AgentId agent) {
    AvNote("AvAgentIsPresent", { agent });
    return AvViewFind(agent) != nullptr;
}

void AvAgentGetPosition (MapPoint * point, AgentId agent) {
    AvNote("AvAgentGetPosition", { agent });
    ASSERT(point);
    *point = MapPoint{};
    AgentDefId def;
    uintptr_t  user;
    if (AvViewFind(agent) && AgentGetInfo(agent, &def, &user))
        AgentGetPosition(point, agent);
}

float AvAgentGetScale (AgentId agent) {
    AvNote("AvAgentGetScale", { agent });
    return 1.0f;
}

void AvAgentSetShown (AgentId agent, bool shown) {
    AvNote("AvAgentSetShown", { agent, shown });
    if (AvView * view = AvViewFind(agent))
        view->shown = shown;
}

//============================================================================
// Character views
//============================================================================
static void CharCreate (const char * op, AgentId agent, u32 classId, u32 playerId) {
    AvView * view = ViewCreate(op, agent, AV_VIEW_CHAR);
    if (!view)
        return;
    view->classId  = classId;
    view->playerId = playerId;
    AvAgentRecord record = { agent };
    AvBroadcast(AV_MSG_CHAR_CREATED, &record.agent, 1);
}

void AvCharCreate (AgentId agent, u32 classId) {
    AvNote("AvCharCreate", { agent, classId });
    CharCreate("AvCharCreate", agent, classId, 0);
}

void AvCharCreateForPlayer (AgentId agent, u32 classId, u32 playerId) {
    AvNote("AvCharCreateForPlayer", { agent, classId, playerId });
    CharCreate("AvCharCreateForPlayer", agent, classId, playerId);
}

void AvCharDestroy (AgentId agent) {
    AvNote("AvCharDestroy", { agent });
    if (AvViewFindKind(agent, AV_VIEW_CHAR))
        ViewFree(agent);
    AvAgentRecord record = { agent };
    AvBroadcast(AV_MSG_CHAR_DESTROYED, &record.agent, 1);
}

const AvCharView * AvCharGetView (AgentId agent) {
    AvNote("AvCharGetView", { agent });
    return (const AvCharView *)AvViewFindKind(agent, AV_VIEW_CHAR);
}

void AvCharAttachLipSyncSound (AgentId agent, HandleRec * sound) {
    AvNote("AvCharAttachLipSyncSound", { agent });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->lipSyncSound = sound;
}

void AvCharStopLipSync (AgentId agent) {
    AvNote("AvCharStopLipSync", { agent });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->lipSyncSound = nullptr;
}

void AvCharPlayLipSync (AgentId agent, const wchar_t * fileName, u32 mode) {
    AvNote("AvCharPlayLipSync", { agent, mode });
}

void AvCharClearEquipSlot (AgentId agent, u32 slot) {
    AvNote("AvCharClearEquipSlot", { agent, slot });
    AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR);
    if (view && slot < AV_EQUIP_SLOTS)
        view->equip[slot] = 0;
}

void AvCharSetEquipSlot (AgentId agent, u32 slot, u32 item) {
    AvNote("AvCharSetEquipSlot", { agent, slot, item });
    AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR);
    if (view && slot < AV_EQUIP_SLOTS)
        view->equip[slot] = item;
}

void AvCharEndType3Effect (AgentId agent, u32 value) {
    AvNote("AvCharEndType3Effect", { agent, value });
}

void AvCharStopType3Triggers (AgentId agent) {
    AvNote("AvCharStopType3Triggers", { agent });
}

void AvCharFadeTo (AgentId agent, float target, u32 durationMs) {
    AvNote("AvCharFadeTo", { agent, AvBits(target), durationMs });
    // Nothing is drawn, so the fade ends at once whatever its duration.
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->fade = target;
}

void AvCharForceStateWord (AgentId agent, u32 word) {
    AvNote("AvCharForceStateWord", { agent, word });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->stateWord = word;
}

void AvCharSetStateWord (AgentId agent, u32 word) {
    AvNote("AvCharSetStateWord", { agent, word });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->stateWord = word;
}

void AvCharMarkNextAction3 (AgentId agent) {
    AvNote("AvCharMarkNextAction3", { agent });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->markNextAction3 = true;
}

void AvCharPlayAnimation (AgentId agent, u32 animation, bool loop, float offset) {
    AvNote("AvCharPlayAnimation", { agent, animation, loop, AvBits(offset) });
}

void AvCharResumeIdle (AgentId agent) {
    AvNote("AvCharResumeIdle", { agent });
}

void AvCharPlaySequence (AgentId agent, u32 sequence, u32 flag) {
    AvNote("AvCharPlaySequence", { agent, sequence, flag });
}

void AvCharStopSequence (AgentId agent, u32 sequence) {
    AvNote("AvCharStopSequence", { agent, sequence });
}

void AvCharSetSequencePhase (AgentId agent, u32 sequence, float phase) {
    AvNote("AvCharSetSequencePhase", { agent, sequence, AvBits(phase) });
}

void AvCharPlayNpcBang (AgentId agent, u32 value) {
    AvNote("AvCharPlayNpcBang", { agent, value });
}

void AvCharRebuildModels (AgentId agent) {
    AvNote("AvCharRebuildModels", { agent });
}

void AvCharRecreateComposite (AgentId agent) {
    AvNote("AvCharRecreateComposite", { agent });
}

void AvCharRefreshAppearance (AgentId agent, u32 value) {
    AvNote("AvCharRefreshAppearance", { agent, value });
}

void AvCharResetPending (AgentId agent) {
    AvNote("AvCharResetPending", { agent });
}

void AvCharSetAttackTiming (AgentId agent, float base, float modifier) {
    AvNote("AvCharSetAttackTiming", { agent, AvBits(base), AvBits(modifier) });
}

void AvCharSetGlow (AgentId agent, u32 glow) {
    AvNote("AvCharSetGlow", { agent, glow });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->glow = glow;
}

void AvCharSetLevel (AgentId agent, u32 level) {
    AvNote("AvCharSetLevel", { agent, level });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->level = level;
}

void AvCharSetScale (AgentId agent, u32 classId) {
    AvNote("AvCharSetScale", { agent, classId });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->scaleClass = classId;
}

void AvCharSetStatFraction (AgentId agent, u32 stat, float fraction) {
    AvNote("AvCharSetStatFraction", { agent, stat, AvBits(fraction) });
    AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR);
    if (view && stat < 2)
        view->statFraction[stat] = fraction;
}

void AvCharSetStatRate (AgentId agent, u32 stat, float rate) {
    AvNote("AvCharSetStatRate", { agent, stat, AvBits(rate) });
    AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR);
    if (view && stat < 2)
        view->statRate[stat] = rate;
}

void AvCharSetStatusByte5 (AgentId agent, u32 value) {
    AvNote("AvCharSetStatusByte5", { agent, value });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->statusByte5 = value;
}

void AvCharSetStatusByte7 (AgentId agent, u32 value) {
    AvNote("AvCharSetStatusByte7", { agent, value });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->statusByte7 = value;
}

void AvCharSetStatusBytes (AgentId agent, u32 a, u32 b) {
    AvNote("AvCharSetStatusBytes", { agent, a, b });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR)) {
        view->statusA = a;
        view->statusB = b;
    }
}

void AvCharSetWeaponsHidden (AgentId agent, bool hidden) {
    AvNote("AvCharSetWeaponsHidden", { agent, hidden });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR))
        view->weaponsHidden = hidden;
}

void AvCharUpdatePartyState (AgentId agent) {
    AvNote("AvCharUpdatePartyState", { agent });
}

void AvCharUpdateAllPartyStates () {
    AvNote("AvCharUpdateAllPartyStates", {});
}

//============================================================================
// Gadget and item views
//============================================================================
void AvGadgetCreate (AgentId agent, u32 gadgetIndex) {
    AvNote("AvGadgetCreate", { agent, gadgetIndex });
    if (AvView * view = ViewCreate("AvGadgetCreate", agent, AV_VIEW_GADGET))
        view->gadgetIndex = gadgetIndex;
}

void AvGadgetDestroy (AgentId agent) {
    AvNote("AvGadgetDestroy", { agent });
    if (AvViewFindKind(agent, AV_VIEW_GADGET))
        ViewFree(agent);
}

void AvGadgetLaunch (AgentId agent) {
    AvNote("AvGadgetLaunch", { agent });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_GADGET))
        view->launched = true;
}

void AvGadgetApplyTeamColor (AgentId agent, u32 colour) {
    AvNote("AvGadgetApplyTeamColor", { agent, colour });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_GADGET))
        view->teamColour = colour;
}

void AvGadgetApplyPartyTabard (AgentId agent, u32 teamToken) {
    AvNote("AvGadgetApplyPartyTabard", { agent, teamToken });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_GADGET))
        view->tabardToken = teamToken;
}

void AvGadgetPlayStateAnim (AgentId agent, u32 state) {
    AvNote("AvGadgetPlayStateAnim", { agent, state });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_GADGET))
        view->stateAnim = state;
}

void AvGadgetPlayActiveAnim (AgentId agent, u32 state) {
    AvNote("AvGadgetPlayActiveAnim", { agent, state });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_GADGET))
        view->activeAnim = state;
}

void AvGadgetSetFlag20000 (AgentId agent, bool on) {
    AvNote("AvGadgetSetFlag20000", { agent, on });
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_GADGET))
        view->flag20000 = on;
}

void AvItemCreate (AgentId agent, u32 itemId) {
    AvNote("AvItemCreate", { agent, itemId });
    if (AvView * view = ViewCreate("AvItemCreate", agent, AV_VIEW_ITEM))
        view->itemId = itemId;
}

void AvItemDestroy (AgentId agent) {
    AvNote("AvItemDestroy", { agent });
    if (AvViewFindKind(agent, AV_VIEW_ITEM))
        ViewFree(agent);
}

void AvItemRefresh (AgentId agent) {
    AvNote("AvItemRefresh", { agent });
}

bool AvItemSetAssigned (AgentId agent, u32 playerId) {
    AvNote("AvItemSetAssigned", { agent, playerId });
    AvView * view = AvViewFindKind(agent, AV_VIEW_ITEM);
    if (!view)
        return false;
    view->assignedPlayer = playerId;
    return true;
}

//============================================================================
// The view as a whole
//============================================================================
bool AvManagerIsOptionBit1 () {
    AvNote("AvManagerIsOptionBit1", {});
    // No option of the view is set yet: facing updates run.
    return false;
}

void AvMannequinPlace (u32 index, const u32 * record, unsigned words) {
    AvNote("AvMannequinPlace", { index, words });
}

void AvMannequinRemove (u32 index) {
    AvNote("AvMannequinRemove", { index });
}

void AvMannequinSet (const u32 * fields, unsigned count) {
    AvNote("AvMannequinSet", { count, count && fields ? fields[0] : 0 });
}

void AvMusicSetState (u32 state) {
    AvNote("AvMusicSetState", { state });
    if (state <= AV_MUSIC_STATE_MAX)
        s_musicState = state;
}

void AvCinematicBegin () {
    AvNote("AvCinematicBegin", {});
    s_cinematic = true;
}

void AvCinematicEnd () {
    AvNote("AvCinematicEnd", {});
    s_cinematic = false;
}

AgentId AvSelectGetSelectedAgent () {
    AvNote("AvSelectGetSelectedAgent", {});
    return s_selected;
}

void AvSelectIsSelectable (AgentId agent) {
    AvNote("AvSelectIsSelectable", { agent });
    s_selected = agent;
}

void AvSetMarkerReader (AvMarkerReadProc proc) {
    s_markerReader = proc;
}

void AvSetActiveMarker (u32 markerId) {
    AvNote("AvSetActiveMarker", { markerId });
    // The observer follows the marker the server names (message 173), which
    // the game model may never have been told of. Marker 0 is none: the
    // observer lets its marker go, and the windows hear that no marker is
    // active.
    AvMarkerPlace place = {};
    if (markerId && (!s_markerReader || !s_markerReader(markerId, &place))) {
        LogPrint(LOG_ERROR, "AvSetActiveMarker (marker %u): no such marker, nothing is shown", markerId);
        return;
    }
    AvActiveMarkerRecord record = {};
    record.markerId             = markerId;
    record.x                    = place.x;
    record.y                    = place.y;
    record.plane                = place.plane;
    record.hint                 = place.word;
    u32 words[7];
    static_assert(sizeof(record) == sizeof(words));
    memcpy(words, &record, sizeof(words));
    AvBroadcast(AV_MSG_ACTIVE_MARKER, words, arrsize(words));
}

void AvSetMarkedAgent (AgentId agent) {
    AvNote("AvSetMarkedAgent", { agent });
    s_marked             = agent;
    AvAgentRecord record = { agent };
    AvBroadcast(AV_MSG_MARKED_AGENT, &record.agent, 1);
}

//============================================================================
// Test seams
//============================================================================
void AvRecordCallsForTest (bool on) {
    s_recording = on;
    if (!on)
        s_calls.Free();
}

const AvCall * AvGetCallsForTest (unsigned * count) {
    *count = s_calls.Count();
    return s_calls.Data();
}

void AvClearCallsForTest () {
    s_calls.Clear();
}

void AvResetForTest () {
    for (unsigned agent = 0; agent < s_views.Count(); ++agent)
        ViewFree(agent);
    s_views.Free();
    AvQueueResetForTest();
    s_calls.Clear();
    s_selected   = 0;
    s_marked     = 0;
    s_musicState = 0;
    s_cinematic  = false;
}

bool AvGetCharViewForTest (AgentId agent, AvCharViewState * state) {
    const AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR);
    if (!view)
        return false;
    state->classId       = view->classId;
    state->playerId      = view->playerId;
    state->shown         = view->shown;
    state->level         = view->level;
    state->scaleClass    = view->scaleClass;
    state->stateWord     = view->stateWord;
    state->glow          = view->glow;
    state->statusA       = view->statusA;
    state->statusB       = view->statusB;
    state->statusByte5   = view->statusByte5;
    state->statusByte7   = view->statusByte7;
    memcpy(state->equip, view->equip, sizeof(state->equip));
    state->fade            = view->fade;
    state->statFraction[0] = view->statFraction[0];
    state->statFraction[1] = view->statFraction[1];
    state->statRate[0]     = view->statRate[0];
    state->statRate[1]     = view->statRate[1];
    state->weaponsHidden   = view->weaponsHidden;
    return true;
}
