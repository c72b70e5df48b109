// TokenTest: tests of the token tables: look-ups ignoring case, probe order, values to tokens.
#include "Base/Services/Token.h"

#include <gtest/gtest.h>
#include "TestUtil.h"

TEST(Token, FirstInProbeOrderWinsForPrefixes) {
    const Token tokens[] = { { L"red", 1 }, { L"redder", 2 } };
    TokenTable  table;
    TokenTableBuild(&table, 2, tokens);
    EXPECT_EQ(table.m_hashLength, 3u);
    EXPECT_EQ(table.m_mask, 3u);

    // Both tokens hash over "red"; red took the first slot of the sequence.
    const wchar_t * cursor = L"redder things";
    int             value  = 0;
    EXPECT_TRUE(TokenTableFind(table, &cursor, &value));
    EXPECT_EQ(value, 1);
    EXPECT_STREQ(cursor, L"der things");

    EXPECT_TRUE(TokenTableFindExact(table, L"redder", &value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(TokenTableFindExact(table, L"RED", &value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(TokenTableFindExact(table, L"redd", &value));
    EXPECT_EQ(value, -1);
}

TEST(Token, BothDirections) {
    const Token tokens[] = {
        { L"/say", 0 }, { L"/whisper", 1 }, { L"/guild", 2 }, { L"/party", 3 }, { L"/trade", 4 },
        { L"/emote", 5 }, { L"/age", 6 }, { L"/deaths", 7 }, { L"/wave", 8 }, { L"/dance", 9 },
        { L"/laugh", 10 }, { L"/sit", 11 }, { L"/help", 12 }, { L"/friend", 13 }, { L"/ignore", 14 },
        { L"/map", 15 }, { L"/roll", 16 }, { L"/stuck", 17 }, { L"/bonus", 18 }, { L"/logout", 19 },
        { L"/s", 100 },
    };
    TokenTable table;
    TokenTableBuild(&table, arrsize(tokens), tokens);
    EXPECT_EQ(table.m_hashLength, 2u);
    EXPECT_EQ(table.m_slots.Count(), 64u);

    for (const Token & token : tokens) {
        int value = -7;
        EXPECT_TRUE(TokenTableFindExact(table, token.text, &value)) << token.text;
        EXPECT_EQ(value, token.value) << token.text;
        EXPECT_STREQ(TokenTableFindValue(table, token.value), token.text);
    }
    EXPECT_EQ(TokenTableFindValue(table, 20), nullptr);
    EXPECT_EQ(TokenTableFindValue(table, -1), nullptr);

    // Letters match in either case; the cursor moves by the token's length.
    const wchar_t * cursor = L"/WHISPER Ann hello";
    int             value  = 0;
    EXPECT_TRUE(TokenTableFind(table, &cursor, &value));
    EXPECT_EQ(value, 1);
    EXPECT_STREQ(cursor, L" Ann hello");

    // No token begins the text: the cursor stays.
    cursor = L"/nothing";
    EXPECT_FALSE(TokenTableFind(table, &cursor, &value));
    EXPECT_EQ(value, -1);
    EXPECT_STREQ(cursor, L"/nothing");
    cursor = L"/";
    EXPECT_FALSE(TokenTableFind(table, &cursor, &value));
    EXPECT_FALSE(TokenTableFindExact(table, L"", &value));
}

TEST(Token, EmptyTokensAndTablesAreRefused) {
    const Token tokens[] = { { L"one", 1 }, { L"", 2 } };
    TokenTable  table;
    EXPECT_ASSERTION(TokenTableBuild(&table, 2, tokens), "m_hashLength");
    EXPECT_ASSERTION(TokenTableBuild(&table, 0, tokens), "count");
}
