// GmName: the rules a character name or an e-mail address must meet before it goes to a server.
// One frame validates every name mode; the modes differ only in how they class a character and in their end rules.
#include "Net/GameLib/GmName.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/CharTable.h"

//============================================================================
// Mode tables
//============================================================================
namespace {

struct NameModeRec {
    u32      rules;
    unsigned minChars;
    unsigned maxChars;
    unsigned maxChars2;
    u32      classMask;  // the classes a valid name of the mode can hold
};

const NameModeRec s_modes[NAME_MODES] = {
    { 0x77, 4, 16, 16, 0x4C },   // CHS
    { 0x77, 3, 16, 16, 0x4C },   // CHT
    { 0x3B, 3, 19, 31, 0x0E },   // ENGLISH
    { 0x77, 4, 16, 16, 0x3CE },  // JPN
    { 0x17, 3, 19, 31, 0x3E },   // Hangul
};

// The short-name check of every mode.
const u32      NAME_RULES_SHORT   = 0x73;
const unsigned NAME_SHORT_MIN     = 2;
const unsigned NAME_SHORT_MAX     = 4;
const unsigned NAME_OPTIONS_SHORT = 6;

const unsigned s_modeList[][2] = {
    { NAME_MODE_ENGLISH },
    { NAME_MODE_HANGUL, NAME_MODE_ENGLISH },
    { NAME_MODE_ENGLISH },
    { NAME_MODE_CHT, NAME_MODE_ENGLISH },
    { NAME_MODE_JPN, NAME_MODE_ENGLISH },
    { NAME_MODE_CHS, NAME_MODE_ENGLISH },
    { NAME_MODE_CHS, NAME_MODE_ENGLISH },
};
const unsigned s_modeListCount[] = { 1, 2, 1, 2, 2, 2, 2 };

//============================================================================
// Character classes
//============================================================================
enum : u32 {
    CLASS_OTHER     = 0x001,
    CLASS_SPACE     = 0x002,
    CLASS_LOWER     = 0x004,
    CLASS_UPPER     = 0x008,
    CLASS_DIGIT     = 0x010,
    CLASS_HANGUL    = 0x020,
    CLASS_IDEOGRAPH = 0x040,
    CLASS_KANA      = 0x080,
    CLASS_DOT       = 0x100,  // U+30FB, the katakana middle dot
    CLASS_LONG      = 0x200,  // U+30FC, the prolonged sound mark
    CLASS_SEQUENCE  = 0x400,  // mark: the class may not follow the one before it
    CLASS_ANY       = 0x3FF,
};

// Options of a validation.
enum : unsigned {
    OPTION_ONE_WORD       = 0x01,  // English: a single word is a whole name
    OPTION_CAPITALS_FREE  = 0x02,  // a capital may follow anything
    OPTION_SINGLE_WIDTH   = 0x04,  // ideographs and kana weigh one
};

struct CharClass {
    u32  cls;
    u32  predecessors;  // 0: refused wherever it stands
    bool doubleWidth;
};

inline bool IsUpper (wchar_t ch) { return ch >= L'A' && ch <= L'Z'; }
inline bool IsLower (wchar_t ch) { return ch >= L'a' && ch <= L'z'; }
inline bool IsDigit (wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

CharClass ClassifyEnglish (wchar_t ch, unsigned options) {
    if (ch == L' ')
        return { CLASS_SPACE, CLASS_ANY & ~CLASS_SPACE, false };
    if (IsUpper(ch)) {
        u32 preds = (options & OPTION_CAPITALS_FREE)
                        ? CLASS_OTHER | CLASS_SPACE | CLASS_LOWER | CLASS_UPPER
                        : CLASS_OTHER | CLASS_SPACE;
        return { CLASS_UPPER, preds, false };
    }
    if (IsLower(ch))
        return { CLASS_LOWER, CLASS_OTHER | CLASS_LOWER | CLASS_UPPER, false };
    if (IsDigit(ch))
        return { CLASS_DIGIT, 0, false };
    return { CLASS_OTHER, 0, false };
}

CharClass ClassifyChinese (wchar_t ch, unsigned options, u8 ideographBit) {
    if (ch >= CHAR_CJK_FIRST && ch <= CHAR_CJK_LAST) {
        if (CharGetCjkClass(ch) & ideographBit)
            return { CLASS_IDEOGRAPH, CLASS_ANY, true };
        return { CLASS_OTHER, 0, false };
    }
    if (IsUpper(ch)) {
        u32 preds = (options & OPTION_CAPITALS_FREE)
                        ? CLASS_OTHER | CLASS_SPACE | CLASS_LOWER | CLASS_UPPER | CLASS_IDEOGRAPH
                        : CLASS_OTHER | CLASS_SPACE;
        return { CLASS_UPPER, preds, false };
    }
    if (IsLower(ch))
        return { CLASS_LOWER, CLASS_OTHER | CLASS_LOWER | CLASS_UPPER | CLASS_IDEOGRAPH, false };
    if (IsDigit(ch))
        return { CLASS_DIGIT, 0, false };
    if (ch == L' ')
        return { CLASS_SPACE, 0, false };
    return { CLASS_OTHER, 0, false };
}

CharClass ClassifyJapanese (wchar_t ch, unsigned options) {
    if (ch >= CHAR_CJK_FIRST && ch <= CHAR_CJK_LAST) {
        if (CharGetCjkClass(ch) & CHAR_CJK_CLASS_JPN)
            return { CLASS_IDEOGRAPH, CLASS_ANY, true };
        return { CLASS_OTHER, 0, false };
    }
    if (ch == 0x30FB)
        return { CLASS_DOT, CLASS_LOWER | CLASS_UPPER | CLASS_DIGIT | CLASS_IDEOGRAPH | CLASS_KANA, true };
    if (ch == 0x30FC)
        return { CLASS_LONG, CLASS_IDEOGRAPH | CLASS_KANA, true };
    if ((ch >= 0x3041 && ch <= 0x3094) || (ch >= 0x30A1 && ch <= 0x30FA))
        return { CLASS_KANA, CLASS_ANY, true };
    if (IsUpper(ch)) {
        u32 preds = (options & OPTION_CAPITALS_FREE)
                        ? CLASS_OTHER | CLASS_SPACE | CLASS_LOWER | CLASS_UPPER | CLASS_IDEOGRAPH | CLASS_KANA
                        : CLASS_OTHER | CLASS_SPACE;
        return { CLASS_UPPER, preds, false };
    }
    if (IsLower(ch))
        return { CLASS_LOWER, CLASS_OTHER | CLASS_LOWER | CLASS_UPPER | CLASS_IDEOGRAPH | CLASS_KANA, false };
    if (IsDigit(ch))
        return { CLASS_DIGIT, 0, false };
    if (ch == L' ')
        return { CLASS_SPACE, 0, false };
    return { CLASS_OTHER, 0, false };
}

CharClass ClassifyHangul (wchar_t ch, unsigned options) {
    if (ch >= 0xAC00 && ch <= 0xD7A3)
        return { CLASS_HANGUL, CLASS_ANY, false };
    if (IsUpper(ch)) {
        u32 preds = (options & OPTION_CAPITALS_FREE)
                        ? CLASS_OTHER | CLASS_SPACE | CLASS_LOWER | CLASS_UPPER | CLASS_HANGUL
                        : CLASS_OTHER | CLASS_SPACE;
        return { CLASS_UPPER, preds, false };
    }
    if (IsLower(ch))
        return { CLASS_LOWER, CLASS_OTHER | CLASS_LOWER | CLASS_UPPER | CLASS_DIGIT | CLASS_HANGUL, false };
    if (IsDigit(ch))
        return { CLASS_DIGIT, CLASS_ANY, false };
    if (ch == L' ')
        return { CLASS_SPACE, CLASS_ANY & ~CLASS_SPACE, false };
    return { CLASS_OTHER, 0, false };
}

CharClass Classify (unsigned mode, wchar_t ch, unsigned options) {
    switch (mode) {
        case NAME_MODE_CHS:     return ClassifyChinese(ch, options, CHAR_CJK_CLASS_CHS);
        case NAME_MODE_CHT:     return ClassifyChinese(ch, options, CHAR_CJK_CLASS_CHT);
        case NAME_MODE_ENGLISH: return ClassifyEnglish(ch, options);
        case NAME_MODE_JPN:     return ClassifyJapanese(ch, options);
        case NAME_MODE_HANGUL:  return ClassifyHangul(ch, options);
        DEFAULT_FATAL(mode);
    }
}

void CheckRequiredRules (unsigned mode, u32 nameRules) {
    switch (mode) {
        case NAME_MODE_CHS:
            ASSERT((nameRules & NAME_RULE_FLAGS_CHS_FORCE) == NAME_RULE_FLAGS_CHS_FORCE);
            break;
        case NAME_MODE_CHT:
            ASSERT((nameRules & NAME_RULE_FLAGS_CHT_FORCE) == NAME_RULE_FLAGS_CHT_FORCE);
            break;
        case NAME_MODE_ENGLISH:
            ASSERT((nameRules & NAME_RULE_FLAGS_ENGLISH_FORCE) == NAME_RULE_FLAGS_ENGLISH_FORCE);
            break;
        case NAME_MODE_JPN:
            ASSERT((nameRules & NAME_RULE_FLAGS_JPN_FORCE) == NAME_RULE_FLAGS_JPN_FORCE);
            break;
        case NAME_MODE_HANGUL:
            ASSERT(nameRules & NAME_RULE_FLAGS_HANGUL_ANY);
            break;
        DEFAULT_FATAL(mode);
    }
}

//============================================================================
// The validation frame shared by every mode
//============================================================================
void NameCheck (wchar_t * dst, const wchar_t * src, unsigned cchMaxDst, unsigned * failedRuleFlags,
                unsigned * vacantEnglishCount, unsigned mode, u32 nameRules, unsigned minChars,
                unsigned maxChars, unsigned options) {
    if (mode == NAME_MODE_JPN) {
        ASSERT_TEXT(cchMaxDst > 1, "maxDstChars > 1");
        ASSERT_TEXT(maxChars > 1, "maxValidChars > 1");
    }
    else {
        ASSERT_TEXT(1 < cchMaxDst, "1 < maxDstChars");
        ASSERT_TEXT(1 < maxChars, "1 < maxValidChars");
    }
    CheckRequiredRules(mode, nameRules);

    unsigned vacant   = maxChars;
    u32      failed   = 0;
    u32      allFlags = 0;
    u32      previous = (options & OPTION_CAPITALS_FREE) ? CLASS_OTHER : CLASS_SPACE;
    u32      last     = 0;
    unsigned weighted = 0;
    bool     ended    = false;
    unsigned i        = 0;
    for (; i < cchMaxDst; ++i) {
        wchar_t ch = src[i];
        dst[i]     = ch;
        if (!ch) {
            ended = true;
            break;
        }

        CharClass c   = Classify(mode, ch, options);
        u32       cls = c.cls;
        if (!c.predecessors)
            dst[i] = L'#';
        else if (!(previous & c.predecessors)) {
            dst[i] = L'#';
            cls |= CLASS_SEQUENCE;
        }
        if (mode == NAME_MODE_ENGLISH && c.cls == CLASS_SPACE && (nameRules & NAME_RULE_FLAG_NO_SPACES))
            dst[i] = L'#';
        if (mode == NAME_MODE_HANGUL) {
            if (c.cls == CLASS_DIGIT && (nameRules & NAME_RULE_FLAG_NO_DIGITS))
                dst[i] = L'#';
            if (c.cls == CLASS_SPACE && (nameRules & NAME_RULE_FLAG_NO_SPACES))
                dst[i] = L'#';
        }

        if (vacant)
            --vacant;
        if (c.doubleWidth) {
            if (vacant)
                --vacant;
            ++weighted;
        }
        allFlags |= cls;
        previous = c.cls;
        // An English digit is refused, but what follows it is judged as after any other sign.
        if (mode == NAME_MODE_ENGLISH && previous == CLASS_DIGIT)
            previous = CLASS_OTHER;
        last = c.cls;
    }

    unsigned length = (options & OPTION_SINGLE_WIDTH) ? i : i + weighted;
    if (!i)
        failed |= mode == NAME_MODE_ENGLISH ? NAME_FAIL_ONE_WORD : NAME_FAIL_NO_SCRIPT;
    else {
        if (length < minChars)
            failed |= NAME_FAIL_TOO_SHORT;
        if (length > maxChars)
            failed |= NAME_FAIL_TOO_LONG;
        if (allFlags & (CLASS_OTHER | CLASS_SEQUENCE))
            failed |= NAME_FAIL_REFUSED;
        if ((allFlags & CLASS_DIGIT) && (mode != NAME_MODE_HANGUL || (nameRules & NAME_RULE_FLAG_NO_DIGITS)))
            failed |= NAME_FAIL_DIGIT;

        bool nativeRule = (nameRules & NAME_RULE_FLAG_NATIVE_SCRIPT) != 0;
        switch (mode) {
            case NAME_MODE_ENGLISH:
            case NAME_MODE_HANGUL:
                if (nameRules & NAME_RULE_FLAG_NO_SPACES) {
                    if (allFlags & CLASS_SPACE)
                        failed |= NAME_FAIL_SPACE;
                }
                else {
                    if (last == CLASS_SPACE) {
                        dst[i - 1] = L'#';
                        failed |= NAME_FAIL_REFUSED;
                    }
                    if (mode == NAME_MODE_ENGLISH && !(allFlags & CLASS_SPACE) && !(options & OPTION_ONE_WORD))
                        failed |= NAME_FAIL_ONE_WORD;
                }
                if (mode == NAME_MODE_HANGUL && nativeRule && !(allFlags & CLASS_HANGUL))
                    failed |= NAME_FAIL_NO_SCRIPT;
                break;
            case NAME_MODE_CHS:
            case NAME_MODE_CHT:
                if (allFlags & CLASS_SPACE)
                    failed |= NAME_FAIL_SPACE;
                if (nativeRule && !(allFlags & CLASS_IDEOGRAPH))
                    failed |= NAME_FAIL_NO_SCRIPT;
                break;
            case NAME_MODE_JPN:
                if (last == CLASS_SPACE || last == CLASS_DOT) {
                    dst[i - 1] = L'#';
                    failed |= NAME_FAIL_REFUSED;
                }
                if (nativeRule && !(allFlags & (CLASS_IDEOGRAPH | CLASS_KANA)))
                    failed |= NAME_FAIL_NO_SCRIPT;
                if (allFlags & CLASS_SPACE)
                    failed |= NAME_FAIL_SPACE;
                break;
            DEFAULT_FATAL(mode);
        }
        if (!failed && ended) {
            u32 mask = s_modes[mode].classMask;
            ASSERT_TEXT(!(allFlags & ~mask), "! (allFlags & ~MASK)");
            ASSERT_TEXT(allFlags & mask, "allFlags & MASK");
        }
    }

    if (!ended)
        failed |= NAME_FAIL_TOO_LONG;
    if (failed & NAME_FAIL_TOO_LONG) {
        // Cut the copy and blot out everything past the maximum, so that only
        // what would fit stays readable.
        unsigned end = i < cchMaxDst - 1 ? i : cchMaxDst - 1;
        dst[end]     = 0;
        unsigned at  = 0;
        for (unsigned k = 0; k < end; ++k) {
            bool wide = !(options & OPTION_SINGLE_WIDTH) && Classify(mode, src[k], options).doubleWidth;
            at += wide ? 2 : 1;
            if (at > maxChars)
                dst[k] = L'#';
        }
    }

    *failedRuleFlags    = failed;
    *vacantEnglishCount = vacant;
}

void CheckArguments (const wchar_t * dst, const wchar_t * src, unsigned cchMaxDst, const unsigned * failedRuleFlags,
                     const unsigned * vacantEnglishCount, unsigned nameMode) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(cchMaxDst);
    ASSERT(failedRuleFlags);
    ASSERT(vacantEnglishCount);
    ASSERT((unsigned)nameMode < NAME_MODES);
}

} // namespace

//============================================================================
// Validators
//============================================================================
bool GmNameValidate (wchar_t * dst, const wchar_t * src, unsigned cchMaxDst, unsigned * failedRuleFlags,
                     unsigned * vacantEnglishCount, unsigned nameMode) {
    CheckArguments(dst, src, cchMaxDst, failedRuleFlags, vacantEnglishCount, nameMode);
    const NameModeRec & m = s_modes[nameMode];
    NameCheck(dst, src, cchMaxDst, failedRuleFlags, vacantEnglishCount, nameMode, m.rules, m.minChars, m.maxChars, 0);
    return !*failedRuleFlags;
}

bool GmNameValidate2 (wchar_t * dst, const wchar_t * src, unsigned cchMaxDst, unsigned * failedRuleFlags,
                      unsigned * vacantEnglishCount, unsigned nameMode) {
    CheckArguments(dst, src, cchMaxDst, failedRuleFlags, vacantEnglishCount, nameMode);
    const NameModeRec & m = s_modes[nameMode];
    NameCheck(dst, src, cchMaxDst, failedRuleFlags, vacantEnglishCount, nameMode, m.rules, m.minChars, m.maxChars2,
              0);
    return !*failedRuleFlags;
}

bool GmNameValidate3 (wchar_t * dst, const wchar_t * src, unsigned cchMaxDst, unsigned * failedRuleFlags,
                      unsigned * vacantEnglishCount, unsigned nameMode) {
    CheckArguments(dst, src, cchMaxDst, failedRuleFlags, vacantEnglishCount, nameMode);
    NameCheck(dst, src, cchMaxDst, failedRuleFlags, vacantEnglishCount, nameMode, NAME_RULES_SHORT, NAME_SHORT_MIN,
              NAME_SHORT_MAX, NAME_OPTIONS_SHORT);
    return !*failedRuleFlags;
}

//============================================================================
// Tables
//============================================================================
u32 GmNameGetRules (unsigned nameMode) {
    return nameMode < NAME_MODES ? s_modes[nameMode].rules : 0;
}

u32 GmNameGetRulesAlt (unsigned nameMode) {
    return NAME_RULES_SHORT;
}

void GmNameGetLengthLimits (unsigned nameMode, unsigned * cchMin, unsigned * cchMax) {
    ASSERT(cchMin);
    ASSERT(cchMax);
    *cchMin = nameMode < NAME_MODES ? s_modes[nameMode].minChars : 0;
    *cchMax = nameMode < NAME_MODES ? s_modes[nameMode].maxChars : 0;
}

void GmNameGetLengthLimits2 (unsigned nameMode, unsigned * cchMin, unsigned * cchMax) {
    ASSERT(cchMin);
    ASSERT(cchMax);
    *cchMin = nameMode < NAME_MODES ? s_modes[nameMode].minChars : 0;
    *cchMax = nameMode < NAME_MODES ? s_modes[nameMode].maxChars2 : 0;
}

void GmNameGetLengthLimits3 (unsigned nameMode, unsigned * cchMin, unsigned * cchMax) {
    ASSERT(cchMin);
    ASSERT(cchMax);
    *cchMin = nameMode < NAME_MODES ? NAME_SHORT_MIN : 0;
    *cchMax = nameMode < NAME_MODES ? NAME_SHORT_MAX : 0;
}

const unsigned * GmNameGetModeList (unsigned region, unsigned * nameModeCount) {
    ASSERT(nameModeCount);
    if (region >= arrsize(s_modeList))
        region = 0;
    *nameModeCount = s_modeListCount[region];
    return s_modeList[region];
}

const unsigned * GmNameGetModeList2 (unsigned region, unsigned * nameModeCount) {
    ASSERT(nameModeCount);
    if (region >= arrsize(s_modeList))
        region = 0;
    *nameModeCount = 1;
    return s_modeList[region];
}

//============================================================================
// Tidy-up
//============================================================================
static bool IsNameWhiteSpace (wchar_t ch) {
    return ch == L' ' || (ch >= L'\t' && ch <= L'\r');
}

unsigned GmNameNormalize (wchar_t * name) {
    ASSERT(name);
    unsigned kept      = 0;
    wchar_t * out      = name;
    bool      wordStart = true;
    for (const wchar_t * in = name; *in; ++in) {
        if (IsNameWhiteSpace(*in)) {
            wordStart = true;
            continue;
        }
        if (wordStart && out != name)
            *out++ = L' ';
        *out++    = wordStart ? CharToUpperW(*in) : CharToLowerW(*in);
        wordStart = false;
        ++kept;
    }
    *out = 0;
    return kept < 2 ? GM_NAME_INCOMPLETE : GM_NAME_OK;
}

//============================================================================
// E-mail addresses
//============================================================================
bool GmNameIsValidChar (wchar_t ch, unsigned flags) {
    if (IsLower(ch) || IsDigit(ch))
        return true;
    switch (ch) {
        case L'+':
        case L'-':
        case L'.':
        case L'@':
        case L'_':
            return true;
        case L';':
        case L'\\':
            return (flags & GM_EMAIL_FLAG_DOMAIN_LOGIN) != 0;
    }
    return false;
}

unsigned GmNameValidateEmail (wchar_t * dst, const wchar_t * src, unsigned cchMaxDst, unsigned flags) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(cchMaxDst);

    // Copy with the capitals folded; a source that does not end within the
    // destination is cut there.
    unsigned length = 0;
    while (length < cchMaxDst && src[length])
        ++length;
    bool cut = length == cchMaxDst;
    if (cut)
        length = cchMaxDst - 1;
    for (unsigned k = 0; k < length; ++k)
        dst[k] = CharToLowerW(src[k]);
    dst[length] = 0;

    static const wchar_t s_pattern[]       = L"@.";
    static const wchar_t s_patternNoDot[]  = L"@";
    const wchar_t *      literal           = (flags & GM_EMAIL_FLAG_NO_DOMAIN_DOT) ? s_patternNoDot : s_pattern;
    bool                 refused           = false;
    bool                 incomplete        = false;
    bool                 pastAt            = false;
    wchar_t              previous          = 0;
    for (unsigned k = 0; k < length; ++k) {
        wchar_t ch = dst[k];
        // A domain log-in (domain\user) separates its parts like an address.
        wchar_t sign = (ch == L'\\' && (flags & GM_EMAIL_FLAG_DOMAIN_LOGIN)) ? L'@' : ch;
        wchar_t before = previous;
        previous       = sign;

        bool isLast = k + 1 == length;
        if (!GmNameIsValidChar(ch, flags) || (isLast && !IsDigit(ch) && !StrIsLetter(ch))) {
            dst[k]  = L'#';
            refused = true;
            continue;
        }
        if ((sign == L'+' && pastAt) || (sign == L'@' && *literal != L'@')) {
            dst[k]  = L'#';
            refused = true;
            continue;
        }
        if ((sign == L'.' || sign == L'@') && (before == L'.' || before == L'@')) {
            dst[k]  = L'#';
            refused = true;
            continue;
        }
        if (*literal && sign == *literal) {
            if (!k)
                incomplete = true;
            if (sign == L'@')
                pastAt = true;
            ++literal;
        }
    }

    if (cut)
        return GM_NAME_TOO_LONG;
    if (incomplete || *literal)
        return GM_NAME_INCOMPLETE;
    return refused ? GM_NAME_REFUSED : GM_NAME_OK;
}
