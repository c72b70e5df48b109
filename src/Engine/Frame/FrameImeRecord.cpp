// FrameImeRecord: the records of the input-method notices, read and checked against the bytes their event carries.
// The data comes from the system's input method, so every count is checked before a frame sees a pointer into it.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Mem.h"

static void ReadWords (u32 * words, u32 count, const void * data) {
    MemCopy(words, data, count * sizeof(u32));
}

bool FrameImeReadBlock (const void * data, u32 bytes, FrameImeBlock * msg) {
    if (bytes < sizeof(msg->words))
        return false;
    ReadWords(msg->words, 8, data);
    if (msg->words[7] > bytes - sizeof(msg->words))
        return false;
    msg->data = (const u8 *)data + sizeof(msg->words);
    return true;
}

bool FrameImeReadTriple (const void * data, u32 bytes, u32 words[3]) {
    if (bytes < 3 * sizeof(u32))
        return false;
    ReadWords(words, 3, data);
    return true;
}

bool FrameImeReadReading (const void * data, u32 bytes, FrameImeReading * msg) {
    if (bytes < sizeof(msg->words))
        return false;
    ReadWords(msg->words, 4, data);
    if (msg->words[3] > bytes - sizeof(msg->words))
        return false;
    msg->data = (const u8 *)data + sizeof(msg->words);
    return true;
}

// Nine words: five read here, the attribute bytes, the text bytes, the bytes after the text, their sum; then
// the text and what follows it.
#define IME_COMPOSITION_WORDS 9

bool FrameImeReadComposition (const void * data, u32 bytes, FrameImeComposition * msg) {
    u32 words[IME_COMPOSITION_WORDS];
    if (bytes < sizeof(words))
        return false;
    ReadWords(words, IME_COMPOSITION_WORDS, data);
    u64 textBytes  = words[6];
    u64 afterBytes = words[7];
    u64 room       = bytes - sizeof(words);
    if (textBytes + afterBytes != words[8] || textBytes + afterBytes > room || words[5] > afterBytes)
        return false;
    MemCopy(msg->words, words, sizeof(msg->words));
    const u8 * text     = (const u8 *)data + sizeof(words);
    msg->text           = (const wchar_t *)text;
    msg->length         = words[6] / sizeof(wchar_t);
    msg->attributes     = words[5] ? text + textBytes : nullptr;
    msg->attributeBytes = words[5];
    return true;
}
