// MainRegister: the ordered table of the registrations that run before main.
#include "Game/Main/Main.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Agent/AgentMsg.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EvtGr.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Game/Account/AccountCli.h"
#include "Game/Account/AccountCliMsg.h"
#include "Game/Char/CharCli.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Char/CharCliQuest.h"
#include "Game/Chat/Chat.h"
#include "Game/Cinematic/CineCli.h"
#include "Game/Cinematic/CineCliMsg.h"
#include "Game/Comm/CommCli.h"
#include "Game/Comm/CommMsg.h"
#include "Game/Const/Const.h"
#include "Game/Download/DnBloat.h"
#include "Game/Gadget/GadgetCli.h"
#include "Game/Gadget/GadgetCliMsg.h"
#include "Game/Guild/GuildCli.h"
#include "Game/Guild/GuildCliMsg.h"
#include "Game/Item/ItemCli.h"
#include "Game/Item/ItemCliMsg.h"
#include "Game/Lang/Lang.h"
#include "Game/Mission/MissionCli.h"
#include "Game/Mission/MissionCliMsg.h"
#include "Game/Party/PartyCli.h"
#include "Game/Party/PartyCliMsg.h"
#include "Game/Pref/Pref.h"
#include "Game/Trade/TradeCli.h"
#include "Game/Trade/TradeCliMsg.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcApi.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Net/FileCli/FileCli.h"
#include "Net/GameLib/ClientFeature.h"
#include "Net/GameLib/GcGameMsg.h"

//============================================================================
// What the network libraries are handed from above
//
// The file client and the client feature switches sit below the event engine
// and the game: they are given what they use of them.
//============================================================================
static void * MainFcGetActive () {
    return EventContextGetActive();
}

static FcDrainProc s_fcDrain;

static void MainFcOnQuitEvent (const EventInfo *, const void *) {
    s_fcDrain();
}

static void MainFcOnQuit (FcDrainProc drain) {
    s_fcDrain = drain;
    EventSetHandler(EVENT_QUIT, MainFcOnQuitEvent, 0);
}

static void MainFcSetBit (void * context, unsigned sequence) {
    EventContextSetBit((EventContext *)context, sequence);
}

static void MainFileCliRegister () {
    static const FcContextHooks s_hooks = { MainFcGetActive, MainFcOnQuit, MainFcSetBit };
    FcSetContextHooks(&s_hooks);
}

static void MainClientFeatureRegister () {
    ClientFeatureSetConfigReader(MissionCliConfigGetValue);
}

// The character client's commands send on the game connection of the
// network client, which sits above the game model.
static void MainCharCliRegister () {
    CharCliSetGameConnProc(GcGetGameConn);
    // The party client and the preferences use the character client, which
    // tells them of party values, minions and the server's preferences.
    static const CharCliHooks s_hooks = {
        PartyCliSetMemberValue, PartyCliAddMinion, PartyCliRemoveMinion, PrefSetValue, PrefSetFlag,
        PrefSetServerData,
        // LEAST STAND-IN: the composite module keeps no controlled player's composite yet, so a mercenary's look is 0.
        nullptr,
    };
    CharCliSetHooks(&s_hooks);
    // The agent view, below the character client, reads its markers.
    CharCliQuestRegister();
}

// So do the mission client's, which also reads the account the network
// client logged in and the party client's state (the party client reads its
// tournaments); the network client's flush interval is the mission client's
// configuration.
static void MainMissionCliRegister () {
    static const MissionCliHooks s_hooks = {
        GcGetGameConn, NetGameClientGetAccessMask, NetGameClientGetRightsMask, NetGameClientGetRegion,
        NetGameClientGetHomeRegion, PartyCliGetOwnPartyId, PartyCliIsLeader, PartyCliHasPartyState,
        PartyCliCheckStateWord,
    };
    MissionCliSetHooks(&s_hooks);
    GcSetConfigReader(MissionCliConfigGetInt);
}

// The chat window's lines name players through the character client, which
// itself posts lines through the communication client.
static void MainCommCliRegister () {
    CommCliSetPlayerNameProc(CharCliPlayerGetName);
}

// The chat log hides channels, filters whispers and lets them through by the
// preferences, which themselves use the chat module.
static void MainChatRegister () {
    static const ChatHooks s_hooks = { PrefGetFlag, PrefGetRegionMode };
    ChatSetHooks(&s_hooks);
}

//============================================================================
// The start-up table
//
// Components are static libraries, so a registration that sat in a static
// object of its own module would be dropped whenever nothing else of that
// object file is linked; one table that names every procedure keeps them all
// and fixes their order. Each component's property slot comes before its
// message tables, and a table's entry before any table filled from it.
// Registration validates every definition: a broken one ends the process
// here, before any window opens.
//============================================================================
typedef void (*MainRegisterProc)();

// The graphics core knows its back-ends only by what is handed to it here,
// and reports device resets to whoever installed its hook: the event engine.
static void MainRegisterGraphics () {
    GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry);
    GrDdiRegisterBackend(GR_INTERFACE_GLES, GlDdiEntry);
    EventGrInstallResetHook();
}

static const MainRegisterProc s_startupTable[] = {
    MainRegisterGraphics,       // before any device
    AgentRegister,              // slot 2
    AgentMsgRegister,           // the game channel's first registration
    TradeCliRegister,           // slot 22
    TradeCliMsgRegister,
    GcGameMsgRegister,          // the hand-over's two requests beside the run-time hand-over tables
    CharCliRegister,            // slot 11
    CharCliMsgRegister,
    MainCharCliRegister,        // its game connection
    CineCliRegister,            // slot 12
    CineStatementTableInit,
    CineCliMsgRegister,
    CommMsgRegister,
    MainCommCliRegister,        // its players' names
    MainChatRegister,           // the chat log's preferences
    ItemCliRegister,            // slot 16
    ItemTypeTableInitDefaults,
    ItemCliMsgRegister,
    MissionCliRegister,         // slot 17
    MissionCliMsgRegister,
    MainMissionCliRegister,     // its game connection, the account and the flush interval
    PartyCliRegister,           // slot 19
    PartyCliMsgRegister,
    GuildCliRegister,           // slot 15
    GuildCliMsgRegister,
    AccountCliRegister,         // slot 10
    AccountCliMsgRegister,
    GadgetCliRegister,          // slot 14
    GadgetCliMsgRegister,
    ItemTypeTableInitValues,    // over the defaults set above
    ConstStartupInit,           // the tables derived from the constant tables
    LangStartupInit,            // the options list's order of the languages
    DnBloatRegister,            // the file client's expander
    MainFileCliRegister,        // its event contexts
    MainClientFeatureRegister,  // the mission client's configuration behind the feature switches
};

static bool s_registered;

namespace {
struct MainRegisterRun {
    MainRegisterRun () {
        for (MainRegisterProc proc : s_startupTable)
            proc();
        s_registered = true;
    }
};
}
static MainRegisterRun s_registerRun;

bool MainRegisterHasRun () {
    return s_registered;
}
