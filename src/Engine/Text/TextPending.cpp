// TextPending: the coded-string encoder and parser routines that decoding needs, in their least form.
// LEAST STAND-IN: no parser debug dump and no checks beyond the grammar; the coded-text system's encoder,
// validator and parser routines replace this whole file.
#include "Engine/Text/TextInt.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

//============================================================================
// Encoder
//============================================================================
void TextEncodeValue (TextBuffer * buffer, u64 value) {
    wchar_t  digits[8];
    unsigned count = 0;
    do {
        digits[count++] = (wchar_t)(WORD_VALUE_BASE + value % TEXT_VALUE_RADIX);
        value /= TEXT_VALUE_RADIX;
    } while (value);
    for (unsigned i = 0; i < count; ++i)
        buffer->Add((wchar_t)(digits[count - 1 - i] | (i + 1 < count ? WORD_BIT_MORE : 0)));
}

static void EncodeOpen (TextBuffer * buffer) {
    if (buffer->Count()) {
        ASSERT(*buffer->Top() == TERM_FINAL);
        *buffer->Top() = CONCAT_CODED;
    }
}

void TextEncodeFinish (TextBuffer * buffer) {
    ASSERT(buffer->Count());
    wchar_t last = *buffer->Top();
    ASSERT(last != TERM_FINAL && last != CONCAT_CODED && last != CONCAT_LITERAL);
    buffer->Add(TERM_FINAL);
}

void TextEncodeNested (TextBuffer * buffer, const wchar_t * codedString) {
    buffer->Append(codedString, StrLen(codedString));
    buffer->Add(TERM_INTERMEDIATE);
}

static void EncodeParams (TextBuffer * buffer, va_list params) {
    for (;;) {
        int kind = va_arg(params, int);
        if (!kind)
            break;
        ASSERT(kind > 0 && kind <= 15);
        buffer->Add((wchar_t)(WORD_VALUE_BASE + kind));
        if (kind >= TEXT_PARAM_STR1 && kind <= TEXT_PARAM_STR3) {
            const wchar_t * text = va_arg(params, const wchar_t *);
            ASSERT_TEXT(text, "string");
            for (; *text; ++text) {
                if (*text == L'[' || *text == L']' || *text == L'\\')
                    buffer->Add(L'\\');
                buffer->Add(*text < STRING_CHAR_FIRST ? L' ' : *text);
            }
            buffer->Add(TERM_INTERMEDIATE);
        } else if (kind >= TEXT_PARAM_CODED1 && kind <= TEXT_PARAM_CODED3) {
            TextEncodeNested(buffer, va_arg(params, const wchar_t *));
        } else {
            TextEncodeValue(buffer, va_arg(params, unsigned));
        }
    }
}

void TextEncodeString (TextContext * context, TextBuffer * buffer, u32 stringId, va_list params) {
    EncodeOpen(buffer);
    if (TextIsSecure(context, stringId)) {
        LogPrint(LOG_ERROR, "Text: Encoding encrypted string (%u). Check this string's security field.", stringId);
        stringId = 0;
    }
    TextEncodeValue(buffer, stringId);
    va_list copy;
    va_copy(copy, params);
    EncodeParams(buffer, copy);
    va_end(copy);
    TextEncodeFinish(buffer);
}

void TextEncodeAppendCoded (TextBuffer * buffer, const wchar_t * codedString) {
    EncodeOpen(buffer);
    buffer->Append(codedString, StrLen(codedString));
    TextEncodeFinish(buffer);
}

void TextEncodeFromCoded (TextContext * context, TextBuffer * buffer, const wchar_t * codedString, va_list params) {
    (void)context;
    EncodeOpen(buffer);
    ASSERT_TEXT(codedString, "codedString");
    const wchar_t * p = codedString;
    do {
        ASSERT(TextIsValueWord(*p));
        buffer->Add(*p);
    } while (*p++ & WORD_BIT_MORE);
    if (*p & WORD_BIT_MORE) {
        do {
            ASSERT(TextIsValueWord(*p));
            buffer->Add(*p);
        } while (*p++ & WORD_BIT_MORE);
    }
    va_list copy;
    va_copy(copy, params);
    EncodeParams(buffer, copy);
    va_end(copy);
    TextEncodeFinish(buffer);
}

//============================================================================
// Walking
//============================================================================
struct PendingWalk {
    const TextContext * context;
    const wchar_t *     term;
    bool                failed;
};

static bool ReadValue (PendingWalk * walk, const wchar_t ** pos, unsigned maxWords, u64 * value) {
    const wchar_t * p     = *pos;
    u64             v     = 0;
    unsigned        words = 0;
    for (;;) {
        if (p >= walk->term || !TextIsValueWord(*p) || ++words > maxWords)
            return false;
        wchar_t w = *p++;
        v         = v * TEXT_VALUE_RADIX + ((w & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
        if (!(w & WORD_BIT_MORE))
            break;
    }
    *pos   = p;
    *value = v;
    return true;
}

static const wchar_t * SkipLiteral (PendingWalk * walk, const wchar_t * p) {
    for (; p < walk->term; ++p) {
        if (*p == TERM_INTERMEDIATE)
            return p + 1;
        if (*p < STRING_CHAR_FIRST)
            return nullptr;
    }
    return nullptr;
}

// Walks a segment; returns the position after its end word or null.
static const wchar_t * WalkSegment (PendingWalk * walk, const wchar_t * p, bool top, unsigned depth) {
    if (depth > TEXT_MAX_NESTING)
        return nullptr;
    for (;;) {
        if (p >= walk->term)
            return nullptr;
        wchar_t w = *p;
        if (w == TERM_FINAL)
            return (top && p + 1 == walk->term) ? p + 1 : nullptr;
        if (w == TERM_INTERMEDIATE)
            return (!top && p + 1 < walk->term) ? p + 1 : nullptr;
        if (w == CONCAT_LITERAL) {
            if (!(p = SkipLiteral(walk, p + 1)))
                return nullptr;
            continue;
        }
        if (w == CONCAT_CODED)
            ++p;
        u64 id;
        if (!ReadValue(walk, &p, 3, &id) || id > 0xFFFFFFFFull)
            return nullptr;
        if (walk->context && (id >= walk->context->strCount ||
                              !TextCacheHasString(walk->context, walk->context->language, (u32)id)))
            return nullptr;
        if (p < walk->term && (*p & WORD_BIT_MORE)) {
            u64 key;
            if (!ReadValue(walk, &p, 5, &key))
                return nullptr;
        }
        for (;;) {
            if (p >= walk->term)
                return nullptr;
            w = *p;
            if (w <= CONCAT_LITERAL)
                break;
            if (!TextIsParam(w))
                return nullptr;
            ++p;
            if (TextIsParamSegment(w))
                p = WalkSegment(walk, p, false, depth + 1);
            else if (TextIsParamLiteral(w))
                p = SkipLiteral(walk, p);
            else {
                u64 value;
                if (!ReadValue(walk, &p, 3, &value) || value > 0xFFFFFFFFull)
                    p = nullptr;
            }
            if (!p)
                return nullptr;
        }
    }
}

const wchar_t * CParser::Validate (const wchar_t * begin, const wchar_t * term, bool strict,
                                   const TextContext * context) {
    PendingWalk     walk = { context, term, false };
    const wchar_t * end  = WalkSegment(&walk, begin, true, 0);
    if (strict)
        ASSERT_TEXT(end, "data < term");
    return end;
}

//============================================================================
// Parser routines over valid strings
//============================================================================
static u64 ReadValid (const wchar_t ** pos) {
    u64 v = 0;
    for (;;) {
        wchar_t w = *(*pos)++;
        ASSERT(TextIsValueWord(w));
        v = v * TEXT_VALUE_RADIX + ((w & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
        if (!(w & WORD_BIT_MORE))
            return v;
    }
}

static const wchar_t * SkipLiteralValid (const wchar_t * p) {
    while (*p != TERM_INTERMEDIATE)
        ++p;
    return p + 1;
}

struct PendingRef {
    const wchar_t * start;      // its CONCAT_CODED or first id word
    u32             id;
    u64             key;
    const wchar_t * params;     // first parameter word
};

static const wchar_t * ReadRef (const wchar_t * p, PendingRef * ref) {
    ref->start = p;
    if (*p == CONCAT_CODED)
        ++p;
    ref->id  = (u32)ReadValid(&p);
    ref->key = (*p & WORD_BIT_MORE) ? ReadValid(&p) : 0;
    ref->params = p;
    return p;
}

// Collects the ids to fetch first; *hasRef tells whether the segment holds a reference.
static const wchar_t * CollectSegment (const wchar_t * p, TArray<u32> * ids, bool * hasRef) {
    for (;;) {
        wchar_t w = *p;
        if (w == TERM_FINAL || w == TERM_INTERMEDIATE)
            return p + 1;
        if (w == CONCAT_LITERAL) {
            p = SkipLiteralValid(p + 1);
            continue;
        }
        PendingRef ref;
        p             = ReadRef(p, &ref);
        *hasRef       = true;
        bool innerRef = false;
        while (*p > CONCAT_LITERAL) {
            wchar_t param = *p++;
            if (TextIsParamSegment(param))
                p = CollectSegment(p, ids, &innerRef);
            else if (TextIsParamLiteral(param))
                p = SkipLiteralValid(p);
            else
                ReadValid(&p);
        }
        if (!innerRef && ids)
            ids->Add(ref.id);
    }
}

const wchar_t * TextCollectIds (TextContext * context, const wchar_t * begin, const wchar_t * term,
                                TArray<u32> * ids) {
    (void)context;
    (void)term;
    bool hasRef = false;
    return CollectSegment(begin, ids, &hasRef);
}

static const wchar_t * KeySegment (const wchar_t * p, u32 stringId, u64 * key) {
    for (;;) {
        wchar_t w = *p;
        if (w == TERM_FINAL || w == TERM_INTERMEDIATE)
            return p + 1;
        if (w == CONCAT_LITERAL) {
            p = SkipLiteralValid(p + 1);
            continue;
        }
        PendingRef ref;
        p = ReadRef(p, &ref);
        if (ref.id == stringId)
            *key = ref.key;
        while (*p > CONCAT_LITERAL) {
            wchar_t param = *p++;
            if (TextIsParamSegment(param))
                p = KeySegment(p, stringId, key);
            else if (TextIsParamLiteral(param))
                p = SkipLiteralValid(p);
            else
                ReadValid(&p);
        }
    }
}

const wchar_t * TextFindKey (TextContext * context, const wchar_t * begin, const wchar_t * term, u32 stringId,
                             u64 * key) {
    (void)context;
    (void)term;
    *key = 0;
    return KeySegment(begin, stringId, key);
}

static void FormatNumber (TextBuffer * out, u32 value) {
    wchar_t  digits[10];
    unsigned count = 0;
    u32      v     = value;
    do {
        digits[count++] = (wchar_t)(L'0' + v % 10);
        v /= 10;
    } while (v);
    for (unsigned i = count; i-- > 0;) {
        out->Add(digits[i]);
        if (i && !(i % 3))
            out->Append(L"[sep]", 5);
    }
    if (value == 1)
        out->Append(L"[sing]", 6);
    else
        out->Append(L"[plur]", 6);
}

// The parameter of the kind, or null.
static const wchar_t * FindParam (const wchar_t * params, unsigned kind) {
    const wchar_t * p = params;
    while (*p > CONCAT_LITERAL) {
        wchar_t param = *p++;
        if ((unsigned)(param - WORD_VALUE_BASE) == kind)
            return p;
        if (TextIsParamSegment(param)) {
            bool ignored = false;
            p            = CollectSegment(p, nullptr, &ignored);
        } else if (TextIsParamLiteral(param)) {
            p = SkipLiteralValid(p);
        } else {
            ReadValid(&p);
        }
    }
    return nullptr;
}

static void FormatString (TextBuffer * out, const wchar_t * text, const wchar_t * params) {
    while (*text) {
        if (*text != L'%') {
            out->Add(*text++);
            continue;
        }
        if (text[1] == L'%') {
            out->Add(L'%');
            text += 2;
            continue;
        }
        const wchar_t * close = text + 1;
        while (*close && *close != L'%')
            ++close;
        if (!*close)
            return;
        unsigned kind = 0;
        if (close - text == 5 && !StrCmpI(text + 1, L"num", 3) && text[4] >= L'1' && text[4] <= L'6')
            kind = text[4] - L'0';
        else if (close - text == 5 && !StrCmpI(text + 1, L"str", 3) && text[4] >= L'1' && text[4] <= L'3')
            kind = 6 + (text[4] - L'0');
        if (kind) {
            if (const wchar_t * p = FindParam(params, kind)) {
                if (kind <= TEXT_PARAM_NUM6)
                    FormatNumber(out, (u32)ReadValid(&p));
                else
                    while (*p != TERM_INTERMEDIATE)
                        out->Add(*p++);
            } else if (kind > TEXT_PARAM_NUM6) {
                if (const wchar_t * p = FindParam(params, kind + 3)) {
                    while (*p != TERM_INTERMEDIATE) {
                        ASSERT_TEXT(*p == CONCAT_LITERAL, "*data == CONCAT_LITERAL");
                        for (++p; *p != TERM_INTERMEDIATE; ++p)
                            out->Add(*p);
                        ++p;
                    }
                }
            }
        }
        text = close + 1;
    }
}

// One pass; *substituted tells the caller that a substitution happened in the segment.
static const wchar_t * SubstituteSegment (const wchar_t * p, u32 stringId, const wchar_t * text, TextBuffer * out,
                                          TArray<u32> * ids, bool * substituted, bool * hasRef) {
    bool afterLiteral = true;
    for (;;) {
        wchar_t w = *p;
        if (w == TERM_FINAL || w == TERM_INTERMEDIATE) {
            out->Add(w);
            return p + 1;
        }
        if (w == CONCAT_LITERAL) {
            const wchar_t * end = SkipLiteralValid(p + 1);
            out->Append(p, (unsigned)(end - p));
            p            = end;
            afterLiteral = true;
            continue;
        }
        PendingRef ref;
        p = ReadRef(p, &ref);
        // Whether its segment parameters still hold references.
        bool            innerRef = false;
        const wchar_t * end      = p;
        while (*end > CONCAT_LITERAL) {
            wchar_t param = *end++;
            if (TextIsParamSegment(param))
                end = CollectSegment(end, nullptr, &innerRef);
            else if (TextIsParamLiteral(param))
                end = SkipLiteralValid(end);
            else
                ReadValid(&end);
        }
        if (ref.id == stringId && !innerRef) {
            out->Add(CONCAT_LITERAL);
            FormatString(out, text, ref.params);
            out->Add(TERM_INTERMEDIATE);
            *substituted = true;
            p            = end;
            afterLiteral = true;
            continue;
        }
        *hasRef = true;
        if (!afterLiteral || *ref.start == CONCAT_CODED)
            out->Add(CONCAT_CODED);
        const wchar_t * idStart = ref.start + (*ref.start == CONCAT_CODED);
        out->Append(idStart, (unsigned)(ref.params - idStart));
        bool innerSubstituted = false;
        bool innerStillRef    = false;
        while (*p > CONCAT_LITERAL) {
            wchar_t param = *p++;
            out->Add(param);
            if (TextIsParamSegment(param)) {
                p = SubstituteSegment(p, stringId, text, out, ids, &innerSubstituted, &innerStillRef);
            } else {
                const wchar_t * start = p;
                if (TextIsParamLiteral(param))
                    p = SkipLiteralValid(p);
                else
                    ReadValid(&p);
                out->Append(start, (unsigned)(p - start));
            }
        }
        if (innerSubstituted && !innerStillRef)
            ids->Add(ref.id);
        afterLiteral = false;
    }
}

const wchar_t * TextSubstitute (TextContext * context, const wchar_t * begin, const wchar_t * term, u32 stringId,
                                const wchar_t * text, TextBuffer * out, TArray<u32> * ids) {
    (void)context;
    (void)term;
    bool substituted = false;
    bool hasRef      = false;
    return SubstituteSegment(begin, stringId, text, out, ids, &substituted, &hasRef);
}

static const wchar_t * ResolveSegment (const wchar_t * p, unsigned firstKind, unsigned lastKind,
                                       TextResolveFunc resolve, TextBuffer * out) {
    for (;;) {
        wchar_t w = *p;
        if (w == TERM_FINAL || w == TERM_INTERMEDIATE) {
            out->Add(w);
            return p + 1;
        }
        if (w == CONCAT_LITERAL) {
            const wchar_t * end = SkipLiteralValid(p + 1);
            out->Append(p, (unsigned)(end - p));
            p = end;
            continue;
        }
        PendingRef ref;
        p = ReadRef(p, &ref);
        out->Append(ref.start, (unsigned)(p - ref.start));
        while (*p > CONCAT_LITERAL) {
            wchar_t  param = *p++;
            unsigned kind  = param - WORD_VALUE_BASE;
            if (TextIsParamSegment(param)) {
                out->Add(param);
                p = ResolveSegment(p, firstKind, lastKind, resolve, out);
            } else if (TextIsParamLiteral(param)) {
                const wchar_t * start = p;
                p                     = SkipLiteralValid(p);
                out->Add(param);
                out->Append(start, (unsigned)(p - start));
            } else if (kind >= firstKind && kind <= lastKind) {
                const wchar_t * coded = resolve((u32)ReadValid(&p));
                if (coded) {
                    out->Add((wchar_t)(0x10A + kind - firstKind));
                    TextEncodeNested(out, coded);
                } else {
                    out->Add((wchar_t)(0x107 + kind - firstKind));
                    out->Add(TERM_INTERMEDIATE);
                }
            } else {
                const wchar_t * start = p;
                ReadValid(&p);
                out->Add(param);
                out->Append(start, (unsigned)(p - start));
            }
        }
    }
}

const wchar_t * TextResolveParams (TextContext * context, const wchar_t * begin, const wchar_t * term,
                                   unsigned firstKind, unsigned lastKind, TextResolveFunc resolve, TextBuffer * out) {
    (void)context;
    (void)term;
    return ResolveSegment(begin, firstKind, lastKind, resolve, out);
}
