// EdMailReplyTest: tests of the scanner that finds the mail server's answers in the reply buffer.
#include "Base/Os/Win32/ErrDump/EdMailReply.h"

#include <string>

namespace {

struct MailReplyFindCase {
    const char * bytes;
    const char * pattern;
    unsigned     from;
    bool         matched;
    unsigned     at;
};

// Each case: where the scan stops and whether it found an answer.
const MailReplyFindCase MAIL_REPLY_FIND_CASES[] = {
    { "220 ready\r\n", "2?? ", 0, true, 11 },
    { "220 ready\n250 ok\n", "2?? ", 0, true, 10 },
    { "220 ready\n250 ok\n", "2?? ", 10, true, 17 },
    // A continued reply never answers; its last line does.
    { "250-first\r\n250-second\r\n250 last\r\n", "2?? ", 0, true, 33 },
    { "250-first\r\n250-second\r\n", "2?? ", 0, false, 23 },
    // Lines that answer nothing are passed, a partial line is not.
    { "550 no\r\n220 pa", "2?? ", 0, false, 8 },
    { "220 not yet", "2?? ", 0, false, 0 },
    { "250 ok\r\n354 go\r\n", "354 ", 0, true, 16 },
    { "355 go\r\n", "354 ", 0, false, 8 },
    // Too short to hold the pattern, even with its line end.
    { "250\n", "2?? ", 0, false, 4 },
    { "25\r\n", "2?? ", 0, false, 4 },
    { "\n\n250 \n", "2?? ", 0, true, 7 },
    { "", "2?? ", 0, false, 0 },
};

}

TEST(EdMailReply, FindStopsPastTheAnsweringLine) {
    for (const MailReplyFindCase & test : MAIL_REPLY_FIND_CASES) {
        std::string bytes(test.bytes);
        unsigned    at = test.from;
        EXPECT_EQ(EdMailReplyFind(bytes.data(), (unsigned)bytes.size(), &at, test.pattern), test.matched)
            << test.bytes;
        EXPECT_EQ(at, test.at) << test.bytes;
    }
}

TEST(EdMailReply, PatternOfEachState) {
    for (unsigned state = ED_MAIL_GREETING; state <= ED_MAIL_QUIT; ++state)
        EXPECT_STREQ(EdMailReplyPattern(state), state == ED_MAIL_MESSAGE ? "354 " : "2?? ") << state;
}

TEST(EdMailReply, KeepMovesThePartialLineToTheFront) {
    char     bytes[16] = "250 ok\r\n354 g";
    unsigned used      = 13;
    ASSERT_TRUE(EdMailReplyKeep(bytes, &used, 8, sizeof(bytes)));
    EXPECT_EQ(std::string(bytes, used), "354 g");

    // A full buffer without a line end can never become a reply.
    char full[8] = { '2', '5', '0', ' ', 'x', 'x', 'x', 'x' };
    used         = sizeof(full);
    EXPECT_FALSE(EdMailReplyKeep(full, &used, 0, sizeof(full)));
    // Full but with a line passed: room is made.
    char ended[8] = { '2', '5', '\n', ' ', 'x', 'x', 'x', 'x' };
    used          = sizeof(ended);
    ASSERT_TRUE(EdMailReplyKeep(ended, &used, 3, sizeof(ended)));
    EXPECT_EQ(std::string(ended, used), " xxxx");
}
