// ChCliPetTest: the pets of the current game kept by the character client of a driven game context: their records, behaviour and what the server may get wrong.
#include "../CharAreaTest.h"

#include <string.h>
#include <functional>

namespace {

class ChCliPetTest : public CharAreaTest {
protected:
    // Message 178 with its name field filled as the server sends it.
    static void AddPet (AgentId agent, AgentId owner, const wchar_t * name, u32 aiMode) {
        wchar_t field[CHAR_PET_NAME_CHARS] = {};
        wcsncpy(field, name, CHAR_PET_NAME_CHARS - 1);
        CharCliOnPetAdd(agent, owner, field, CHAR_PET_NAME_CHARS, 0x11, 0x22, aiMode);
    }

    static std::vector<AgentId> Pets () {
        std::vector<AgentId> pets;
        u32                  cursor = 0;
        while (AgentId agent = CharCliPetEnum(&cursor))
            pets.push_back(agent);
        EXPECT_EQ(cursor, (u32)pets.size());
        return pets;
    }

    static std::wstring NameOf (AgentId agent) {
        CharCliPet pet;
        return CharCliPetGet(agent, &pet) && pet.name ? pet.name : L"(none)";
    }
};

} // namespace

TEST_F(ChCliPetTest, APetAddedTwiceKeepsTheFirstRecordAndLogs) {
    Turn([] {
        AddPet(10, 3, L"Rex", 4);
        CTestLogCapture log;
        AddPet(10, 5, L"Max", 7);
        EXPECT_EQ(Errors(log, L"PetAdd (agent 10, aiMode 7): Pet already added"), 1);
        CharCliPet pet;
        ASSERT_TRUE(CharCliPetGet(10, &pet));
        EXPECT_EQ(pet.agent, 10u);
        EXPECT_EQ(pet.owner, 3u);
        EXPECT_EQ(std::wstring(pet.name), L"Rex");
        EXPECT_EQ(pet.value1, 0x11u);
        EXPECT_EQ(pet.value2, 0x22u);
        EXPECT_EQ(pet.aiMode, 4u);
        EXPECT_EQ(pet.target, 0u);
        const std::vector<CharAreaHeard> expected = { { UI_MSG_CHAR_PET_ADDED, { 10, 4 } } };
        EXPECT_EQ(Heard(), expected);
    });
}

// The pets enumerate by agent, whatever order they came in; a removal and
// the agent's forgetting take the pet out of the order.
TEST_F(ChCliPetTest, PetsEnumerateInAgentOrderAndLeaveIt) {
    Turn([] {
        AddPet(30, 1, L"C", 0);
        AddPet(10, 1, L"A", 0);
        AddPet(20, 1, L"B", 0);
        AddPet(25, 1, L"D", 0);
        EXPECT_EQ(Pets(), (std::vector<AgentId>{ 10, 20, 25, 30 }));
        EXPECT_EQ(NameOf(25), L"D");
        Heard();

        CharCliOnPetRemove(20);
        CTestLogCapture log;
        CharCliOnAgentForget(30);
        CharCliOnAgentForget(31);       // no pet: nothing, silently
        EXPECT_EQ(Errors(log, L"Pet"), 0);
        EXPECT_EQ(Pets(), (std::vector<AgentId>{ 10, 25 }));
        CharCliPet pet;
        memset(&pet, 0xCC, sizeof(pet));
        EXPECT_FALSE(CharCliPetGet(20, &pet));
        EXPECT_EQ(pet.agent, 0u);
        EXPECT_EQ(pet.name, nullptr);
        const std::vector<CharAreaHeard> expected = {
            { UI_MSG_CHAR_PET_REMOVED, { 20 } },
            { UI_MSG_CHAR_PET_REMOVED, { 30 } },
        };
        EXPECT_EQ(Heard(), expected);
    });
}

TEST_F(ChCliPetTest, ARenameReplacesTheName) {
    Turn([] {
        AddPet(10, 3, L"Rex", 4);
        Heard();
        const wchar_t field[CHAR_PET_NAME_CHARS] = L"Rexus";
        CharCliOnPetRename(10, field, CHAR_PET_NAME_CHARS);
        EXPECT_EQ(NameOf(10), L"Rexus");
        const std::vector<CharAreaHeard> expected = { { UI_MSG_CHAR_PET_RENAMED, { 10 } } };
        EXPECT_EQ(Heard(), expected);
    });
}

// Messages 98 and 99 change a pet's behaviour and target; for an agent that
// is no pet they change nothing and say nothing.
TEST_F(ChCliPetTest, TheCompanionMessagesReachOnlyPets) {
    Turn([] {
        AddPet(10, 3, L"Rex", 4);
        Heard();
        CTestLogCapture log;
        CharCliOnCompanionMode(10, 2);
        CharCliOnCompanionTarget(10, 77);
        CharCliOnCompanionMode(11, 2);
        CharCliOnCompanionTarget(11, 77);
        EXPECT_EQ(Errors(log, L""), 0);
        CharCliPet pet;
        ASSERT_TRUE(CharCliPetGet(10, &pet));
        EXPECT_EQ(pet.aiMode, 2u);
        EXPECT_EQ(pet.target, 77u);
        const std::vector<CharAreaHeard> expected = {
            { UI_MSG_CHAR_PET_AI_MODE, { 10, 2 } },
            { UI_MSG_CHAR_PET_TARGET, { 10, 77 } },
        };
        EXPECT_EQ(Heard(), expected);
    });
}

// The server's mistakes: each is logged with the operation and changes nothing.
TEST_F(ChCliPetTest, WhatTheServerGetsWrongIsLoggedAndChangesNothing) {
    Turn([] {
        AddPet(10, 3, L"Rex", 4);
        Heard();
        wchar_t unended[CHAR_PET_NAME_CHARS];
        for (wchar_t & ch : unended)
            ch = L'x';
        // A longer buffer than the field: its end lies beyond a pet's name.
        wchar_t longer[2 * CHAR_PET_NAME_CHARS] = {};
        for (unsigned i = 0; i < CHAR_PET_NAME_CHARS + 4; ++i)
            longer[i] = L'y';
        struct Case {
            const wchar_t *       expect;
            std::function<void()> send;
        };
        const Case cases[] = {
            { L"PetRemove (agent 11): Pet not added", [] { CharCliOnPetRemove(11); } },
            { L"PetRename (agent 11): Pet data not reported", [] {
                  const wchar_t name[CHAR_PET_NAME_CHARS] = L"Max";
                  CharCliOnPetRename(11, name, CHAR_PET_NAME_CHARS);
              } },
            { L"CharCliOnPetAdd (agent 12)", [&] { CharCliOnPetAdd(12, 3, unended, CHAR_PET_NAME_CHARS, 0, 0, 0); } },
            { L"CharCliOnPetAdd (agent 12)", [&] { CharCliOnPetAdd(12, 3, longer, arrsize(longer), 0, 0, 0); } },
            { L"CharCliOnPetRename (agent 10)", [&] { CharCliOnPetRename(10, unended, CHAR_PET_NAME_CHARS); } },
            { L"CharCliOnPetAdd (agent 1048576)", [] { AddPet(AGENT_ID_LIMIT, 3, L"Far", 0); } },
        };
        for (const Case & c : cases) {
            CTestLogCapture log;
            c.send();
            EXPECT_EQ(Errors(log, c.expect), 1) << std::wstring(c.expect);
            EXPECT_EQ(Heard(), std::vector<CharAreaHeard>{}) << std::wstring(c.expect);
            EXPECT_EQ(Pets(), std::vector<AgentId>{ 10 }) << std::wstring(c.expect);
            EXPECT_EQ(NameOf(10), L"Rex") << std::wstring(c.expect);
        }
    });
}

TEST_F(ChCliPetTest, TheGamesEndForgetsThePets) {
    Turn([] {
        AddPet(10, 3, L"Rex", 4);
        AddPet(20, 3, L"Max", 4);
        CharCliContextReset();
        EXPECT_EQ(Pets(), std::vector<AgentId>{});
        AddPet(10, 5, L"New", 1);
        EXPECT_EQ(NameOf(10), L"New");
    });
}
