// CharCliTextTest: the account name record, the coded texts assembled from fragments and delivered as lines, and the notices, run in turns of the main event context.
#include "Engine/Event/EventTestDrive.h"
#include "TestUtil.h"
#include "CharDriveTest.h"

#include "Base/Rtl/Log.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Event/Event.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliText.h"
#include "Game/Char/CharData.h"
#include "Game/Comm/CommCli.h"
#include "Game/Friend/FriendForTest.h"
#include "Game/Mission/MissionCli.h"
#include "Game/Net/Cli/GcAuthTrans.h"

#include <string.h>
#include <wchar.h>
#include <string>
#include <vector>

namespace chartext {

//============================================================================
// Coded texts written out word by word
//============================================================================
const wchar_t kRef       = 0x100;   // a value word: 0x100 + the string id
const wchar_t kParamStr1 = 0x107;   // the first literal parameter
const wchar_t kEndParam  = 1;       // ends a literal parameter
const wchar_t kConcat    = 2;       // before each reference after the first

// Text 5 with the literal "abcd" as its parameter, cut after "ab": the two
// fragments are no valid text alone.
const std::wstring kFirstHalf  = std::wstring{ (wchar_t)(kRef + 5), kParamStr1 } + L"ab";
const std::wstring kSecondHalf = std::wstring(L"cd") + kEndParam;
const std::wstring kJoined     = kFirstHalf + kSecondHalf;

// A whole text of its own: text 6 with the literal parameter.
std::wstring Whole (const wchar_t * literal) {
    return std::wstring{ (wchar_t)(kRef + 6), kParamStr1 } + literal + kEndParam;
}

//============================================================================
// What the windows were told
//============================================================================
struct Told {
    u32              msgId;
    std::vector<u32> words;     // the record's numbers
    std::wstring     text;      // the line or text it carries ("(null)" for none)
    std::wstring     text2;
};
std::vector<Told> g_told;

std::wstring Str (const wchar_t * text) {
    return text ? std::wstring(text) : std::wstring(L"(null)");
}

u32 FloatWord (float value) {
    u32 word;
    memcpy(&word, &value, sizeof(word));
    return word;
}

void Hear (u32 msgId, const void * data) {
    Told told = { msgId, {}, L"", L"" };
    switch (msgId) {
        case COMM_CLI_MSG_TEXT: {
            const CommCliTextMsg * msg = (const CommCliTextMsg *)data;
            told.words                 = { msg->channel };
            told.text                  = Str(msg->text);
            break;
        }
        case CHAR_MSG_AGENT_LINE: {
            const CharCliMsgAgentLine * msg = (const CharCliMsgAgentLine *)data;
            told.words                      = { msg->value, msg->agent, msg->zero };
            told.text                       = Str(msg->line);
            told.text2                      = Str(msg->name);
            break;
        }
        case CHAR_MSG_NAMED_LINE: {
            const CharCliMsgNamedLine * msg = (const CharCliMsgNamedLine *)data;
            told.words                      = { msg->value };
            told.text                       = Str(msg->line);
            told.text2                      = Str(msg->senderName) + L"|" + Str(msg->tag);
            break;
        }
        case CHAR_MSG_PLAYER_LINE: {
            const CharCliMsgPlayerLine * msg = (const CharCliMsgPlayerLine *)data;
            told.words                       = { msg->value, msg->player };
            told.text                        = Str(msg->line);
            break;
        }
        case CHAR_MSG_INTERACT: {
            const CharCliMsgInteract * msg = (const CharCliMsgInteract *)data;
            told.words                     = { msg->one, msg->agent };
            told.text                      = Str(msg->text);
            break;
        }
        case CHAR_MSG_ACCOUNT_NAME_DATA:
        case CHAR_MSG_ACCOUNT_NAME:
        case CHAR_MSG_ACCOUNT_NAME_VALUES: {
            const CharCliAcctNameData * msg = (const CharCliAcctNameData *)data;
            told.words.assign(msg->value, msg->value + CHAR_ACCOUNT_NAME_VALUES);
            told.words.push_back(msg->word);
            told.text = Str(msg->name);
            break;
        }
        case CHAR_MSG_PROGRESS_VALUE: {
            const CharCliMsgProgress * msg = (const CharCliMsgProgress *)data;
            told.words                     = { msg->value2, FloatWord(msg->value) };
            break;
        }
        case CHAR_MSG_PROMPT: {
            const CharCliMsgPrompt * msg = (const CharCliMsgPrompt *)data;
            told.words                   = { msg->value1, FloatWord(msg->value), msg->value2 };
            told.text                    = Str(msg->title);
            told.text2                   = Str(msg->text);
            break;
        }
        case CHAR_MSG_HINT: {
            const UiMsgHint * msg = (const UiMsgHint *)data;
            told.words = { msg->hintId, msg->value6, msg->value7, msg->value8, msg->durationMs, msg->value9 };
            told.text  = Str(msg->text1) + L"|" + Str(msg->text2) + L"|" + Str(msg->text3);
            break;
        }
        case CHAR_MSG_SKILL_UNLOCK_QUERY:
        case CHAR_MSG_PARTY_SIZE:
            told.words.assign((const u32 *)data, (const u32 *)data + (msgId == CHAR_MSG_PARTY_SIZE ? 1 : 3));
            break;
        case CHAR_MSG_GAME_EVENT_0:
        case CHAR_MSG_GAME_EVENT_2:
            told.words.assign((const u32 *)data, (const u32 *)data + 3);
            break;
        case CHAR_MSG_GAME_EVENT_0 + 1:
            told.words.assign((const u32 *)data, (const u32 *)data + 1);
            break;
        default:
            told.words = { data ? 1u : 0u };
            break;
    }
    g_told.push_back(told);
}

const FriendServiceProcs kNoService = {
    [](const wchar_t *, const wchar_t *, u32) {},
    [](const u8 *, const wchar_t *, u32) {},
    [](const u8 *, const wchar_t *) {},
    [](u32) {},
};

// The appearance word of a player whose sex slot is set, or clear.
u32 Appearance (u32 sex) {
    return CharDataAppearanceMake(CHAR_APPEARANCE_SEX, sex);
}

//============================================================================
// The fixture: the main event context with the character client; the
// friend list takes the service's notifications
//============================================================================
class CharCliTextTest : public CharDriveTest {
protected:
    void SetUp () override {
        static bool s_registered = [] {
            AgentRegister();
            MissionCliRegister();
            CharCliRegister();
            return true;
        }();
        (void)s_registered;
        g_told.clear();
        FriendSetServiceForTest(&kNoService);
        drive.Start();
        Turn([] { FriendInitialize(); });
        CharCliSetBroadcastForTest(Hear);
    }

    void TearDown () override {
        CharCliSetBroadcastForTest(nullptr);
        if (drive.Alive())
            Turn([] { FriendShutdown(); });
        EventDriveTest::TearDown();
        FriendSetServiceForTest(nullptr);
    }

    static std::vector<Told> Heard () {
        std::vector<Told> heard = std::move(g_told);
        g_told.clear();
        return heard;
    }

    static void Fragment (const std::wstring & text) {
        CharCliOnCodedTextFragment(text.c_str(), (unsigned)text.size() + 1);
    }

    static void Fragment2 (const std::wstring & text) {
        CharCliOnCodedText2Fragment(text.c_str(), (unsigned)text.size() + 1);
    }

    // A player of the table with the appearance's class word.
    static void Player (PlayerId playerId, const wchar_t * name, u32 appearance) {
        u32 words[CHAR_CLASS_WORDS]          = {};
        words[CHAR_CLASS_WORD_PACKED]        = appearance;
        CharCliOnPlayerData(playerId, 0, words, name, (unsigned)wcslen(name) + 1);
    }

    // The service files the character name as an ignored player's.
    void Ignore (const wchar_t * characterName) {
        GcFriendResult msg = {};
        msg.listKind       = FRIEND_CATEGORY_IGNORED;
        wcsncpy(msg.charName, characterName, FRIEND_NAME_CHARS - 1);
        wcsncpy(msg.friendName, L"Account", FRIEND_NAME_CHARS - 1);
        ASSERT_TRUE(EventPost(drive.context, 0, GC_KIND_FRIEND, &msg, sizeof(msg)));
        drive.Turn();
        ASSERT_TRUE(FriendIsIgnored(characterName));
    }
};

} // namespace chartext

using namespace chartext;

//============================================================================
// Lines from fragments
//============================================================================
TEST_F(CharCliTextTest, TwoFragmentsMakeOneLine) {
    Turn([] {
        Fragment(kFirstHalf);
        Fragment(kSecondHalf);
        CharCliOnChatMessage(0, 4);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].msgId, (u32)COMM_CLI_MSG_TEXT);
        EXPECT_EQ(heard[0].words, std::vector<u32>{ 4 });
        EXPECT_EQ(heard[0].text, kJoined);
        // Delivered texts are gone: the next line has nothing pending.
        CharCliOnPlayerMessage(0, 1);
        EXPECT_EQ(Heard()[0].text, L"");
    });
}

TEST_F(CharCliTextTest, PlayerReferencesInTheTextBecomeTheirNames) {
    Turn([] {
        Player(3, L"Ann", 0);
        // Text 5 whose first parameter (kind 13) names player 3; a literal
        // character of a parameter word's value beside it changes nothing.
        const std::wstring text = { (wchar_t)(kRef + 5), (wchar_t)(kRef + 13), (wchar_t)(kRef + 3), kParamStr1,
                                    (wchar_t)(kRef + 14), kEndParam };
        Fragment(text);
        CharCliOnAgentMessage(9, L"", 8, 0);
        // The reference becomes a nested text (kind 10): the player's display
        // name, text 2729 with the name as its literal, ended as a segment.
        const std::wstring expected = std::wstring{ (wchar_t)(kRef + 5), (wchar_t)(kRef + 10), (wchar_t)(kRef + 2729),
                                                    kParamStr1 } +
                                      L"Ann" + std::wstring{ kEndParam, kEndParam, kParamStr1, (wchar_t)(kRef + 14),
                                                             kEndParam };
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].text, expected);
    });
}

TEST_F(CharCliTextTest, AChatLineOfAPlayerEndsWithTheTextOfItsSex) {
    Turn([] {
        Player(3, L"Ann", Appearance(1));
        Player(4, L"Bob", Appearance(0));
        struct Case {
            u32     sender;
            u32     controlled;
            wchar_t ending;     // the text id appended; 0 for none
        };
        const Case cases[] = {
            { 3, 0, 10 },
            { 4, 0, 11 },
            { 0, 3, 10 },       // sender 0: the controlled player
            { 0, 0, 0 },        // and without one, no ending
            { 9, 0, 0 },        // a player beyond the table
        };
        for (const Case & c : cases) {
            CharCliGetContext()->controlledPlayerId = c.controlled;
            Fragment(Whole(L"hi"));
            CharCliOnChatMessage(c.sender, 1);
            std::wstring expected = Whole(L"hi");
            if (c.ending)
                expected += std::wstring{ kConcat, (wchar_t)(kRef + c.ending) };
            std::vector<Told> heard = Heard();
            ASSERT_EQ(heard.size(), 1u) << c.sender;
            EXPECT_EQ(heard[0].text, expected) << c.sender << " " << c.controlled;
        }
    });
}

TEST_F(CharCliTextTest, WithoutAFragmentEachDeliveryBroadcastsAnEmptyLine) {
    Turn([] {
        CharCliOnChatMessage(0, 2);
        CharCliOnAgentMessage(40, L"Guard", 8, 3);
        CharCliOnNamedMessage(5, L"Herald", 32, L"TAG", 6);
        CharCliOnPlayerMessage(7, 6);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 4u);
        EXPECT_EQ(heard[0].msgId, (u32)COMM_CLI_MSG_TEXT);
        EXPECT_EQ(heard[1].msgId, CHAR_MSG_AGENT_LINE);
        EXPECT_EQ(heard[1].words, (std::vector<u32>{ 3, 40, 0 }));
        EXPECT_EQ(heard[1].text2, L"Guard");
        EXPECT_EQ(heard[2].msgId, CHAR_MSG_NAMED_LINE);
        EXPECT_EQ(heard[2].words, std::vector<u32>{ 5 });
        EXPECT_EQ(heard[2].text2, L"Herald|TAG");
        EXPECT_EQ(heard[3].msgId, CHAR_MSG_PLAYER_LINE);
        EXPECT_EQ(heard[3].words, (std::vector<u32>{ 6, 7 }));
        for (const Told & told : heard)
            EXPECT_EQ(told.text, L"") << told.msgId;
    });
}

TEST_F(CharCliTextTest, AnIgnoredPlayersLineIsDroppedAndTheNextStartsEmpty) {
    Ignore(L"Grim");
    Turn([] {
        Player(4, L"Grim", 0);
        Player(5, L"Kind", 0);
        // Valid texts: only the filter drops them.
        Fragment(Whole(L"drop"));
        CharCliOnChatMessage(4, 1);
        Fragment(Whole(L"drop"));
        CharCliOnPlayerMessage(4, 1);
        Fragment(Whole(L"drop"));
        CharCliOnNamedMessage(0, L"Grim", 32, L"", 6);
        EXPECT_TRUE(Heard().empty());
        // Nothing of the dropped texts is left before the next.
        Fragment(Whole(L"next"));
        CharCliOnPlayerMessage(5, 2);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].text, Whole(L"next"));
    });
}

TEST_F(CharCliTextTest, AnInvalidTextIsDroppedWithAnError) {
    CTestLogCapture log;
    Turn([] {
        Fragment(L"ab");
        CharCliOnChatMessage(0, 1);
        Fragment(kFirstHalf);
        CharCliOnAgentMessage(1, L"", 8, 0);
        EXPECT_TRUE(Heard().empty());
        Fragment(Whole(L"ok"));
        CharCliOnChatMessage(0, 1);
        EXPECT_EQ(Heard()[0].text, Whole(L"ok"));
    });
    EXPECT_EQ(log.Count(L"Invalid coded string received from server"), 2);
}

TEST_F(CharCliTextTest, BadFieldsOfALineDropItAndItsText) {
    CTestLogCapture log;
    Turn([] {
        wchar_t unterminated[8];
        for (wchar_t & unit : unterminated)
            unit = L'x';
        Fragment(Whole(L"a"));
        CharCliOnAgentMessage(1, unterminated, 8, 0);
        Fragment(Whole(L"b"));
        CharCliOnChatMessage(0x30000001, 1);
        Fragment(Whole(L"c"));
        CharCliOnPlayerMessage(0x10000000, 1);
        EXPECT_TRUE(Heard().empty());
        CharCliOnChatMessage(0, 1);
        EXPECT_EQ(Heard()[0].text, L"");
    });
    EXPECT_EQ(log.Count(L"a text without its end"), 1);
    EXPECT_EQ(log.Count(L"not a player id"), 2);
}

TEST_F(CharCliTextTest, AFragmentPastTheCapDropsTheTextAndTheNextStartsAnew) {
    CTestLogCapture log;
    Turn([] {
        // 121 characters a fragment, as the server sends them at most.
        const std::wstring filler(121, L'x');
        const unsigned     fits = (CHAR_TEXT_PENDING_MAX_BYTES / sizeof(wchar_t) - 1 - kFirstHalf.size()) / 121;
        Fragment(kFirstHalf);
        for (unsigned i = 0; i < fits; ++i)
            Fragment(filler);
        Fragment(filler);
        Fragment(kFirstHalf);
        Fragment(kSecondHalf);
        CharCliOnChatMessage(0, 1);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].text, kJoined);
    });
    EXPECT_EQ(log.Count(L"grows past"), 1);
}

TEST_F(CharCliTextTest, TheSecondPendingTextGoesOnlyWithAnInteraction) {
    CTestLogCapture log;
    Turn([] {
        Fragment2(kFirstHalf);
        Fragment2(kSecondHalf);
        // A line leaves the second text alone.
        Fragment(Whole(L"line"));
        CharCliOnChatMessage(0, 1);
        Heard();
        CharCliOnInteract(50);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].msgId, CHAR_MSG_INTERACT);
        EXPECT_EQ(heard[0].words, (std::vector<u32>{ 1, 50 }));
        EXPECT_EQ(heard[0].text, kJoined);
        // Emptied by the interaction, also when nothing was pending.
        CharCliOnInteract(51);
        CharCliOnInteract(52);
        heard = Heard();
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].text, L"(null)");
        EXPECT_EQ(heard[1].text, L"(null)");
        // One that is no coded text goes as none.
        Fragment2(L"ab");
        CharCliOnInteract(53);
        EXPECT_EQ(Heard()[0].text, L"(null)");
    });
    EXPECT_EQ(log.Count(L"no valid coded text"), 1);
}

//============================================================================
// The account name record
//============================================================================
TEST_F(CharCliTextTest, TheAccountNameRecordComesOnceAndChangesOnlyAfterwards) {
    CTestLogCapture log;
    Turn([] {
        const u32 values[CHAR_ACCOUNT_NAME_VALUES]  = { 1, 2, 3, 4, 5, 6 };
        const u32 values2[CHAR_ACCOUNT_NAME_VALUES] = { 7, 8, 9, 10, 11, 12 };
        CharCliOnAccountName(L"Early", 32);
        CharCliOnAccountNameValues(values);
        EXPECT_TRUE(Heard().empty());

        CharCliOnAccountNameData(L"Acct", 32, values);
        CharCliOnAccountNameData(L"Again", 32, values2);
        CharCliOnAccountName(L"Renamed", 32);
        CharCliOnAccountNameValues(values2);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 3u);
        EXPECT_EQ(heard[0].msgId, CHAR_MSG_ACCOUNT_NAME_DATA);
        EXPECT_EQ(heard[0].text, L"Acct");
        EXPECT_EQ(heard[0].words, (std::vector<u32>{ 1, 2, 3, 4, 5, 6, 0 }));
        EXPECT_EQ(heard[1].msgId, CHAR_MSG_ACCOUNT_NAME);
        EXPECT_EQ(heard[1].text, L"Renamed");
        EXPECT_EQ(heard[1].words, (std::vector<u32>{ 1, 2, 3, 4, 5, 6, 0 }));
        EXPECT_EQ(heard[2].msgId, CHAR_MSG_ACCOUNT_NAME_VALUES);
        EXPECT_EQ(heard[2].text, L"Renamed");
        EXPECT_EQ(heard[2].words, (std::vector<u32>{ 7, 8, 9, 10, 11, 12, 0 }));

        // A reset forgets it: 49 is refused again and 48 is taken.
        CharCliContextReset();
        CharCliOnAccountName(L"Late", 32);
        CharCliOnAccountNameData(L"Next", 32, values);
        heard = Heard();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].text, L"Next");
    });
    EXPECT_EQ(log.Count(L"no account name record yet"), 3);
    EXPECT_EQ(log.Count(L"exists already"), 1);
}

//============================================================================
// Words and notices
//============================================================================
TEST_F(CharCliTextTest, TheWordsKeptAboutTheControlledCharacter) {
    Turn([] {
        CharCliOnPartySize(6);
        CharCliOnControlledAux2(0x1234);
        CharCliOnControlledAux3(0x5678);
        CharCliOnClientFlags(CHAR_CLIENT_FLAG_SYNTH);
        EXPECT_EQ(CharCliGetControlledAux(), 6u);
        EXPECT_EQ(CharCliGetControlledAux2(), 0x1234u);
        EXPECT_EQ(CharCliGetContext()->clientFlags, CHAR_CLIENT_FLAG_SYNTH);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].msgId, CHAR_MSG_PARTY_SIZE);
        EXPECT_EQ(heard[0].words, std::vector<u32>{ 6 });
    });
}

TEST_F(CharCliTextTest, ProgressValueIsAFifthOfTheFirstField) {
    Turn([] {
        CharCliOnProgressValue(7, 99);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].words, (std::vector<u32>{ 99, FloatWord(1.4f) }));
    });
}

TEST_F(CharCliTextTest, APromptHasNoneForEmptyTextsAndMinusOne) {
    Turn([] {
        CharCliOnPrompt(L"", 8, L"Body", 128, 3, 4);
        CharCliOnPrompt(L"Title", 8, L"", 128, 5, 6);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].words, (std::vector<u32>{ 3, FloatWord(-1.0f), 4 }));
        EXPECT_EQ(heard[0].text, L"(null)");
        EXPECT_EQ(heard[0].text2, L"Body");
        EXPECT_EQ(heard[1].text, L"Title");
        EXPECT_EQ(heard[1].text2, L"(null)");
    });
}

TEST_F(CharCliTextTest, AHintLastsItsSecondsAndHalfASecondAndTheClientsBitIsRefused) {
    CTestLogCapture log;
    Turn([] {
        CharCliOnHint(77, L"t1", 8, L"t2", 8, L"", 8, 3, 6, 7, 8, 9);
        CharCliOnHint(78, L"", 8, L"", 8, L"", 8, 0xFFFFFFFF, 0, 0, 0, 0);
        CharCliOnHint(0x10000001, L"", 8, L"", 8, L"", 8, 1, 0, 0, 0, 0);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].words, (std::vector<u32>{ 77, 6, 7, 8, 3500, 9 }));
        EXPECT_EQ(heard[0].text, L"t1|t2|");
        EXPECT_EQ(heard[1].words[4], 0xFFFFFFFFu);
    });
    EXPECT_EQ(log.Count(L"the client's own bit"), 1);
}

TEST_F(CharCliTextTest, TheSkillUnlockQueryReadsTheBitsOfMessage211) {
    Turn([] {
        const u32 bits2[2]    = { 0, 1u << 5 };     // skill 37
        const u32 available[] = { 1u << 9 };        // skill 9
        CharCliOnSkillBits2(2, bits2);
        CharCliOnSkillAvailable(1, available);
        Heard();
        CharCliOnSkillUnlockQuery(60, 37);
        CharCliOnSkillUnlockQuery(60, 9);
        CharCliOnSkillUnlockQuery(60, 0xFFFF);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 3u);
        EXPECT_EQ(heard[0].words, (std::vector<u32>{ 60, 37, 1 }));
        EXPECT_EQ(heard[1].words, (std::vector<u32>{ 60, 9, 0 }));
        EXPECT_EQ(heard[2].words, (std::vector<u32>{ 60, 0xFFFF, 0 }));
    });
}

TEST_F(CharCliTextTest, GameEventsByKind) {
    Turn([] {
        for (u32 kind = 0; kind < 8; ++kind)
            CharCliOnGameEvent(30, kind, 3);
        std::vector<Told> heard = Heard();
        ASSERT_EQ(heard.size(), 6u);
        EXPECT_EQ(heard[0].msgId, CHAR_MSG_GAME_EVENT_0);
        EXPECT_EQ(heard[0].words, (std::vector<u32>{ 30, 1, 2 }));
        EXPECT_EQ(heard[1].words, std::vector<u32>{ 30 });
        EXPECT_EQ(heard[2].words, (std::vector<u32>{ 30, 3, 0 }));
        for (u32 kind = 3; kind < 6; ++kind) {
            EXPECT_EQ(heard[kind].msgId, CHAR_MSG_GAME_EVENT_0 + kind);
            EXPECT_EQ(heard[kind].words, std::vector<u32>{ 0 }) << "no record for kind " << kind;
        }
    });
}

TEST_F(CharCliTextTest, NoticesWithATextWithoutItsEndAreDropped) {
    CTestLogCapture log;
    Turn([] {
        wchar_t full[8];
        for (wchar_t & unit : full)
            unit = L'z';
        CharCliOnHint(1, L"", 8, full, 8, L"", 8, 1, 0, 0, 0, 0);
        CharCliOnAgentSpeech(1, full, 8);
        CharCliOnAgentEmote(1, L"n", 32, 0, full, 8);
        CharCliOnNamedNotice(full, 8, 1);
        CharCliOnNpcDialogData(1, full, 8, 0, 0);
        CharCliOnAccountText(full, 8);
        CharCliOnPrompt(full, 8, L"", 128, 0, 0);
        EXPECT_TRUE(Heard().empty());
        CharCliOnHeroUnlock(0, CHAR_HERO_UNLOCK_MAX + 1, full);
        EXPECT_TRUE(Heard().empty());
        CharCliOnHeroUnlock(2, 0, nullptr);
        EXPECT_EQ(Heard().size(), 1u);
    });
    EXPECT_EQ(log.Count(L"a text without its end"), 7);
    EXPECT_EQ(log.Count(L"heroes, at most"), 1);
}
