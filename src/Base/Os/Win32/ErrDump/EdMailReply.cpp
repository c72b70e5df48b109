// EdMailReply: finds the mail server's answers in the crash mail's reply buffer.
#include "Base/Os/Win32/ErrDump/EdMailReply.h"

#include <string.h>

const char * EdMailReplyPattern (unsigned state) {
    return state == ED_MAIL_MESSAGE ? "354 " : "2?? ";
}

bool EdMailReplyMatches (const char * line, unsigned length, const char * pattern) {
    if (length < 4)
        return false;
    for (unsigned i = 0; i < 4; ++i) {
        if (pattern[i] != '?' && pattern[i] != line[i])
            return false;
    }
    return true;
}

bool EdMailReplyFind (const char * bytes, unsigned used, unsigned * at, const char * pattern) {
    unsigned lineStart = *at;
    for (unsigned i = lineStart; i < used; ++i) {
        if (bytes[i] != '\n')
            continue;
        const char * line   = bytes + lineStart;
        unsigned     length = i + 1 - lineStart;
        lineStart           = i + 1;
        if (EdMailReplyMatches(line, length, pattern)) {
            *at = lineStart;
            return true;
        }
    }
    *at = lineStart;
    return false;
}

bool EdMailReplyKeep (char * bytes, unsigned * used, unsigned at, unsigned capacity) {
    if (at == 0 && *used >= capacity)
        return false;
    *used -= at;
    memmove(bytes, bytes + at, *used);
    return true;
}
