// CharCliEvent: agent events, values, equipment and status from the server turned into the agent view's calls.
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMorale.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Map.h"
#include "Engine/Model/Model.h"
#include "Engine/Sound/Snd.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Const/ConstEffect.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/ItemCli.h"

#include <math.h>
#include <string.h>

// Broadcasts to the windows.
#define UI_MSG_AGENT_EVENT_48  0x10000025u   // {agent, value}
#define UI_MSG_BUNDLE_HELD     0x10000031u   // {agent, item}
#define UI_MSG_BUNDLE_DROPPED  0x10000032u   // {agent}

// Agent events the agent view knows; higher ones only reach the pools and
// the base objects.
#define CHAR_EVENT_TYPE_MAX 66

// The item kind of a bundle held in the hands.
#define CHAR_ITEM_KIND_BUNDLE 6

// The equipment props whose costume carries an aura.
#define CHAR_PROP_BODY_COSTUME 7
#define CHAR_PROP_HAT_COSTUME  8
#define CHAR_PROPS             9

// The costume tables are searched in the column of the first profession.
#define CHAR_COSTUME_COLUMN 0

// Sounds of message 168 fade out over this long when the game ends.
#define CHAR_POSITIONAL_FADE_MS 500
// The flags message 168's sounds play with.
#define CHAR_POSITIONAL_FLAGS 1

static int PreloadModel (const wchar_t * fileName) {
    return ModelPreload(fileName);
}

static HSound PlaySound3d (const wchar_t * path, u32 flags, const Vec3 & position, float distance) {
    return SndPlay3d(path, flags, position, distance);
}

static bool SoundIsPlaying (HSound sound) {
    return SndIsPlaying(sound);
}

static void StopSound (HSound sound, unsigned fadeMs) {
    SndStop(sound, fadeMs);
}

static CharCliPreloadProc      s_preload = PreloadModel;
static const CharCliSoundProcs kSound    = { PlaySound3d, SoundIsPlaying, StopSound };
static CharCliSoundProcs       s_sound   = kSound;

void CharCliSetPreloadForTest (CharCliPreloadProc proc) {
    s_preload = proc ? proc : PreloadModel;
}

void CharCliSetSoundForTest (const CharCliSoundProcs * procs) {
    s_sound = procs ? *procs : kSound;
}

void CharCliPreloadModelFile (u32 fileId) {
    wchar_t path[3];
    if (MakeArchiveFilePath(fileId, path))
        s_preload(path);
}

//============================================================================
// Helpers
//============================================================================
// The agent's pool set, grown to hold it; null (logged with the operation's
// name) for an id no agent can have.
static_assert(CHAR_POOL_AGENT_LIMIT <= AGENT_ID_LIMIT, "an agent with pools has a per-agent record");
static CharAgentPools * Pools (CharCliContext * context, const char * op, AgentId agent) {
    return CharAgentPoolTableGrow(&context->pools, agent, op);
}

// The archive path of a file id from the server; false (logged) for one no
// archive path can name.
static bool FilePath (const char * op, u32 fileId, wchar_t (&path)[3]) {
    if (fileId && MakeArchiveFilePath(fileId, path))
        return true;
    LogPrint(LOG_ERROR, "%s (file %u): no archive file can have this id", op, fileId);
    return false;
}

static void ClearStaging (CharCliContext * context) {
    memset(context->staging, 0, sizeof(context->staging));
}

// The engine agent definition kind of an agent, 0 when the engine does not know it.
static AgentDefId AgentKind (AgentId agent) {
    AgentDefId def  = 0;
    uintptr_t  user = 0;
    return AgentGetInfo(agent, &def, &user) ? def : 0;
}

//============================================================================
// Agent events
//============================================================================
static void EventToView (CharCliContext * context, u32 type, AgentId agent, AgentId source, u32 value) {
    u32 * staging = context->staging;
    switch (type) {
        case 0:
            CharCliAgentRecordGrow(context, "CharCliOnAgentEvent", agent)->appearanceValue = value;
            AvCharRefreshAppearance(agent, value);
            break;
        case 1: AvCharQueueAction0(agent); break;
        case 2: AvCharQueueAction1(agent); break;
        case 3: AvCharQueueAction2(agent); break;
        case 4: AvCharQueueAction3(agent, source, 0); break;
        case 6: AvCharQueueSideAction0(agent, value, true); break;
        case 7: AvCharQueueSideAction0(agent, value, false); break;
        case 9: AvCharQueueSideAction1(agent); break;
        case 11: AvCharPlayNpcBang(agent, value); break;
        case 12: AvCharStopType3Triggers(agent); break;
        case 13: AvCharQueueAction15(agent); break;
        case 14:
            // The source was checked against the slots before anything changed.
            CharCliAgentRecordGrow(context, "CharCliOnAgentEvent", agent)->equip[source] = value;
            AvCharRefreshAppearance(agent, value);
            break;
        case 15:
            CharCliAgentRecordGrow(context, "CharCliOnAgentEvent", agent)->equipExtra[source] = value;
            AvCharRefreshAppearance(agent, value);
            break;
        case 19: AvCharMarkNextAction3(agent); break;
        case 20: AvCharQueueSideAction9(agent, source, value); break;
        case 21: AvCharQueueSideAction9(agent, agent, value); break;
        case 22:
            // One action of what was staged, in this order of preference.
            if (staging[26 - CHAR_STAGING_FIRST_EVENT])
                AvCharQueueAction7(agent, value, staging[26 - CHAR_STAGING_FIRST_EVENT]);
            else if (staging[27 - CHAR_STAGING_FIRST_EVENT])
                AvCharQueueAction8(agent, value, staging[27 - CHAR_STAGING_FIRST_EVENT]);
            else if (staging[25 - CHAR_STAGING_FIRST_EVENT])
                AvCharQueueAction6(agent, value, staging[25 - CHAR_STAGING_FIRST_EVENT]);
            else
                AvCharQueueAction5(agent, value, staging[24 - CHAR_STAGING_FIRST_EVENT],
                                   staging[23 - CHAR_STAGING_FIRST_EVENT]);
            ClearStaging(context);
            break;
        case 23:
        case 24:
        case 25:
        case 26:
        case 27:
            staging[type - CHAR_STAGING_FIRST_EVENT] = value;
            break;
        case 28:
            AvCharQueueAction5(agent, value, staging[24 - CHAR_STAGING_FIRST_EVENT],
                               staging[23 - CHAR_STAGING_FIRST_EVENT] | 0x10);
            ClearStaging(context);
            break;
        case 29: AvCharSetGlow(agent, value); break;
        case 30: AvCharSetStateWord(agent, value); break;
        case 31: AvCharForceStateWord(agent, value); break;
        case 32:
            AvCharSetStatRate(agent, 1, 0.0f);
            AvCharSetStatFraction(agent, 1, 1.0f);
            break;
        case 35: AvCharQueueSideAction19(agent, 0.4f); break;
        case 36:
            CharCliAgentRecordGrow(context, "CharCliOnAgentEvent", agent)->levelOverride = value;
            AvCharSetLevel(agent, value);
            break;
        case 37:
            CharCliAgentRecordGrow(context, "CharCliOnAgentEvent", agent)->levelOverride = value;
            HeroSetLevel(agent, value);
            AvCharQueueLevelChange(agent, value);
            break;
        case 38: AvCharQueueSideAction7(agent, source, value); break;
        case 39: AvCharQueueAction13(agent, value); break;
        case 41: AvCharQueueSideAction14(agent, 0, value); break;
        case 42: AvCharQueueSideAction14(agent, 1, value); break;
        case 45:
        case 57:
            AvCharGetView(agent);
            break;
        case 46: AvCharQueueAction17(agent); break;
        case 47: AvCharQueueAction18(agent); break;
        case 48: {
            u32 data[2] = { agent, value };
            CharCliBroadcast(UI_MSG_AGENT_EVENT_48, data);
            break;
        }
        case 49: AvCharQueueAction19(agent); break;
        case 50: AvCharQueueAction21(agent, source, value); break;
        case 54: AvCharQueueSideAction13(agent, 0, value); break;
        case 58: AvCharQueueAction22(agent); break;
        case 59: AvCharQueueAction23(agent); break;
        case 60: AvCharQueueAction25(agent, source, value); break;
        case 65: AvCharSetStatusByte5(agent, value); break;
        case 66: AvCharSetStatusByte7(agent, value); break;
    }
}

void CharCliOnAgentEvent (u32 type, AgentId agent, AgentId source, u32 value) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    // Events 14 and 15 name one of the agent's equipment slots by their
    // source: one beyond them has nowhere to go.
    if ((type == 14 || type == 15) && source >= CHAR_AGENT_EQUIP_SLOTS) {
        LogPrint(LOG_ERROR, "CharCliOnAgentEvent (type %u, agent %u, source %u): no equipment slot %u", type, agent,
                 source, source);
        return;
    }
    CharAgentPools * pools = Pools(context, "CharCliOnAgentEvent", agent);
    if (!pools)
        return;
    CharAgentPoolsOnEvent(pools, type, value);

    if (CCharCliBase::TakesAgentEvent(type)) {
        if (CCharCliBase * object = CharCliObjectFind(agent)) {
            object->OnAgentEvent(type, source, value);
            if ((type == 4 || type == 50 || type == 60) && source)
                CharCliAgentFaceAgent(object, source);
        }
    }
    if (type == 10)
        context->pendingSource = value;
    else if (type == 64)
        context->lastEvent64Agent = agent;

    if ((context->clientFlags & CHAR_CLIENT_FLAG_SYNTH) || type > CHAR_EVENT_TYPE_MAX)
        return;
    EventToView(context, type, agent, source, value);
}

//============================================================================
// Agent values
//============================================================================
// The staged source, passed once.
static AgentId TakePending (CharCliContext * context) {
    AgentId pending        = context->pendingSource;
    context->pendingSource = 0;
    return pending;
}

void CharCliOnAgentFloat (u32 channel, AgentId agent, AgentId source, float value) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    CharAgentPools * pools = Pools(context, "CharCliOnAgentFloat", agent);
    if (!pools)
        return;
    CharAgentPoolsOnValue(pools, channel, value);
    if (CCharCliBase * object = CharCliObjectFind(agent))
        object->OnAgentValue(channel, value);
    if (context->clientFlags & CHAR_CLIENT_FLAG_SYNTH)
        return;

    switch (channel) {
        case 16:
        case 17:
        case 18:
            AvCharQueueSideAction2(agent, source, value, TakePending(context), channel - 16);
            break;
        case 33:
        case 34:
            AvCharSetStatFraction(agent, channel - 33, value);
            break;
        case 43:
        case 44:
            AvCharSetStatRate(agent, channel - 43, value);
            break;
        case 52:
        case 53:
            AvCharQueueSideAction11(agent, source, 0, value, 0, channel - 52);
            break;
        case 55:
        case 56:
            AvCharQueueSideAction11(agent, source, 1, value, TakePending(context), channel - 55);
            break;
        case 61: AvCharQueueAction24(agent, value); break;
        case 62: AvCharQueueEnergyChange(agent, 0, value); break;
        case 63: AvCharQueueSideAction19(agent, value); break;
    }
}

//============================================================================
// Equipment
//============================================================================
// The agent view's slot of each prop.
static const u32 kViewSlot[CHAR_PROPS] = { 0, 1, 2, 5, 3, 6, 4, 7, 8 };

// The item's kind; none for no item and for one the item client does not
// know (the item id came from the server).
static u32 ItemKind (u32 item) {
    return ItemCliExists(item) ? ItemCliGetData(item)->type : ITEM_TYPES;
}

// The aura of a costume item on its prop, COSTUME_AURA_NONE for none.
static u32 CostumeAura (unsigned prop, u32 item) {
    if (!ItemCliExists(item))
        return COSTUME_AURA_NONE;
    u32 fileId = ItemCliGetData(item)->fileId;
    if (prop == CHAR_PROP_BODY_COSTUME) {
        unsigned set = ConstCostumeBodyFind(fileId, CHAR_COSTUME_COLUMN);
        return set ? ConstCostumeBodyGetAura(set) : COSTUME_AURA_NONE;
    }
    unsigned set = ConstCostumeGetForProfession(fileId, CHAR_COSTUME_COLUMN);
    return set ? ConstCostumeHatGetAura(set) : COSTUME_AURA_NONE;
}

static void EquipProp (const char * op, CCharCliBase * object, unsigned prop, u32 item) {
    ASSERT(prop < CHAR_PROPS);
    AgentId agent = object->m_agent;
    u32     old   = object->props[prop];
    // The view still shows an item the item client does not know, as
    // nothing in particular.
    if (item && !ItemCliExists(item))
        LogPrint(LOG_ERROR, "%s (agent %u, prop %u, item %u): the item is not known", op, agent, prop, item);
    object->SetEquipProp(prop, item);

    if (prop == 0 && item != old) {
        if (item && ItemKind(item) == CHAR_ITEM_KIND_BUNDLE) {
            u32 data[2] = { agent, item };
            CharCliBroadcast(UI_MSG_BUNDLE_HELD, data);
        }
        else if (old && ItemKind(old) == CHAR_ITEM_KIND_BUNDLE) {
            u32 data[1] = { agent };
            CharCliBroadcast(UI_MSG_BUNDLE_DROPPED, data);
        }
    }

    if (prop == CHAR_PROP_BODY_COSTUME || prop == CHAR_PROP_HAT_COSTUME) {
        // The old costume's aura goes before the new one's comes.
        if (old) {
            u32 aura = CostumeAura(prop, old);
            if (aura != COSTUME_AURA_NONE)
                AvCharQueueSideAction0(agent, aura, false);
        }
        if (item) {
            u32 aura = CostumeAura(prop, item);
            if (aura != COSTUME_AURA_NONE) {
                CharCliPreloadModelFile(ConstAuraGet(aura)->modelFileId);
                AvCharQueueSideAction0(agent, aura, true);
            }
        }
    }

    if (item)
        AvCharSetEquipSlot(agent, kViewSlot[prop], item);
    else
        AvCharClearEquipSlot(agent, kViewSlot[prop]);
}

// The base object of the agent the equipment messages name; null (logged)
// when the engine knows no such character.
static CCharCliBase * EquipObject (const char * op, AgentId agent) {
    CCharCliBase * object = CharCliObjectFind(agent);
    if (!object)
        LogPrint(LOG_ERROR, "%s (agent %u): the agent is no character", op, agent);
    return object;
}

void CharCliOnEquipMain (AgentId agent, const u32 items[2]) {
    ASSERT(items);
    CCharCliBase * object = EquipObject("CharCliOnEquipMain", agent);
    if (!object)
        return;
    for (unsigned prop = 0; prop < 2; ++prop)
        EquipProp("CharCliOnEquipMain", object, prop, items[prop]);
}

void CharCliOnEquipAll (AgentId agent, const u32 items[CHAR_PROPS]) {
    ASSERT(items);
    CCharCliBase * object = EquipObject("CharCliOnEquipAll", agent);
    if (!object)
        return;
    for (unsigned prop = 0; prop < CHAR_PROPS; ++prop)
        EquipProp("CharCliOnEquipAll", object, prop, items[prop]);
}

void CharCliOnEquipProp (AgentId agent, u32 prop, u32 item) {
    if (prop >= CHAR_PROPS) {
        LogPrint(LOG_ERROR, "CharCliOnEquipProp (agent %u, prop %u, item %u): no prop %u", agent, prop, item, prop);
        return;
    }
    CCharCliBase * object = EquipObject("CharCliOnEquipProp", agent);
    if (!object)
        return;
    EquipProp("CharCliOnEquipProp", object, prop, item);
}

//============================================================================
// Status and ceiling
//============================================================================
static void AgentStatus (const char * op, AgentId agent, u32 status, void (*queue)(AgentId, u32)) {
    CharAgentPools * pools = Pools(CharCliGetContext(), op, agent);
    if (!pools)
        return;
    CharAgentPoolsSetFlags(pools, status);
    queue(agent, status);
    if (CCharCliBase * object = CharCliObjectFind(agent))
        object->SetStatus(status);
}

void CharCliOnAgentValueA (AgentId agent, u32 status) {
    AgentStatus("CharCliOnAgentValueA", agent, status, AvCharQueueSideAction17);
}

void CharCliOnAgentValueB (AgentId agent, u32 status) {
    AgentStatus("CharCliOnAgentValueB", agent, status, AvCharQueueSideAction18);
}

void CharCliOnAgentScale (AgentId agent, float a, float b) {
    CharAgentPools * pools = Pools(CharCliGetContext(), "CharCliOnAgentScale", agent);
    if (!pools)
        return;
    CharAgentPoolsSetCeiling(pools, a, b);
    AvCharQueueSideAction12(agent, 0, CharCliFloatSlot(a), CharCliFloatSlot(b));
}

//============================================================================
// Messages passed on to the agent view
//============================================================================
void CharCliOnAttackTiming (AgentId agent, float base, float modifier) {
    AvCharSetAttackTiming(agent, base, modifier);
}

void CharCliOnAgentShown (AgentId agent, bool shown) {
    AvAgentSetShown(agent, shown);
}

void CharCliOnEffectEnd (AgentId agent, AgentId target, u32 value) {
    if (agent && agent == CharCliGetControlledAgentId())
        AvCharEndType3Effect(target, value);
}

void CharCliOnMannequinSet (const u32 * fields, unsigned count) {
    AvMannequinSet(fields, count);
}

void CharCliOnMannequinRemove (u32 index) {
    AvMannequinRemove(index);
}

void CharCliOnMannequinPlace (u32 index, const u32 * record, unsigned words) {
    AvMannequinPlace(index, record, words);
}

void CharCliOnAgentAction (const MapPoint & position, AgentId agent, u32 value, u32 a, u32 b) {
    AvCharQueueSideAction10(position, agent, value, a, b);
}

void CharCliOnAgentProjectile (AgentId agent, const MapPoint & position, float value, u32 a, u32 b) {
    switch (AgentKind(agent)) {
        case VD_AGENTDEF_CHAR:
            AvCharQueueAction11(agent, position, value, a, b);
            break;
        case VD_AGENTDEF_GADGET:
            AvGadgetQueueAction11(agent, position, value, a, b);
            break;
        default:
            LogPrint(LOG_ERROR, "CharCliOnAgentProjectile (agent %u): no character or gadget of that id, the message is dropped",
                     agent);
            break;
    }
}

void CharCliOnAgentStatusBytes (AgentId agent, u32 a, u32 b) {
    AvCharSetStatusBytes(agent, a, b);
}

void CharCliOnAgentAnimation (AgentId agent, u32 a, u32 b) {
    switch (AgentKind(agent)) {
        case VD_AGENTDEF_CHAR:
            AvCharQueueAction12(agent, a, b);
            break;
        case VD_AGENTDEF_GADGET:
            AvGadgetQueueAction12(agent, a, b);
            break;
    }
}

void CharCliOnAgentVoice (AgentId agent, u32 fileId) {
    wchar_t path[3];
    if (!FilePath("CharCliOnAgentVoice", fileId, path))
        return;
    AvCharPlayLipSync(agent, path, 4);
}

void CharCliOnAgentRebuild (AgentId agent) {
    if (!agent)
        return;
    AvCharRebuildModels(agent);
    if (agent == CharCliGetControlledAgentId()) {
        u32 data[1] = { agent };
        CharCliBroadcast(AV_MSG_CHAR_CREATED, data);
    }
}

void CharCliOnObservedSet (AgentId agent, u32 select) {
    ObserverFollowAgent(agent);
    if (select && agent < AGENT_ID_LIMIT)
        AvSelectIsSelectable(agent);
}

// The message's first field is the marker the observer follows from now on.
void CharCliOnObservedClear (u32 markerId) {
    ObserverFollowMarker(markerId);
    AvSelectIsSelectable(0);
}

//============================================================================
// Positional sounds
//============================================================================
// Closes the handles of the sounds that have ended: they hold no place.
static void DropEndedSounds (CharCliContext * context) {
    TArray<HandleRec *> & sounds = context->positionalSounds;
    for (unsigned i = sounds.Count(); i--;) {
        if (!s_sound.isPlaying(sounds[i])) {
            HandleClose(sounds[i]);
            sounds.DeleteOrdered(i);
        }
    }
}

void CharCliOnPositionalSound (const MapPoint & position, u32 fileId) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    if (!isfinite(position.x) || !isfinite(position.y)) {
        LogPrint(LOG_ERROR, "CharCliOnPositionalSound (file %u): the position is no point", fileId);
        return;
    }
    wchar_t path[3];
    if (!FilePath("CharCliOnPositionalSound", fileId, path))
        return;
    DropEndedSounds(context);
    if (context->positionalSounds.Count() >= CHAR_POSITIONAL_SOUNDS_MAX) {
        LogPrint(LOG_ERROR, "CharCliOnPositionalSound (file %u): %u sounds already play", fileId,
                 context->positionalSounds.Count());
        return;
    }
    // Before a map there is no ground to stand the sound on.
    float  altitude = MapIsCreated() ? MapQueryAltitudeOf(position, 0.0f) : 0.0f;
    HSound sound    = s_sound.play3d(path, CHAR_POSITIONAL_FLAGS, Vec3{ position.x, position.y, altitude }, 0.0f);
    if (sound)
        context->positionalSounds.Add(sound);
}

//============================================================================
// Between games
//============================================================================
void CharCliEventReset (CharCliContext * context) {
    ASSERT(context);
    // Staging left from one game must not shape the first action of the next.
    ClearStaging(context);
    context->pendingSource    = 0;
    context->lastEvent64Agent = 0;
    context->clientFlags      = 0;
    for (HandleRec * sound : context->positionalSounds) {
        s_sound.stop(sound, CHAR_POSITIONAL_FADE_MS);
        HandleClose(sound);
    }
    context->positionalSounds.Free();
}

void CharCliEventFree (CharCliContext * context) {
    ASSERT(context);
    for (HandleRec * sound : context->positionalSounds)
        HandleClose(sound);
    context->positionalSounds.Free();
}
