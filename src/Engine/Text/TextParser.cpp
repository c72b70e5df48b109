// TextParser: the walks over coded strings that decoding runs: collecting the ids to fetch, finding a
// reference's key, substituting an arrived string, filling placeholders and resolving numeric parameters.
#include "Engine/Text/TextInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

// Every walk here runs over strings that the validator passed or that the
// program built, so a broken rule is the program's own fault: fatal, after
// the dump of what was being parsed.
[[noreturn]] static void TextParserFail (const TextContext * context, const char * rule, int line) {
    const TextParserDebug & debug = context->debug;
    TextParserDump(debug.parserDebugDataStart, debug.parserDebugDataTerm, debug.substituteId, debug.substituteText);
    EdAssertFailed(rule, __FILE__, line);
}
#define PARSER_CHECK(expr, rule) ((expr) ? (void)0 : TextParserFail(context, (rule), __LINE__))

namespace {

// Fills the debug record for one top-level entry and clears it however the
// entry ends.
class CTextParserRun {
public:
    CTextParserRun (TextContext * context, const wchar_t * begin, const wchar_t * term, u32 substituteId = 0,
                    const wchar_t * substituteText = nullptr)
        : m_context(context) {
        ASSERT(context);
        ASSERT_TEXT(!context->debug.parserDebugDataStart, "!context->parserDebugDataStart");
        ASSERT_TEXT(!context->debug.parserDebugDataTerm, "!context->parserDebugDataTerm");
        ASSERT_TEXT(begin < term, "data < term");
        context->debug.parserDebugDataStart = begin;
        context->debug.parserDebugDataTerm  = term;
        context->debug.substituteId         = substituteId;
        context->debug.substituteText       = substituteText;
    }
    ~CTextParserRun () { m_context->debug = TextParserDebug(); }
    CTextParserRun (const CTextParserRun &)             = delete;
    CTextParserRun & operator= (const CTextParserRun &) = delete;

private:
    TextContext * m_context;
};

}  // namespace

//============================================================================
// Values, literals and parameters
//============================================================================
static const wchar_t * TextReadValue64 (TextContext * context, const wchar_t * data, const wchar_t * term,
                                        u64 limit, u64 * value) {
    u64 sum = 0;
    for (;;) {
        PARSER_CHECK(data < term, "data < term");
        wchar_t word = *data++;
        PARSER_CHECK(TextIsValueWord(word), "(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
        u64 digit = (u64)((word & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
        // A long value never wraps into a different one.
        PARSER_CHECK(sum <= (limit - digit) / TEXT_VALUE_RADIX, "value fits its width");
        sum = sum * TEXT_VALUE_RADIX + digit;
        if (!(word & WORD_BIT_MORE))
            break;
    }
    *value = sum;
    return data;
}

static const wchar_t * TextReadValue (TextContext * context, const wchar_t * data, const wchar_t * term, u32 * value) {
    u64 wide;
    data   = TextReadValue64(context, data, term, 0xFFFFFFFFu, &wide);
    *value = (u32)wide;
    return data;
}

// After the word that opens the literal; returns the position after its TERM_INTERMEDIATE.
static const wchar_t * TextSkipLiteral (TextContext * context, const wchar_t * data, const wchar_t * term) {
    for (;;) {
        PARSER_CHECK(data < term, "data < term");
        wchar_t word = *data++;
        if (word == TERM_INTERMEDIATE)
            return data;
        PARSER_CHECK(word >= STRING_CHAR_FIRST, "(*data == TERM_INTERMEDIATE) || (*data >= STRING_CHAR_FIRST)");
    }
}

// Copies the literal's characters, not its TERM_INTERMEDIATE. Text that a
// player typed reaches the markup of text controls: its "<" is shown as a
// look-alike so that it never opens a tag.
static const wchar_t * TextCopyLiteral (TextContext * context, const wchar_t * data, const wchar_t * term,
                                        TextBuffer * out, bool disarmMarkup) {
    for (;;) {
        PARSER_CHECK(data < term, "data < term");
        wchar_t word = *data++;
        if (word == TERM_INTERMEDIATE)
            return data;
        PARSER_CHECK(word >= STRING_CHAR_FIRST, "(*data == TERM_INTERMEDIATE) || (*data >= STRING_CHAR_FIRST)");
        out->Add(disarmMarkup && word == L'<' ? (wchar_t)0x2039 : word);
    }
}

// The word that ends a segment: TERM_FINAL the whole string, TERM_INTERMEDIATE a nested one.
static const wchar_t * TextEndSegment (TextContext * context, const wchar_t * data, const wchar_t * term,
                                       unsigned depth) {
    if (*data == TERM_FINAL) {
        PARSER_CHECK(!depth, "*data == TERM_INTERMEDIATE");
        PARSER_CHECK(data + 1 == term, "data + 1 == term");
    }
    else {
        PARSER_CHECK(depth, "*data == TERM_FINAL");
        PARSER_CHECK(data + 1 < term, "data + 1 < term");
    }
    return data + 1;
}

// The head of a reference: an optional CONCAT_CODED, the id and, when the
// word after the id carries WORD_BIT_MORE, the key.
static const wchar_t * TextReadReference (TextContext * context, const wchar_t * data, const wchar_t * term,
                                          u32 * id, u64 * key) {
    if (*data == CONCAT_CODED)
        ++data;
    data = TextReadValue(context, data, term, id);
    *key = 0;
    if (data < term && (*data & WORD_BIT_MORE))
        data = TextReadValue64(context, data, term, ~(u64)0, key);
    return data;
}

// The walk that collects ids: a null array only asks whether the segment
// holds a reference.
static const wchar_t * TextCollectSegment (TextContext * context, const wchar_t * data, const wchar_t * term,
                                           unsigned depth, TArray<u32> * ids, bool * holdsReference);

// The parameter list of a reference; true in *innerReference when a segment
// parameter holds a reference.
static const wchar_t * TextCollectParams (TextContext * context, const wchar_t * data, const wchar_t * term,
                                          unsigned depth, TArray<u32> * ids, bool * innerReference) {
    for (;;) {
        PARSER_CHECK(data < term, "data < term");
        wchar_t word = *data;
        if (word <= CONCAT_LITERAL)
            return data;
        PARSER_CHECK(TextIsParam(word), "IsParam(data)");
        ++data;
        if (TextIsParamSegment(word))
            data = TextCollectSegment(context, data, term, depth + 1, ids, innerReference);
        else if (TextIsParamLiteral(word))
            data = TextSkipLiteral(context, data, term);
        else {
            u32 value;
            data = TextReadValue(context, data, term, &value);
        }
    }
}

static const wchar_t * TextCollectSegment (TextContext * context, const wchar_t * data, const wchar_t * term,
                                           unsigned depth, TArray<u32> * ids, bool * holdsReference) {
    // The validator refuses deeper strings, so the recursion stays bounded.
    PARSER_CHECK(depth <= TEXT_MAX_NESTING, "depth <= TEXT_MAX_NESTING");
    for (;;) {
        PARSER_CHECK(data < term, "data < term");
        wchar_t word = *data;
        if (word == TERM_FINAL || word == TERM_INTERMEDIATE)
            return TextEndSegment(context, data, term, depth);
        if (word == CONCAT_LITERAL) {
            data = TextSkipLiteral(context, data + 1, term);
            continue;
        }
        if (holdsReference)
            *holdsReference = true;
        u32 id;
        u64 key;
        data = TextReadReference(context, data, term, &id, &key);
        bool innerReference = false;
        data = TextCollectParams(context, data, term, depth, ids, &innerReference);
        // The innermost references come first: this one can only be
        // substituted once its parameters are text.
        if (!innerReference && ids)
            ids->Add(id);
    }
}

//============================================================================
// Top-level entries
//============================================================================
const wchar_t * TextCollectIds (TextContext * context, const wchar_t * begin, const wchar_t * term,
                                TArray<u32> * ids) {
    CTextParserRun run(context, begin, term);
    ASSERT_TEXT(ids && !ids->Count(), "!context->decodeIdArray.Count()");
    return TextCollectSegment(context, begin, term, 0, ids, nullptr);
}

static const wchar_t * TextFindKeySegment (TextContext * context, const wchar_t * data, const wchar_t * term,
                                           unsigned depth, u32 stringId, u64 * key) {
    PARSER_CHECK(depth <= TEXT_MAX_NESTING, "depth <= TEXT_MAX_NESTING");
    for (;;) {
        PARSER_CHECK(data < term, "data < term");
        wchar_t word = *data;
        if (word == TERM_FINAL || word == TERM_INTERMEDIATE)
            return TextEndSegment(context, data, term, depth);
        if (word == CONCAT_LITERAL) {
            data = TextSkipLiteral(context, data + 1, term);
            continue;
        }
        u32 id;
        u64 refKey;
        data = TextReadReference(context, data, term, &id, &refKey);
        if (id == stringId)
            *key = refKey;
        for (;;) {
            PARSER_CHECK(data < term, "data < term");
            word = *data;
            if (word <= CONCAT_LITERAL)
                break;
            PARSER_CHECK(TextIsParam(word), "IsParam(data)");
            ++data;
            if (TextIsParamSegment(word))
                data = TextFindKeySegment(context, data, term, depth + 1, stringId, key);
            else if (TextIsParamLiteral(word))
                data = TextSkipLiteral(context, data, term);
            else {
                u32 value;
                data = TextReadValue(context, data, term, &value);
            }
        }
    }
}

const wchar_t * TextFindKey (TextContext * context, const wchar_t * begin, const wchar_t * term, u32 stringId,
                             u64 * key) {
    CTextParserRun run(context, begin, term);
    *key = 0;
    return TextFindKeySegment(context, begin, term, 0, stringId, key);
}

namespace {

struct TextSubstituteWalk {
    TextContext *   context;
    const wchar_t * term;
    u32             stringId;
    const wchar_t * text;
    TextBuffer *    out;
    TArray<u32> *   ids;
};

}  // namespace

static const wchar_t * TextSubstituteSegment (const TextSubstituteWalk & walk, const wchar_t * data, unsigned depth,
                                              bool * substituted, bool * holdsReference) {
    TextContext *   context = walk.context;
    const wchar_t * term    = walk.term;
    TextBuffer *    out     = walk.out;
    PARSER_CHECK(depth <= TEXT_MAX_NESTING, "depth <= TEXT_MAX_NESTING");
    for (;;) {
        PARSER_CHECK(data < term, "data < term");
        wchar_t word = *data;
        if (word == TERM_FINAL || word == TERM_INTERMEDIATE) {
            out->Add(word);
            return TextEndSegment(context, data, term, depth);
        }
        if (word == CONCAT_LITERAL) {
            const wchar_t * start = data;
            data                  = TextSkipLiteral(context, data + 1, term);
            out->Append(start, (unsigned)(data - start));
            continue;
        }
        const wchar_t * start = data;
        u32             id;
        u64             key;
        const wchar_t * params = TextReadReference(context, data, term, &id, &key);
        if (id == walk.stringId) {
            bool innerReference = false;
            TextCollectParams(context, params, term, depth, nullptr, &innerReference);
            if (!innerReference) {
                // The reference becomes a literal run; its join word goes with it.
                out->Add(CONCAT_LITERAL);
                data = TextFormatString(context, walk.text, params, term, depth, out);
                out->Add(TERM_INTERMEDIATE);
                *substituted = true;
                continue;
            }
        }
        *holdsReference = true;
        out->Append(start, (unsigned)(params - start));
        data                = params;
        bool innerSubst     = false;
        bool innerReference = false;
        for (;;) {
            PARSER_CHECK(data < term, "data < term");
            word = *data;
            if (word <= CONCAT_LITERAL)
                break;
            PARSER_CHECK(TextIsParam(word), "IsParam(data)");
            out->Add(word);
            ++data;
            if (TextIsParamSegment(word)) {
                data = TextSubstituteSegment(walk, data, depth + 1, &innerSubst, &innerReference);
                continue;
            }
            const wchar_t * payload = data;
            if (TextIsParamLiteral(word))
                data = TextSkipLiteral(context, data, term);
            else {
                u32 value;
                data = TextReadValue(context, data, term, &value);
            }
            out->Append(payload, (unsigned)(data - payload));
        }
        // Its parameters became text in this pass: it can be fetched now.
        if (innerSubst && !innerReference)
            walk.ids->Add(id);
    }
}

const wchar_t * TextSubstitute (TextContext * context, const wchar_t * begin, const wchar_t * term, u32 stringId,
                                const wchar_t * text, TextBuffer * out, TArray<u32> * ids) {
    ASSERT_TEXT(text, "text");
    CTextParserRun     run(context, begin, term, stringId, text);
    TextSubstituteWalk walk = { context, term, stringId, text, out, ids };
    bool               substituted    = false;
    bool               holdsReference = false;
    return TextSubstituteSegment(walk, begin, 0, &substituted, &holdsReference);
}

namespace {

struct TextResolveWalk {
    TextContext *   context;
    const wchar_t * term;
    unsigned        firstKind;
    unsigned        lastKind;
    TextResolveFunc resolve;
    TextBuffer *    out;
};

}  // namespace

static const wchar_t * TextResolveSegment (const TextResolveWalk & walk, const wchar_t * data, unsigned depth) {
    TextContext *   context = walk.context;
    const wchar_t * term    = walk.term;
    TextBuffer *    out     = walk.out;
    PARSER_CHECK(depth <= TEXT_MAX_NESTING, "depth <= TEXT_MAX_NESTING");
    for (;;) {
        PARSER_CHECK(data < term, "data < term");
        wchar_t word = *data;
        if (word == TERM_FINAL || word == TERM_INTERMEDIATE) {
            out->Add(word);
            return TextEndSegment(context, data, term, depth);
        }
        const wchar_t * start = data;
        if (word == CONCAT_LITERAL) {
            data = TextSkipLiteral(context, data + 1, term);
            out->Append(start, (unsigned)(data - start));
            continue;
        }
        u32 id;
        u64 key;
        data = TextReadReference(context, data, term, &id, &key);
        out->Append(start, (unsigned)(data - start));
        for (;;) {
            PARSER_CHECK(data < term, "data < term");
            word = *data;
            if (word <= CONCAT_LITERAL)
                break;
            PARSER_CHECK(TextIsParam(word), "IsParam(data)");
            ++data;
            unsigned kind = word - WORD_VALUE_BASE;
            if (TextIsParamSegment(word)) {
                out->Add(word);
                data = TextResolveSegment(walk, data, depth + 1);
                continue;
            }
            const wchar_t * payload = data;
            if (TextIsParamLiteral(word)) {
                data = TextSkipLiteral(context, data, term);
            }
            else {
                u32 value;
                data = TextReadValue(context, data, term, &value);
                if (kind >= walk.firstKind && kind <= walk.lastKind) {
                    const wchar_t * coded = walk.resolve(value);
                    if (coded) {
                        out->Add((wchar_t)(WORD_VALUE_BASE + (unsigned)TEXT_PARAM_CODED1 + kind - walk.firstKind));
                        out->Append(coded, StrLen(coded));
                    }
                    else {
                        out->Add((wchar_t)(WORD_VALUE_BASE + (unsigned)TEXT_PARAM_STR1 + kind - walk.firstKind));
                    }
                    out->Add(TERM_INTERMEDIATE);
                    continue;
                }
            }
            out->Add(word);
            out->Append(payload, (unsigned)(data - payload));
        }
    }
}

const wchar_t * TextResolveParams (TextContext * context, const wchar_t * begin, const wchar_t * term,
                                   unsigned firstKind, unsigned lastKind, TextResolveFunc resolve, TextBuffer * out) {
    ASSERT(resolve);
    ASSERT(firstKind >= TEXT_PARAM_NUM1 && firstKind <= lastKind && lastKind - firstKind < 3);
    ASSERT(TextIsParamNumeric((wchar_t)(WORD_VALUE_BASE + firstKind)) &&
           TextIsParamNumeric((wchar_t)(WORD_VALUE_BASE + lastKind)));
    CTextParserRun  run(context, begin, term);
    TextResolveWalk walk = { context, term, firstKind, lastKind, resolve, out };
    return TextResolveSegment(walk, begin, 0);
}

//============================================================================
// Formatting
//============================================================================
// The placeholder named by the five characters after a "%": its parameter
// kind, 1..6 for the numbers and 7..9 for the texts, else 0.
static unsigned TextPlaceholderKind (const wchar_t * name) {
    wchar_t lower[5];
    for (unsigned i = 0; i < 5; ++i) {
        if (!name[i])
            return 0;
        wchar_t c = name[i];
        lower[i]  = (c >= L'A' && c <= L'Z') ? (wchar_t)(c + (L'a' - L'A')) : c;
    }
    if (lower[4] != L'%')
        return 0;
    if (lower[0] == L'n' && lower[1] == L'u' && lower[2] == L'm' && lower[3] >= L'1' && lower[3] <= L'6')
        return (unsigned)(lower[3] - L'0');
    if (lower[0] == L's' && lower[1] == L't' && lower[2] == L'r' && lower[3] >= L'1' && lower[3] <= L'3')
        return TEXT_PARAM_NUM6 + (unsigned)(lower[3] - L'0');
    return 0;
}

static void TextAppendAscii (TextBuffer * out, const char * text) {
    for (; *text; ++text)
        out->Add((wchar_t)*text);
}

void TextFormatNumber (TextBuffer * out, u32 value) {
    char     digits[10];
    unsigned count = 0;
    u32      rest  = value;
    do {
        digits[count++] = (char)('0' + rest % 10);
        rest /= 10;
    } while (rest);
    for (unsigned behind = count; behind-- > 0;) {
        out->Add((wchar_t)digits[behind]);
        if (behind && !(behind % 3))
            TextAppendAscii(out, "[sep]");
    }
    TextAppendAscii(out, value == 1 ? "[sing]" : "[plur]");
}

const wchar_t * TextFormatString (TextContext * context, const wchar_t * text, const wchar_t * params,
                                  const wchar_t * term, unsigned depth, TextBuffer * out) {
    ASSERT(context && text);
    // The payload of the first parameter of each kind.
    const wchar_t * first[TEXT_PARAM_REF3 + 1] = {};
    const wchar_t * data                      = params;
    for (;;) {
        PARSER_CHECK(data < term, "data < term");
        wchar_t word = *data;
        if (word <= CONCAT_LITERAL)
            break;
        PARSER_CHECK(TextIsParam(word), "IsParam(data)");
        ++data;
        unsigned kind = word - WORD_VALUE_BASE;
        if (!first[kind])
            first[kind] = data;
        if (TextIsParamSegment(word))
            data = TextCollectSegment(context, data, term, depth + 1, nullptr, nullptr);
        else if (TextIsParamLiteral(word))
            data = TextSkipLiteral(context, data, term);
        else {
            u32 value;
            data = TextReadValue(context, data, term, &value);
        }
    }

    const wchar_t * at = text;
    while (*at) {
        if (*at != L'%') {
            out->Add(*at++);
            continue;
        }
        if (at[1] == L'%') {
            out->Add(L'%');
            at += 2;
            continue;
        }
        unsigned kind = TextPlaceholderKind(at + 1);
        if (!kind) {
            // Unknown: dropped up to its closing "%", or to the end without one.
            const wchar_t * close = at + 1;
            while (*close && *close != L'%')
                ++close;
            at = *close ? close + 1 : close;
            continue;
        }
        at += 6;
        if (kind <= TEXT_PARAM_NUM6) {
            if (first[kind]) {
                u32 value;
                TextReadValue(context, first[kind], term, &value);
                TextFormatNumber(out, value);
            }
            continue;
        }
        // Text N: the literal kind 6 + N or the segment kind 9 + N, whichever comes first.
        const wchar_t * literal = first[kind];
        const wchar_t * segment = first[kind + 3];
        if (literal && (!segment || literal < segment)) {
            TextCopyLiteral(context, literal, term, out, true);
        }
        else if (segment) {
            // By now the segment is text: literal runs only.
            for (const wchar_t * run = segment;;) {
                PARSER_CHECK(run < term, "data < term");
                if (*run == TERM_INTERMEDIATE)
                    break;
                PARSER_CHECK(*run == CONCAT_LITERAL, "*data == CONCAT_LITERAL");
                run = TextCopyLiteral(context, run + 1, term, out, false);
            }
        }
    }
    return data;
}
