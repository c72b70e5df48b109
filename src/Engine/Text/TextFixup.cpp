// TextFixup: the fix-up pass, the last step of every decode: it renders the bracketed tags that the string
// files and number formatting leave in a text (articles, plural endings, Korean particles, digit separators,
// bracket escapes) for one language, and removes the rest of the pass's markup.
#include "Engine/Text/TextInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/EvtGr.h"

//============================================================================
// Tags. The word table is the event engine's; a tag is told by the hash of
// its name, so the names live here once and are hashed on first use.
//============================================================================
enum ETag {
    TAG_AN, TAG_THE, TAG_S, TAG_LE, TAG_UN, TAG_X, TAG_AL,
    TAG_DER, TAG_DES, TAG_DEM, TAG_DEN, TAG_EIN, TAG_EINES, TAG_EINEM, TAG_EINEN,
    TAG_E, TAG_EN, TAG_ER, TAG_N,
    TAG_IL, TAG_A, TAG_I, TAG_HI, TAG_NONE_ENDING,
    TAG_EL, TAG_ES,
    TAG_KO_I_GA, TAG_KO_EUN_NEUN, TAG_KO_EUL_REUL, TAG_KO_GWA_WA, TAG_KO_EURO_RO,
    FIXUP_ESCAPE_AUTO_DIGIT_SEPARATOR, TAG_LBRACKET, TAG_RBRACKET, TAG_NULL,
    TAG_FORM, TAG_PLURAL_TEXT, TAG_PLURAL_PL,
    TAG_M, TAG_F, TAG_PM, TAG_PF, TAG_PN, TAG_P, TAG_PROPER, TAG_U, TAG_NOSEP,
    TAG_FORM_FEMININE, TAG_FORM_MASCULINE,
    TAG_PLUR, TAG_SING, TAG_B,
    TAG_COUNT,
    TAG_UNKNOWN = TAG_COUNT,
};

// The quoted tags' names end with their opening quote: the text between it
// and the closing quote is the tag's argument.
static const wchar_t * const s_tagNames[TAG_COUNT] = {
    L"an", L"the", L"s", L"le", L"un", L"x", L"al",
    L"der", L"des", L"dem", L"den", L"ein", L"eines", L"einem", L"einen",
    L"e", L"en", L"er", L"n",
    L"il", L"a", L"i", L"hi", L"_",
    L"el", L"es",
    L"\uC774\uAC00", L"\uC740\uB294", L"\uC744\uB97C", L"\uACFC\uC640", L"\uC73C\uB85C\uB85C",
    L"sep", L"lbracket", L"rbracket", L"null",
    L"f:\"", L"\"", L"pl:\"",
    L"m", L"f", L"pm", L"pf", L"pn", L"p", L"proper", L"u", L"nosep",
    L"ADCXTTHZ", L"GQDYOQC",
    L"plur", L"sing", L"b",
};

struct TagHashes {
    u32 hash[TAG_COUNT];
    TagHashes () {
        for (unsigned tag = 0; tag < TAG_COUNT; ++tag)
            hash[tag] = StrHashI(s_tagNames[tag]);
    }
};

static const TagHashes & Hashes () {
    static const TagHashes s_hashes;
    return s_hashes;
}

static ETag TagOf (const EventGrFixup * entry) {
    const TagHashes & hashes = Hashes();
    for (unsigned tag = 0; tag < TAG_COUNT; ++tag) {
        if (hashes.hash[tag] == entry->hash)
            return (ETag)tag;
    }
    return TAG_UNKNOWN;
}

enum {
    POSITION_BEHIND_WORD = 0,
    POSITION_WORD_START  = 1,
};

enum {
    LANGUAGE_ENGLISH = 0,
    LANGUAGE_KOREAN  = 1,
    LANGUAGE_FRENCH  = 2,
    LANGUAGE_GERMAN  = 3,
    LANGUAGE_ITALIAN = 4,
    LANGUAGE_SPANISH = 5,
};

//============================================================================
// Characters
//============================================================================
static bool IsWordChar (wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c >= 0xC0;
}

static bool IsDigit (wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Latin letters and the Latin-1 letters: the only ones whose sound the rules ask about.
static wchar_t Lower (wchar_t c) {
    if (c >= L'A' && c <= L'Z')
        return (wchar_t)(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return (wchar_t)(c + 0x20);
    return c;
}

//============================================================================
// Splitting
//============================================================================
static void AddSpan (TextContext * context, const wchar_t * start, const wchar_t * end, u32 type) {
    TextSpan span;
    span.start     = start;
    span.end       = end;
    span.spanType  = type;
    span.fixupData = nullptr;
    context->m_spanArray.Add(span);
}

// Every read stops at the text's 0: a tag or markup without its closing
// character, or a backslash with nothing behind it, ends with the text.
static void TextFixupSplit (TextContext * context, const wchar_t * text) {
    const wchar_t * runStart = nullptr;
    u32             runType  = SPAN_TYPE_OTHER;
    const wchar_t * p        = text;
    while (*p) {
        const wchar_t * start = p;
        u32             type;
        if (*p == L'[' || *p == L'<') {
            wchar_t close = *p == L'[' ? L']' : L'>';
            type          = *p == L'[' ? SPAN_TYPE_FIXUP : SPAN_TYPE_MARKUP;
            ++p;
            while (*p && *p != close)
                ++p;
            if (*p)
                ++p;
        } else if (*p == L'\\') {
            type = SPAN_TYPE_OTHER;
            ++p;
            if (*p)
                ++p;
        } else {
            type = IsWordChar(*p) ? SPAN_TYPE_WORD : SPAN_TYPE_OTHER;
            ++p;
        }
        // Characters of one type join the run; each tag is a run of its own.
        if (runStart && runType == type && type != SPAN_TYPE_FIXUP)
            continue;
        if (runStart)
            AddSpan(context, runStart, start - 1, runType);
        runStart = start;
        runType  = type;
    }
    if (runStart)
        AddSpan(context, runStart, p - 1, runType);
}

//============================================================================
// Look-up
//============================================================================
// The tag's name, and for a quoted tag the text between its quotes.
struct TagName {
    const wchar_t * name;
    unsigned        nameChars;
    const wchar_t * quoted;         // null: no quoted text
    unsigned        quotedChars;
    bool            valid;          // false: no name can match
};

static TagName NameOf (const TextSpan & span) {
    const wchar_t * content = span.start + 1;
    bool            closed  = span.end > span.start && *span.end == L']';
    const wchar_t * stop    = closed ? span.end : span.end + 1;   // one past the content
    unsigned        chars   = (unsigned)(stop - content);

    TagName result = { content, chars, nullptr, 0, true };
    if (closed && chars >= 2 && stop[-1] == L'"') {
        const wchar_t * quote = content;
        while (*quote != L'"')
            ++quote;
        result.nameChars   = (unsigned)(quote - content) + 1;
        result.quoted      = quote + 1;
        result.quotedChars = (unsigned)(stop - 1 - result.quoted);
        // The opening quote closing the tag as well leaves no quoted text.
        if (quote == stop - 1)
            result.valid = false;
    } else if (chars && content[chars - 1] == L'"') {
        // A quoted tag's name must be followed by its text and closing quote.
        result.valid = false;
    }
    return result;
}

static void LogUnknown (const TextSpan & span, const wchar_t * text, u32 hash, unsigned language,
                        unsigned position) {
    wchar_t  tag[16];
    unsigned chars = 0;
    for (const wchar_t * p = span.start; p <= span.end && chars < arrsize(tag) - 1; ++p)
        tag[chars++] = *p;
    tag[chars] = 0;
    // The text is chat-controlled and decoded again every time it is shown.
    LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Invalid text fixup %S hash %u language %u position %u", tag, hash,
                 language, position);
    LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "in text string \"%S\"", text);
}

static void LookUpSpans (TextContext * context, const wchar_t * text, unsigned language) {
    TArray<TextSpan> & spans = context->m_spanArray;
    for (unsigned i = 0; i < spans.Count(); ++i) {
        TextSpan & span = spans[i];
        if (span.spanType != SPAN_TYPE_FIXUP)
            continue;
        unsigned position = POSITION_WORD_START;
        if (i && (spans[i - 1].spanType == SPAN_TYPE_WORD || spans[i - 1].spanType == SPAN_TYPE_FIXUP))
            position = POSITION_BEHIND_WORD;
        TagName              name  = NameOf(span);
        u32                  hash  = StrHashI(name.name, name.nameChars);
        const EventGrFixup * entry = nullptr;
        if (name.valid) {
            entry = EventGrFindEntry(hash, language, position);
            if (!entry && language != LANGUAGE_ENGLISH)
                entry = EventGrFindEntry(hash, LANGUAGE_ENGLISH, position);
        }
        if (entry && TagOf(entry) == TAG_UNKNOWN)
            entry = nullptr;
        if (!entry) {
            LogUnknown(span, text, hash, language, position);
            span.spanType = SPAN_TYPE_OTHER;
            continue;
        }
        span.fixupData = entry;
    }
}

//============================================================================
// Rendering
//============================================================================
struct FixupPass {
    TextSpan *   spans;
    unsigned     count;
    TextBuffer * out;
    unsigned     outStart;      // what the output held before the pass: never changed
    unsigned     language;
    unsigned     gender;
};

static void Write (FixupPass * pass, const wchar_t * str, unsigned chars) {
    pass->out->Append(str, chars);
}

static void Write (FixupPass * pass, const wchar_t * str) {
    Write(pass, str, StrLen(str));
}

// Removes the last character written by the pass.
static void Pop (FixupPass * pass) {
    if (pass->out->Count() > pass->outStart)
        pass->out->SetCount(pass->out->Count() - 1);
}

static wchar_t LastWritten (const FixupPass * pass) {
    return pass->out->Count() > pass->outStart ? (*pass->out)[pass->out->Count() - 1] : 0;
}

// Removes the word that ends the output: back to the last separator character.
static void DeleteLastWord (FixupPass * pass) {
    while (pass->out->Count() > pass->outStart && IsWordChar((*pass->out)[pass->out->Count() - 1]))
        pass->out->SetCount(pass->out->Count() - 1);
}

static void CopySpan (FixupPass * pass, const TextSpan & span) {
    for (const wchar_t * p = span.start; p <= span.end; ++p) {
        wchar_t c = *p;
        if (c == TERM_INTERMEDIATE || c == CONCAT_LITERAL)
            continue;
        if (c == L'\\') {
            // An escape at the very end has nothing to show, and one before
            // the word that frames a literal run escapes nothing: the word
            // stays out of the text (a literal ending in a backslash would
            // otherwise bring a control unit into it).
            if (p == span.end)
                break;
            if (p[1] == TERM_INTERMEDIATE || p[1] == CONCAT_LITERAL)
                continue;
            c = *++p;
        }
        pass->out->Add(c);
    }
}

static ETag SpanTag (const TextSpan & span) {
    return span.spanType == SPAN_TYPE_FIXUP ? TagOf(span.fixupData) : TAG_UNKNOWN;
}

static u32 SpanKind (const TextSpan & span) {
    return span.fixupData->kind;
}

static bool IsMarker (const TextSpan & span, ETag tag) {
    return span.spanType == SPAN_TYPE_FIXUP && SpanKind(span) == FIXUP_TYPE_MARKER && SpanTag(span) == tag;
}

// Articles and boundaries end the scans of a noun phrase.
static bool EndsPhrase (const TextSpan & span) {
    return span.spanType == SPAN_TYPE_FIXUP &&
           (SpanKind(span) == FIXUP_TYPE_ARTICLE || SpanKind(span) == FIXUP_TYPE_BOUNDARY);
}

static bool IsNonDigitWord (const TextSpan & span) {
    return span.spanType == SPAN_TYPE_WORD && !IsDigit(span.start[0]);
}

//============================================================================
// Scans
//============================================================================
static bool PluralTest (const FixupPass * pass, unsigned index) {
    for (unsigned i = index; i-- > 0;) {
        const TextSpan & span = pass->spans[i];
        if (span.spanType != SPAN_TYPE_FIXUP)
            continue;
        if (EndsPhrase(span))
            return false;
        if (SpanKind(span) != FIXUP_TYPE_MARKER)
            continue;
        switch (SpanTag(span)) {
            case TAG_PM:
            case TAG_PF:
            case TAG_PN:
            case TAG_P:
            case TAG_PLUR: return true;
            case TAG_SING: return false;
            default: break;
        }
    }
    return false;
}

static bool ArticleIsPlural (const FixupPass * pass, unsigned index) {
    bool wordPassed = false;
    for (unsigned i = index + 1; i < pass->count; ++i) {
        const TextSpan & span = pass->spans[i];
        wordPassed |= IsNonDigitWord(span);
        if (span.spanType != SPAN_TYPE_FIXUP)
            continue;
        if (EndsPhrase(span))
            return false;
        if (SpanKind(span) != FIXUP_TYPE_MARKER)
            continue;
        switch (SpanTag(span)) {
            case TAG_PM:
            case TAG_PF:
            case TAG_PN:
            case TAG_P: return true;
            case TAG_PLUR: return !wordPassed;
            case TAG_SING: return false;
            default: break;
        }
    }
    return false;
}

enum EGender {
    GENDER_MASCULINE,
    GENDER_FEMININE,
    GENDER_NEUTER,
    GENDER_PLURAL_MASCULINE,
    GENDER_PLURAL_FEMININE,
    GENDER_PLURAL_NEUTER,
};

// The gender a marker gives, or -1 for other spans.
static int MarkerGender (const TextSpan & span) {
    if (span.spanType != SPAN_TYPE_FIXUP || SpanKind(span) != FIXUP_TYPE_MARKER)
        return -1;
    switch (SpanTag(span)) {
        case TAG_M: return GENDER_MASCULINE;
        case TAG_F: return GENDER_FEMININE;
        case TAG_N: return GENDER_NEUTER;
        case TAG_PM: return GENDER_PLURAL_MASCULINE;
        case TAG_PF: return GENDER_PLURAL_FEMININE;
        case TAG_PN: return GENDER_PLURAL_NEUTER;
        default: return -1;
    }
}

static EGender Singular (int gender) {
    return (EGender)(gender >= GENDER_PLURAL_MASCULINE ? gender - GENDER_PLURAL_MASCULINE : gender);
}

// Masculine, feminine or neuter, the number set aside.
static EGender ArticleGender (const FixupPass * pass, unsigned index) {
    for (unsigned i = index + 1; i < pass->count; ++i) {
        const TextSpan & span = pass->spans[i];
        if (EndsPhrase(span))
            break;
        int gender = MarkerGender(span);
        if (gender >= 0)
            return Singular(gender);
    }
    return GENDER_NEUTER;
}

// The gender with its number: the plural markers, "p" and "plur" before the
// gender marker make it plural, "sing" singular again.
static EGender ArticleGenderNumber (const FixupPass * pass, unsigned index) {
    bool plural     = false;
    bool wordPassed = false;
    for (unsigned i = index + 1; i < pass->count; ++i) {
        const TextSpan & span = pass->spans[i];
        wordPassed |= IsNonDigitWord(span);
        if (EndsPhrase(span))
            break;
        int gender = MarkerGender(span);
        if (gender >= 0) {
            if (plural && gender < GENDER_PLURAL_MASCULINE)
                gender += GENDER_PLURAL_MASCULINE;
            return (EGender)gender;
        }
        if (IsMarker(span, TAG_P))
            plural = true;
        else if (IsMarker(span, TAG_PLUR))
            plural = !wordPassed;
        else if (IsMarker(span, TAG_SING))
            plural = false;
    }
    return GENDER_NEUTER;
}

// Whether the marker follows the article within its phrase.
static bool ArticleHas (const FixupPass * pass, unsigned index, ETag marker) {
    for (unsigned i = index + 1; i < pass->count; ++i) {
        const TextSpan & span = pass->spans[i];
        if (EndsPhrase(span))
            return false;
        if (IsMarker(span, marker))
            return true;
    }
    return false;
}

// The first word after the article, or null.
static const TextSpan * NextWord (const FixupPass * pass, unsigned index) {
    for (unsigned i = index + 1; i < pass->count; ++i) {
        if (pass->spans[i].spanType == SPAN_TYPE_WORD)
            return &pass->spans[i];
    }
    return nullptr;
}

static wchar_t NextWordSound (const FixupPass * pass, unsigned index) {
    const TextSpan * word = NextWord(pass, index);
    return word ? Lower(word->start[0]) : 0;
}

// The article writes nothing, and the blank behind it goes too.
static void Drop (FixupPass * pass, unsigned index) {
    if (index + 1 >= pass->count)
        return;
    TextSpan & next = pass->spans[index + 1];
    if (next.spanType == SPAN_TYPE_OTHER && next.start <= next.end && next.start[0] == L' ')
        ++next.start;
}

//============================================================================
// Common rules
//============================================================================
static void RenderSeparator (FixupPass * pass, unsigned index) {
    for (unsigned i = index; i-- > 0;) {
        const TextSpan & span = pass->spans[i];
        if (span.spanType == SPAN_TYPE_OTHER)
            break;
        if (span.spanType != SPAN_TYPE_FIXUP)
            continue;
        if (SpanKind(span) == FIXUP_TYPE_BOUNDARY)
            break;
        if (IsMarker(span, TAG_NOSEP))
            return;
    }
    switch (pass->language) {
        case LANGUAGE_FRENCH:
        case LANGUAGE_GERMAN:
        case LANGUAGE_ITALIAN:
        case LANGUAGE_SPANISH: Write(pass, L"."); break;
        default: Write(pass, L","); break;
    }
}

static void ReplaceLastWord (FixupPass * pass, const TextSpan & span) {
    TagName name = NameOf(span);
    ASSERT(name.quoted);
    DeleteLastWord(pass);
    Write(pass, name.quoted, name.quotedChars);
}

static void RenderForm (FixupPass * pass, const TextSpan & span) {
    bool forced = pass->gender == 1;
    for (unsigned i = 0; i < pass->count; ++i) {
        if (IsMarker(pass->spans[i], TAG_FORM_FEMININE)) {
            forced = true;
            break;
        }
        if (IsMarker(pass->spans[i], TAG_FORM_MASCULINE)) {
            forced = false;
            break;
        }
    }
    if (forced)
        ReplaceLastWord(pass, span);
}

// True when the tag was one of the rules for every language.
static bool RenderCommon (FixupPass * pass, unsigned index) {
    const TextSpan & span = pass->spans[index];
    switch (SpanTag(span)) {
        case TAG_LBRACKET: Write(pass, L"["); return true;
        case TAG_RBRACKET: Write(pass, L"]"); return true;
        case FIXUP_ESCAPE_AUTO_DIGIT_SEPARATOR: RenderSeparator(pass, index); return true;
        case TAG_PLURAL_TEXT:
        case TAG_PLURAL_PL:
            if (PluralTest(pass, index))
                ReplaceLastWord(pass, span);
            return true;
        case TAG_FORM: RenderForm(pass, span); return true;
        default: break;
    }
    // Markers, boundaries and "null" write nothing.
    u32 kind = SpanKind(span);
    return kind == FIXUP_TYPE_MARKER || kind == FIXUP_TYPE_BOUNDARY || kind == FIXUP_TYPE_ESCAPE;
}

//============================================================================
// Language rules
//============================================================================
static void RenderEnglish (FixupPass * pass, unsigned index, ETag tag) {
    switch (tag) {
        case TAG_S:
            if (PluralTest(pass, index))
                Write(pass, L"s");
            break;
        case TAG_THE:
            if (ArticleHas(pass, index, TAG_U) || ArticleHas(pass, index, TAG_PROPER))
                Drop(pass, index);
            else
                Write(pass, L"the");
            break;
        case TAG_AN: {
            if (ArticleHas(pass, index, TAG_U) || ArticleHas(pass, index, TAG_PROPER)) {
                Drop(pass, index);
                break;
            }
            if (!NextWord(pass, index)) {
                Write(pass, L"a(n)");
                break;
            }
            switch (NextWordSound(pass, index)) {
                case L'a':
                case L'e':
                case L'i':
                case L'o':
                case L'u':
                case L'8': Write(pass, L"an"); break;
                default: Write(pass, L"a"); break;
            }
            break;
        }
        default: break;
    }
}

static bool FrenchElides (wchar_t c) {
    return c == L'a' || c == L'e' || c == L'i' || c == L'o' || c == L'u' || c == L'y';
}

static void RenderFrenchLe (FixupPass * pass, unsigned index) {
    if (ArticleIsPlural(pass, index)) {
        Write(pass, L"les");
        return;
    }
    if (FrenchElides(NextWordSound(pass, index))) {
        Write(pass, L"l'");
        Drop(pass, index);
        return;
    }
    static const wchar_t * const s_forms[] = { L"le", L"la", L"le(la)" };
    Write(pass, s_forms[ArticleGender(pass, index)]);
}

static void RenderFrench (FixupPass * pass, unsigned index, ETag tag) {
    switch (tag) {
        case TAG_S:
        case TAG_X:
            if (PluralTest(pass, index))
                Write(pass, tag == TAG_S ? L"s" : L"x");
            break;
        case TAG_AL:
            if (PluralTest(pass, index) && LastWritten(pass) == L'l') {
                Pop(pass);
                Write(pass, L"ux");
            }
            break;
        case TAG_UN:
            if (ArticleHas(pass, index, TAG_U)) {
                Drop(pass, index);
            } else if (ArticleHas(pass, index, TAG_PROPER)) {
                RenderFrenchLe(pass, index);
            } else if (ArticleIsPlural(pass, index)) {
                Write(pass, L"des");
            } else {
                static const wchar_t * const s_forms[] = { L"un", L"une", L"un(e)" };
                Write(pass, s_forms[ArticleGender(pass, index)]);
            }
            break;
        case TAG_LE:
            if (ArticleHas(pass, index, TAG_U))
                Drop(pass, index);
            else
                RenderFrenchLe(pass, index);
            break;
        default: break;
    }
}

static void RenderGerman (FixupPass * pass, unsigned index, ETag tag) {
    switch (tag) {
        case TAG_E:
        case TAG_EN:
        case TAG_ER:
        case TAG_N:
        case TAG_S:
            if (PluralTest(pass, index))
                Write(pass, s_tagNames[tag]);
            return;
        default: break;
    }
    if (ArticleHas(pass, index, TAG_U)) {
        Drop(pass, index);
        return;
    }
    // A proper name takes the definite article of the same case.
    if (ArticleHas(pass, index, TAG_PROPER)) {
        switch (tag) {
            case TAG_EIN: tag = TAG_DER; break;
            case TAG_EINEN: tag = TAG_DEN; break;
            case TAG_EINEM: tag = TAG_DEM; break;
            case TAG_EINES: tag = TAG_DES; break;
            default: break;
        }
    }
    bool    plural = ArticleIsPlural(pass, index);
    EGender gender = ArticleGender(pass, index);
    ASSERT(gender <= GENDER_NEUTER);
    const wchar_t * word = nullptr;     // null: no article
    switch (tag) {
        case TAG_DER: {
            static const wchar_t * const s_forms[] = { L"der", L"die", L"das" };
            word = plural ? L"die" : s_forms[gender];
            break;
        }
        case TAG_DEN: {
            static const wchar_t * const s_forms[] = { L"den", L"die", L"das" };
            word = plural ? L"die" : s_forms[gender];
            break;
        }
        case TAG_DEM: word = plural ? L"den" : gender == GENDER_FEMININE ? L"der" : L"dem"; break;
        case TAG_DES: word = plural || gender == GENDER_FEMININE ? L"der" : L"des"; break;
        case TAG_EIN: word = plural ? nullptr : gender == GENDER_FEMININE ? L"eine" : L"ein"; break;
        case TAG_EINEN: {
            static const wchar_t * const s_forms[] = { L"einen", L"eine", L"ein" };
            word = plural ? nullptr : s_forms[gender];
            break;
        }
        case TAG_EINEM: word = plural ? nullptr : gender == GENDER_FEMININE ? L"einer" : L"einem"; break;
        case TAG_EINES: word = plural ? nullptr : gender == GENDER_FEMININE ? L"einer" : L"eines"; break;
        default: return;
    }
    if (word)
        Write(pass, word);
    else
        Drop(pass, index);
}

static bool ItalianVowel (wchar_t c) {
    switch (c) {
        case L'a': case L'e': case L'i': case L'o': case L'u':
        case 0xE0: case 0xE4:      // a with grave, diaeresis
        case 0xE8: case 0xEB:      // e
        case 0xEC: case 0xEF:      // i
        case 0xF2: case 0xF6:      // o
        case 0xF9: case 0xFC:      // u
            return true;
        default: return false;
    }
}

enum {
    ITALIAN_CONSONANT = 0,
    ITALIAN_VOWEL     = 1,
    ITALIAN_IMPURE    = 2,      // s and a consonant, z, x, gn, pn, ps, i and a vowel
    ITALIAN_NO_WORD   = 3,
};

static unsigned ItalianSound (const FixupPass * pass, unsigned index) {
    const TextSpan * word = NextWord(pass, index);
    if (!word)
        return ITALIAN_NO_WORD;
    wchar_t first  = Lower(word->start[0]);
    wchar_t second = word->start < word->end ? Lower(word->start[1]) : 0;
    if ((first == L'i' || first == 0xEC || first == 0xEF) && ItalianVowel(second))
        return ITALIAN_IMPURE;
    if (ItalianVowel(first) || first == L'h' || first == L'y')
        return ITALIAN_VOWEL;
    if ((first == L's' && second && !ItalianVowel(second)) || first == L'z' || first == L'x' ||
        (first == L'g' && second == L'n') || (first == L'p' && (second == L'n' || second == L's')))
        return ITALIAN_IMPURE;
    return ITALIAN_CONSONANT;
}

static void RenderItalianIl (FixupPass * pass, unsigned index) {
    unsigned sound  = ItalianSound(pass, index);
    EGender  gender = ArticleGenderNumber(pass, index);
    if (sound == ITALIAN_NO_WORD)
        return;
    if (gender == GENDER_PLURAL_FEMININE) {
        Write(pass, L"le");
        return;
    }
    switch (sound) {
        case ITALIAN_CONSONANT:
            Write(pass, gender == GENDER_FEMININE ? L"la" : gender == GENDER_PLURAL_MASCULINE ? L"i" : L"il");
            break;
        case ITALIAN_VOWEL:
            if (gender == GENDER_PLURAL_MASCULINE) {
                Write(pass, L"gli");
            } else {
                Write(pass, L"l'");
                Drop(pass, index);
            }
            break;
        default:
            Write(pass, gender == GENDER_FEMININE ? L"la" : gender == GENDER_PLURAL_MASCULINE ? L"gli" : L"lo");
            break;
    }
}

static void RenderItalianUn (FixupPass * pass, unsigned index) {
    unsigned sound  = ItalianSound(pass, index);
    EGender  gender = ArticleGenderNumber(pass, index);
    if (sound == ITALIAN_NO_WORD)
        return;
    if (gender == GENDER_PLURAL_FEMININE) {
        Write(pass, L"delle");
        return;
    }
    switch (sound) {
        case ITALIAN_CONSONANT:
            Write(pass, gender == GENDER_FEMININE ? L"una" : gender == GENDER_PLURAL_MASCULINE ? L"dei" : L"un");
            break;
        case ITALIAN_VOWEL:
            if (gender == GENDER_FEMININE) {
                Write(pass, L"un'");
                Drop(pass, index);
            } else {
                Write(pass, gender == GENDER_PLURAL_MASCULINE ? L"degli" : L"un");
            }
            break;
        default:
            Write(pass, gender == GENDER_FEMININE ? L"una" : gender == GENDER_PLURAL_MASCULINE ? L"degli" : L"uno");
            break;
    }
}

static void RenderItalian (FixupPass * pass, unsigned index, ETag tag) {
    switch (tag) {
        case TAG_E:
        case TAG_A:
        case TAG_I:
        case TAG_HI:
        case TAG_NONE_ENDING:
            if (PluralTest(pass, index) && ItalianVowel(Lower(LastWritten(pass)))) {
                Pop(pass);
                if (tag != TAG_NONE_ENDING)
                    Write(pass, s_tagNames[tag]);
            }
            break;
        case TAG_IL:
            if (ArticleHas(pass, index, TAG_U))
                Drop(pass, index);
            else
                RenderItalianIl(pass, index);
            break;
        case TAG_UN:
            if (ArticleHas(pass, index, TAG_U))
                Drop(pass, index);
            else if (ArticleHas(pass, index, TAG_PROPER))
                RenderItalianIl(pass, index);
            else
                RenderItalianUn(pass, index);
            break;
        default: break;
    }
}

static void RenderSpanish (FixupPass * pass, unsigned index, ETag tag) {
    switch (tag) {
        case TAG_S:
        case TAG_ES:
            if (PluralTest(pass, index))
                Write(pass, s_tagNames[tag]);
            return;
        case TAG_EL:
        case TAG_UN: break;
        default: return;
    }
    if (ArticleHas(pass, index, TAG_U)) {
        Drop(pass, index);
        return;
    }
    if (tag == TAG_UN && ArticleHas(pass, index, TAG_PROPER))
        tag = TAG_EL;
    EGender gender = ArticleGenderNumber(pass, index);
    bool    el     = tag == TAG_EL;
    switch (gender) {
        case GENDER_PLURAL_FEMININE: Write(pass, el ? L"las" : L"unas"); break;
        case GENDER_FEMININE: Write(pass, el ? L"la" : L"una"); break;
        case GENDER_PLURAL_MASCULINE: Write(pass, el ? L"los" : L"unos"); break;
        default: Write(pass, el ? L"el" : L"un"); break;
    }
}

enum {
    KOREAN_CONSONANT = 0,   // ends in a consonant
    KOREAN_VOWEL     = 1,
    KOREAN_UNKNOWN   = 3,
};

static unsigned KoreanSound (const FixupPass * pass, unsigned index) {
    for (unsigned i = index; i-- > 0;) {
        const TextSpan & span = pass->spans[i];
        if (span.spanType != SPAN_TYPE_WORD)
            continue;
        wchar_t last = *span.end;
        if (last >= 0xAC00 && last <= 0xD7A3)
            return (last - 0xAC00) % 28 ? KOREAN_CONSONANT : KOREAN_VOWEL;
        switch (last) {
            case L'0': case L'1': case L'3': case L'6': case L'7': case L'8': return KOREAN_CONSONANT;
            case L'2': case L'4': case L'5': case L'9': return KOREAN_VOWEL;
            default: return KOREAN_UNKNOWN;
        }
    }
    return KOREAN_UNKNOWN;
}

static void RenderKorean (FixupPass * pass, unsigned index, ETag tag) {
    // Behind a final consonant, behind a vowel, and both when the sound is unknown.
    static const wchar_t * const s_particles[][3] = {
        { L"\uC774", L"\uAC00", L"\uC774(\uAC00)" },                           // i / ga
        { L"\uC740", L"\uB294", L"\uC740(\uB294)" },                           // eun / neun
        { L"\uC744", L"\uB97C", L"\uC744(\uB97C)" },                           // eul / reul
        { L"\uACFC", L"\uC640", L"\uACFC(\uC640)" },                           // gwa / wa
        { L"\uC73C\uB85C", L"\uB85C", L"(\uC73C)\uB85C" },                     // euro / ro
    };
    if (tag < TAG_KO_I_GA || tag > TAG_KO_EURO_RO)
        return;
    unsigned sound = KoreanSound(pass, index);
    unsigned form  = sound == KOREAN_UNKNOWN ? 2 : sound;
    Write(pass, s_particles[tag - TAG_KO_I_GA][form]);
}

static void RenderFixup (FixupPass * pass, unsigned index) {
    if (RenderCommon(pass, index))
        return;
    const TextSpan & span = pass->spans[index];
    ETag             tag  = SpanTag(span);
    switch (span.fixupData->language) {
        case LANGUAGE_ENGLISH: RenderEnglish(pass, index, tag); break;
        case LANGUAGE_KOREAN: RenderKorean(pass, index, tag); break;
        case LANGUAGE_FRENCH: RenderFrench(pass, index, tag); break;
        case LANGUAGE_GERMAN: RenderGerman(pass, index, tag); break;
        case LANGUAGE_ITALIAN: RenderItalian(pass, index, tag); break;
        case LANGUAGE_SPANISH: RenderSpanish(pass, index, tag); break;
        default: break;
    }
}

//============================================================================
// The pass
//============================================================================
void TextFixupRun (TextContext * context, TextBuffer * out, const wchar_t * text, unsigned language,
                   unsigned gender) {
    ASSERT(context && out && text);
    ASSERT(language < TEXT_LANGUAGES);
    ASSERT(!context->m_spanArray.Count());

    TextFixupSplit(context, text);
    LookUpSpans(context, text, language);

    FixupPass pass;
    pass.spans    = context->m_spanArray.Data();
    pass.count    = context->m_spanArray.Count();
    pass.out      = out;
    pass.outStart = out->Count();
    pass.language = language;
    pass.gender   = gender;
    for (unsigned i = 0; i < pass.count; ++i) {
        const TextSpan & span = pass.spans[i];
        if (span.spanType == SPAN_TYPE_FIXUP)
            RenderFixup(&pass, i);
        else
            CopySpan(&pass, span);
    }
    out->Add(0);
    context->m_spanArray.SetCount(0);
}
