// DiagScan: the diagnostic tool's reading of a web service's answer, kept apart from the sockets that fetch it.
#include "Net/DiagLib/DiagScan.h"

#include <string.h>

static const char * Find (const char * begin, const char * end, const char * text) {
    size_t length = strlen(text);
    for (const char * p = begin; (size_t)(end - p) >= length; ++p) {
        if (!memcmp(p, text, length))
            return p;
    }
    return nullptr;
}

const char * DiagAnswerBody (const char * answer, unsigned bytes, unsigned * bodyBytes) {
    if (!answer)
        return nullptr;
    const char * end   = answer + bytes;
    const char * body  = Find(answer, end, "<body>");
    const char * close = body ? Find(body + 6, end, "</body>") : nullptr;
    if (!close)
        return nullptr;
    body += 6;
    *bodyBytes = (unsigned)(close - body);
    return body;
}
