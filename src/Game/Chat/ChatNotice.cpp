// ChatNotice: the authentication service's chat notifications read from their posted records and checked before the chat log acts on them.
#include "Game/Chat/ChatLogInt.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAuthTrans.h"

#include <stddef.h>
#include <string.h>

// 45 and 49 are posted only as far as their text's end.
struct ChatResultNoticeRecord {
    u32     code;
    wchar_t name[CHAT_WHISPER_NAME_CHARS];  // not read
    wchar_t text[marrsize(GcTextNotice, text)];
};
static_assert(sizeof(ChatResultNoticeRecord) == 556, "the result notice is 556 bytes");
static_assert(sizeof(GcTextNotice) == 556, "the whisper notice is 556 bytes");
static_assert(marrsize(GcMessageNotice, text1) <= CHAT_NOTICE_TEXT_CHARS, "an addressee fits a notice's name");
static_assert(marrsize(GcMessageNotice, text2) <= CHAT_NOTICE_TEXT_CHARS, "a result's text fits a notice's text");

// Copies the payload into the zeroed record, as much as either holds; false
// (logged) when it ends before minBytes.
template <class T>
static bool ReadRecord (const char * op, const void * payload, unsigned bytes, size_t minBytes, T * record) {
    memset(record, 0, sizeof(*record));
    if (bytes < minBytes) {
        LogPrint(LOG_ERROR, "%s: %u bytes where the record needs %u, the notification is dropped", op, bytes,
                 (unsigned)minBytes);
        return false;
    }
    memcpy(record, payload, bytes < sizeof(*record) ? bytes : sizeof(*record));
    return true;
}

// Copies the field when it ends within its first chars units (and the
// notice's own field); false otherwise.
static bool CopyText (wchar_t (&dest)[CHAT_NOTICE_TEXT_CHARS], const wchar_t * field, size_t chars) {
    if (chars > CHAT_NOTICE_TEXT_CHARS)
        chars = CHAT_NOTICE_TEXT_CHARS;
    if (!chars || !StrChr(field, 0, chars))
        return false;
    StrCopy(dest, field, chars);
    return true;
}

// The units of a text field that ends the record, as far as the payload reaches.
static size_t TailChars (unsigned bytes, size_t offset, size_t fieldChars) {
    size_t chars = (bytes - offset) / sizeof(wchar_t);
    return chars < fieldChars ? chars : fieldChars;
}

static bool ReadWhisper (const void * payload, unsigned bytes, ChatNotice * notice) {
    GcTextNotice record;
    if (!ReadRecord("ChatLogOnWhisper", payload, bytes, offsetof(GcTextNotice, text) + sizeof(wchar_t), &record))
        return false;
    size_t textChars = TailChars(bytes, offsetof(GcTextNotice, text), arrsize(record.text));
    if (!CopyText(notice->name, record.name, arrsize(record.name)) ||
        !CopyText(notice->text, record.text, textChars)) {
        LogPrint(LOG_ERROR, "ChatLogOnWhisper: the sender's name or the text is not terminated, dropped");
        return false;
    }
    return true;
}

static bool ReadWhisperResult (const void * payload, unsigned bytes, ChatNotice * notice) {
    // The record is large: it is read in place, through copies of its words.
    if (bytes < sizeof(GcMessageNotice)) {
        LogPrint(LOG_ERROR, "ChatLogOnWhisperResult: %u bytes where the record needs %u, the notification is dropped",
                 bytes, (unsigned)sizeof(GcMessageNotice));
        return false;
    }
    const u8 * record = (const u8 *)payload;
    memcpy(&notice->value, record + offsetof(GcMessageNotice, value), sizeof(u32));
    memcpy(&notice->number, record + offsetof(GcMessageNotice, secondValue), sizeof(u32));
    wchar_t field[CHAT_NOTICE_TEXT_CHARS];
    memcpy(field, record + offsetof(GcMessageNotice, text1), sizeof(field));
    bool named = CopyText(notice->name, field, marrsize(GcMessageNotice, text1));
    memcpy(field, record + offsetof(GcMessageNotice, text2), sizeof(field));
    if (!named || !CopyText(notice->text, field, marrsize(GcMessageNotice, text2))) {
        LogPrint(LOG_ERROR, "ChatLogOnWhisperResult: result %u, the addressee or the text is not terminated, dropped",
                 notice->value);
        return false;
    }
    return true;
}

static bool ReadResultNotice (const void * payload, unsigned bytes, ChatNotice * notice) {
    ChatResultNoticeRecord record;
    if (!ReadRecord("ChatLogOnResultNotice", payload, bytes, offsetof(ChatResultNoticeRecord, text) + sizeof(wchar_t),
                    &record))
        return false;
    notice->value = record.code;
    if (!CopyText(notice->text, record.text,
                  TailChars(bytes, offsetof(ChatResultNoticeRecord, text), arrsize(record.text)))) {
        LogPrint(LOG_ERROR, "ChatLogOnResultNotice: code %u, the text is not terminated, dropped", record.code);
        return false;
    }
    return true;
}

bool ChatNoticeRead (u32 kind, const void * payload, unsigned bytes, ChatNotice * notice) {
    memset(notice, 0, sizeof(*notice));
    notice->kind = kind;
    switch (kind) {
        case GC_KIND_TEXT:
            return ReadWhisper(payload, bytes, notice);
        case GC_KIND_MESSAGE:
            return ReadWhisperResult(payload, bytes, notice);
        case CHAT_KIND_FLAG_NOTICE:
            return ReadRecord("ChatLogOnFlagNotice", payload, bytes, sizeof(u32), &notice->value);
        case GC_KIND_NOTE:
            return ReadRecord("ChatLogOnNote", payload, bytes, sizeof(notice->key), &notice->key);
        case CHAT_KIND_RESULT_NOTICE:
            return ReadResultNotice(payload, bytes, notice);
        case GC_KIND_NOTE_COUNT:
            return ReadRecord("ChatLogOnNoteCount", payload, bytes, sizeof(u32), &notice->value);
        default:
            return false;
    }
}
