// ChatNoticeFuzz: the chat log's reading of the authentication service's chat notifications over untrusted records, whole, cut short and with texts that never end.
#include "FuzzUtil.h"

#include "Base/Rtl/Str.h"
#include "Game/Chat/ChatLogInt.h"

// Layout: CHAT_NOTICE_FUZZ_HEADER (FuzzUtil.h), the record.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < CHAT_NOTICE_FUZZ_HEADER || size > 1 << 13)
        return 0;
    u32       kind = CHAT_NOTICE_FUZZ_FIRST_KIND + data[0] % CHAT_NOTICE_FUZZ_KINDS;
    FuzzBlock record(data + CHAT_NOTICE_FUZZ_HEADER, (unsigned)(size - CHAT_NOTICE_FUZZ_HEADER));

    static ChatNotice notice;
    if (!ChatNoticeRead(kind, record.data, record.bytes, &notice))
        return 0;
    // Whatever the record held, every name and text the log goes on with
    // ends within its field, and a whisper's within the record's.
    FUZZ_CHECK(notice.kind == kind);
    FUZZ_CHECK(StrChr(notice.name, 0, CHAT_NOTICE_TEXT_CHARS) && StrChr(notice.text, 0, CHAT_NOTICE_TEXT_CHARS));
    if (kind == CHAT_NOTICE_FUZZ_FIRST_KIND) {
        FUZZ_CHECK(StrLen(notice.name) < CHAT_WHISPER_NAME_CHARS);
        FUZZ_CHECK(4 + 2 * CHAT_WHISPER_NAME_CHARS + 2 * (StrLen(notice.text) + 1) <= record.bytes);
    }
    // The same record cut by one byte is read no further than it reaches.
    if (record.bytes) {
        FuzzBlock cut(record.data, record.bytes - 1);
        static ChatNotice shorter;
        if (ChatNoticeRead(kind, cut.data, cut.bytes, &shorter) && kind == CHAT_NOTICE_FUZZ_FIRST_KIND)
            FUZZ_CHECK(4 + 2 * CHAT_WHISPER_NAME_CHARS + 2 * (StrLen(shorter.text) + 1) <= cut.bytes);
    }
    return 0;
}
