// FuzzSeedsChatNotice: seeds of the chat log's notification target: each notification as the service posts it, and a whisper cut short.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string>

namespace {

void Word (std::string * bytes, unsigned value) {
    for (unsigned i = 0; i < 4; ++i)
        *bytes += (char)(value >> (8 * i));
}

// The units, then zero units up to the field's count (none: only the terminator).
void Field (std::string * bytes, const std::u16string & text, size_t units) {
    for (size_t i = 0; i < units; ++i) {
        char16_t unit = i < text.size() ? text[i] : 0;
        *bytes += (char)(unit & 0xFF);
        *bytes += (char)(unit >> 8);
    }
}

void ChatNoticeSeed (const char * name, unsigned kind, const std::string & record) {
    std::string bytes(1, (char)(kind - CHAT_NOTICE_FUZZ_FIRST_KIND));
    bytes += record;
    WriteSeed("ChatNoticeFuzz", name, bytes.data(), bytes.size());
}

} // namespace

void ChatNoticeSeeds () {
    // 45 and 49: a word, a name of 20 units, the text up to its end.
    std::string whisper;
    Word(&whisper, 0);
    Field(&whisper, u"Ann", 20);
    Field(&whisper, u"hello there", 12);
    ChatNoticeSeed("whisper", 45, whisper);
    ChatNoticeSeed("whisper-cut", 45, whisper.substr(0, whisper.size() - 2));
    std::string result = whisper;
    result[0]          = 5;
    ChatNoticeSeed("result-notice", 49, result);
    // 46: result, number, two texts of 512 units.
    std::string sent;
    Word(&sent, 118);
    Word(&sent, 3);
    Field(&sent, u"Zed", 512);
    Field(&sent, u"the text", 512);
    ChatNoticeSeed("whisper-result", 46, sent);
    std::string flag;
    Word(&flag, 1);
    ChatNoticeSeed("flag", 47, flag);
    ChatNoticeSeed("note", 48, std::string("\x09\x08\x07\x06\x05\x04\x03\x02\x01\x00\x01\x02\x03\x04\x05\x06", 16));
    std::string count;
    Word(&count, 30);
    ChatNoticeSeed("note-count", 50, count);
}
