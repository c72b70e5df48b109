// FuzzSeedsChatFilter: seeds of the chat filter's target: word files as players and the server write them, and chat lines.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string>

namespace {

std::string Utf16 (const std::u16string & text, bool mark) {
    std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t unit : text) {
        bytes += (char)(unit & 0xFF);
        bytes += (char)(unit >> 8);
    }
    return bytes;
}

// One input: {level, flags, u16 user bytes, u16 file-10 bytes, user file, file 10, line}.
void ChatFilterSeed (const char * name, unsigned level, bool ready, const std::string & user,
                     const std::string & motd, const std::u16string & line) {
    std::string bytes;
    bytes += (char)level;
    bytes += (char)(ready ? 1 : 0);
    for (size_t count : { user.size(), motd.size() }) {
        bytes += (char)(count & 0xFF);
        bytes += (char)(count >> 8);
    }
    bytes += user;
    bytes += motd;
    bytes += Utf16(line, false);
    WriteSeed("ChatFilterFuzz", name, bytes.data(), bytes.size());
}

} // namespace

void ChatFilterSeeds () {
    const std::string user = Utf16(u"[ChatFilter]\r\ndarn=Censor,Word\r\nheck\r\nspam=Suppress\r\nmeh=Blank\r\n", true);
    const std::string motd = Utf16(u"[News]\r\nheader=Hello\r\ntext=x\r\n[chatfilter]\r\nrude=Suppress,word\r\n"
                                   u"blah=censor\r\n",
                                   true);
    ChatFilterSeed("censor", 0, false, user, std::string(), u"darn it, what the heck");
    ChatFilterSeed("suppress", 0, false, user, std::string(), u"SPAM spam");
    ChatFilterSeed("bounds", 0, false, user, std::string(), u"<darn>\"darn\";darn-darnit");
    ChatFilterSeed("server", 1, true, user, motd, u"rude blah blorf darn");
    ChatFilterSeed("waiting", 2, false, std::string(), motd, u"rude blah");
    ChatFilterSeed("narrow", 3, true, "[ChatFilter]\r\ndarn\r\n", motd, u"darn");
    ChatFilterSeed("empty", 1, true, std::string(), std::string(), u"");
}
