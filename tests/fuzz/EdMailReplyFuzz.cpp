// EdMailReplyFuzz: a mail server's reply stream, received in pieces and scanned as the crash mail does, checked against a plain reading of its lines.
#include "FuzzUtil.h"

#include "Base/Os/Win32/ErrDump/EdMailReply.h"

#include <algorithm>
#include <string>
#include <vector>

// The input: one byte of the number of recipients (low two bits, plus one),
// one byte of receive-size seed, then the bytes the server sends.
enum { MAIL_REPLY_FUZZ_HEADER = 2 };

// The state after an answer, as the mail moves it: one answer per recipient
// in the recipient state, and nothing after quit's answer.
static unsigned MailReplyFuzzAdvance (unsigned state, unsigned * recipientsLeft) {
    if (state == ED_MAIL_RECIPIENT)
        return --*recipientsLeft ? ED_MAIL_RECIPIENT : ED_MAIL_DATA;
    return state + 1;
}

namespace {
struct MailReplyFuzzOutcome {
    unsigned              state    = ED_MAIL_GREETING;
    bool                  finished = false;    // quit's answer came
    bool                  overflow = false;
    std::vector<unsigned> matchEnds;            // stream offsets just past each matched line
};
}

// The stream read line by line, with no buffer: what the scanner must agree with.
static MailReplyFuzzOutcome MailReplyFuzzReference (const std::string & stream, unsigned recipients) {
    MailReplyFuzzOutcome outcome;
    unsigned             left      = recipients;
    size_t               lineStart = 0;
    for (;;) {
        size_t end = stream.find('\n', lineStart);
        size_t content = (end == std::string::npos ? stream.size() : end) - lineStart;
        // The line's bytes before its end fill the whole buffer: it can never end.
        if (content >= ED_MAIL_REPLY_BYTES) {
            outcome.overflow = true;
            return outcome;
        }
        if (end == std::string::npos)
            return outcome;
        const char * pattern = outcome.state == ED_MAIL_MESSAGE ? "354 " : "2?? ";
        bool         matches = end + 1 - lineStart >= 4;
        for (unsigned i = 0; matches && i < 4; ++i)
            matches = pattern[i] == '?' || pattern[i] == stream[lineStart + i];
        lineStart = end + 1;
        if (!matches)
            continue;
        outcome.matchEnds.push_back((unsigned)lineStart);
        if (outcome.state == ED_MAIL_QUIT) {
            outcome.finished = true;
            return outcome;
        }
        outcome.state = MailReplyFuzzAdvance(outcome.state, &left);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < MAIL_REPLY_FUZZ_HEADER || size > 64 * 1024)
        return 0;
    unsigned    recipients = (data[0] & 3) + 1;
    unsigned    seed       = data[1];
    std::string stream((const char *)data + MAIL_REPLY_FUZZ_HEADER, size - MAIL_REPLY_FUZZ_HEADER);
    MailReplyFuzzOutcome expected = MailReplyFuzzReference(stream, recipients);

    // The reply buffer at its exact size, so that a write past it is seen.
    FuzzBlock            buffer(ED_MAIL_REPLY_BYTES);
    char *               reply = (char *)buffer.data;
    unsigned             used  = 0;
    size_t               sent  = 0;     // stream bytes received so far
    unsigned             left  = recipients;
    MailReplyFuzzOutcome got;
    while (!got.finished && !got.overflow && sent < stream.size()) {
        // Receives of varying size, as a socket hands them out.
        seed = seed * 1103515245u + 12345u;
        size_t piece = 1 + (seed >> 16) % 700;
        piece        = std::min(piece, std::min(stream.size() - sent, (size_t)(ED_MAIL_REPLY_BYTES - used)));
        FUZZ_CHECK(piece > 0);
        memcpy(reply + used, stream.data() + sent, piece);
        used += (unsigned)piece;
        sent += piece;

        // The scanner sees only the bytes received: a copy of exactly that
        // many bytes shows a read past them.
        FuzzBlock view((const uint8_t *)reply, used);
        size_t    base = sent - used;   // stream offset of the buffer's first byte
        unsigned  at   = 0;
        for (;;) {
            unsigned before  = at;
            bool     matched = EdMailReplyFind((const char *)view.data, used, &at, EdMailReplyPattern(got.state));
            FUZZ_CHECK(at >= before && at <= used);
            // Find only ever stops just past a line end, or where it started.
            FUZZ_CHECK(at == before || view.data[at - 1] == '\n');
            if (!matched) {
                // Nothing complete is left after at.
                FUZZ_CHECK(!memchr(view.data + at, '\n', used - at));
                break;
            }
            // The matched line is the last one passed; the lines before it answered nothing.
            const char * pattern = EdMailReplyPattern(got.state);
            unsigned     line    = before;
            for (unsigned i = before; i + 1 < at; ++i) {
                if (view.data[i] != '\n')
                    continue;
                FUZZ_CHECK(!EdMailReplyMatches((const char *)view.data + line, i + 1 - line, pattern));
                line = i + 1;
            }
            FUZZ_CHECK(at - line >= 4 && EdMailReplyMatches((const char *)view.data + line, at - line, pattern));
            got.matchEnds.push_back((unsigned)(base + at));
            if (got.state == ED_MAIL_QUIT) {
                got.finished = true;
                break;
            }
            got.state = MailReplyFuzzAdvance(got.state, &left);
        }
        if (got.finished)
            break;
        unsigned kept = used - at;
        if (!EdMailReplyKeep(reply, &used, at, ED_MAIL_REPLY_BYTES)) {
            FUZZ_CHECK(at == 0 && used == ED_MAIL_REPLY_BYTES);
            got.overflow = true;
            break;
        }
        FUZZ_CHECK(used == kept && !memcmp(reply, stream.data() + sent - kept, kept));
    }

    FUZZ_CHECK(got.matchEnds == expected.matchEnds);
    FUZZ_CHECK(got.state == expected.state);
    FUZZ_CHECK(got.finished == expected.finished);
    // However the stream was cut into receives, a line of a whole buffer or
    // more before its end is the failure, and nothing shorter is.
    FUZZ_CHECK(got.overflow == expected.overflow);
    return 0;
}
