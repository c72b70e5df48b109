// StrToken: splitting tokens off a text at separators, with double-quoted tokens.
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"

static bool IsSeparator (wchar_t ch, const wchar_t * separators) {
    return ch && StrChr(separators, ch);
}

// Scans the next token and hands its characters to sink; both forms share it
// so that the quoting rules cannot drift apart.
template <class Sink>
static bool Tokenize (const wchar_t ** cursor, const wchar_t * separators, Sink & sink) {
    const wchar_t * text = *cursor;

    // A double quote opens a quoted token only when the caller made it a
    // separator; otherwise it is an ordinary character.
    bool quoted = false;
    while (IsSeparator(*text, separators)) {
        if (*text++ == '"') {
            quoted = true;
            break;
        }
    }

    bool found = quoted;
    for (; *text; ++text) {
        if (quoted ? *text == '"' : IsSeparator(*text, separators))
            break;
        sink.Add(*text);
        found = true;
    }
    if (quoted && *text == '"')
        ++text;

    *cursor = text;
    return found;
}

namespace {
    // Keeps size - 1 characters and drops the rest of a longer token.
    struct BufferSink {
        wchar_t * buffer;
        size_t    size;
        size_t    count;

        void Add (wchar_t ch) {
            if (count + 1 < size)
                buffer[count++] = ch;
        }
    };
}

bool StrTokenize (const wchar_t ** cursor, wchar_t * buffer, size_t size, const wchar_t * separators) {
    BufferSink sink = { buffer, size, 0 };
    bool found = Tokenize(cursor, separators, sink);
    if (size)
        buffer[sink.count] = 0;
    return found;
}

namespace {
    struct ArraySink {
        TArray<wchar_t> * dest;

        void Add (wchar_t ch) { dest->Add(ch); }
    };
}

bool StrTokenizeQuoted (const wchar_t ** cursor, TArray<wchar_t> * destArray, const wchar_t * separators) {
    ASSERT(!destArray->Count());
    ArraySink sink = { destArray };
    bool found = Tokenize(cursor, separators, sink);
    destArray->Add(0);
    return found;
}
