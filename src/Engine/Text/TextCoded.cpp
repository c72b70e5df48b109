// TextCoded: the coded-string encoder, the validator every other part checks coded strings with, and the
// dump of a string that broke the grammar.
#include "Engine/Text/TextInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#include <stdio.h>

//============================================================================
// Dump
//============================================================================
static void TextDumpWords (const wchar_t * words, size_t count) {
    // Eight words of "%04x " to a line.
    char line[8 * 5 + 1];
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        snprintf(line + used, sizeof(line) - used, "%04x ", (unsigned)(u16)words[i]);
        used += 5;
        if (used == sizeof(line) - 1 || i + 1 == count) {
            LogPrint(LOG_ERROR, "%s", line);
            used = 0;
        }
    }
    LogPrint(LOG_ERROR, "");
}

void TextParserDump (const wchar_t * begin, const wchar_t * term, u32 substituteId, const wchar_t * substituteText) {
    if (begin && term && term >= begin) {
        LogPrint(LOG_ERROR, "Text parser data string:");
        TextDumpWords(begin, (size_t)(term - begin));
    }
    if (substituteText) {
        LogPrint(LOG_ERROR, "Text parser substitute string %u:", substituteId);
        TextDumpWords(substituteText, (size_t)StrLen(substituteText) + 1);
    }
}

//============================================================================
// Encoder
//============================================================================
// A buffer that holds a complete string is reopened for one more element.
static void TextEncodeReopen (TextBuffer * buffer, wchar_t joinWord) {
    unsigned count = buffer->Count();
    if (!count)
        return;
    ASSERT_TEXT((*buffer)[count - 1] == TERM_FINAL, "buffer ends in TERM_FINAL");
    if (joinWord == TERM_FINAL)
        buffer->SetCount(count - 1);
    else
        (*buffer)[count - 1] = joinWord;
}

void TextEncodeValue (TextBuffer * buffer, u64 value) {
    // At most five digits for 64 bits; most significant first.
    wchar_t  digits[5];
    unsigned count = 0;
    do {
        digits[count++] = (wchar_t)(WORD_VALUE_BASE + value % TEXT_VALUE_RADIX);
        value /= TEXT_VALUE_RADIX;
    } while (value);
    for (unsigned i = count; i-- > 0;)
        buffer->Add((wchar_t)(digits[i] | (i ? WORD_BIT_MORE : 0)));
}

void TextEncodeNested (TextBuffer * buffer, const wchar_t * codedString) {
    ASSERT_TEXT(codedString, "codedString");
    buffer->Append(codedString, StrLen(codedString));
    buffer->Add(TERM_INTERMEDIATE);
}

void TextEncodeFinish (TextBuffer * buffer) {
    unsigned count = buffer->Count();
    ASSERT_TEXT(count, "buffer holds an element");
    wchar_t last = (*buffer)[count - 1];
    ASSERT_TEXT(last != TERM_FINAL && last != CONCAT_CODED && last != CONCAT_LITERAL, "buffer ends an element");
    buffer->Add(TERM_FINAL);
}

static void TextEncodeLiteralParam (TextBuffer * buffer, const wchar_t * text) {
    ASSERT_TEXT(text, "string");
    for (; *text; ++text) {
        wchar_t unit = *text;
        // The fix-up pass reads these as tags; it removes the escape again.
        if (unit == L'[' || unit == L']' || unit == L'\\')
            buffer->Add(L'\\');
        // Units below the first character would end or break the parameter.
        else if (unit < STRING_CHAR_FIRST)
            unit = L' ';
        buffer->Add(unit);
    }
    buffer->Add(TERM_INTERMEDIATE);
}

static void TextEncodeParams (TextBuffer * buffer, va_list * params) {
    for (;;) {
        int kind = va_arg(*params, int);
        if (kind == TEXT_PARAM_END)
            break;
        // Kinds are the program's own constants: any other would write a
        // word that readers take for a value or a key.
        ASSERT_TEXT(kind >= TEXT_PARAM_NUM1 && kind <= TEXT_PARAM_REF3, "kind >= 1 && kind <= 15");
        buffer->Add((wchar_t)(WORD_VALUE_BASE + kind));
        if (kind >= TEXT_PARAM_STR1 && kind <= TEXT_PARAM_STR3)
            TextEncodeLiteralParam(buffer, va_arg(*params, const wchar_t *));
        else if (kind >= TEXT_PARAM_CODED1 && kind <= TEXT_PARAM_CODED3)
            TextEncodeNested(buffer, va_arg(*params, const wchar_t *));
        else
            TextEncodeValue(buffer, va_arg(*params, unsigned));
    }
}

void TextEncodeString (TextContext * context, TextBuffer * buffer, u32 stringId, va_list params) {
    ASSERT(context);
    TextEncodeReopen(buffer, CONCAT_CODED);
    if (TextIsSecure(context, stringId)) {
        LogPrint(LOG_ERROR, "Text: Encoding encrypted string (%u). Check this string's security field.", stringId);
        stringId = 0;
    }
    TextEncodeValue(buffer, stringId);
    va_list copy;
    va_copy(copy, params);
    TextEncodeParams(buffer, &copy);
    va_end(copy);
    TextEncodeFinish(buffer);
}

void TextEncodeAppendCoded (TextBuffer * buffer, const wchar_t * codedString) {
    ASSERT_TEXT(codedString, "codedString");
    // Nothing to append; a finished buffer stays finished.
    if (!*codedString)
        return;
    // A literal run needs no join word: CONCAT_LITERAL itself ends the
    // element before it, and a join word before it would be read as a
    // reference without an id.
    TextEncodeReopen(buffer, *codedString == CONCAT_LITERAL ? TERM_FINAL : CONCAT_CODED);
    buffer->Append(codedString, StrLen(codedString));
    TextEncodeFinish(buffer);
}

// Copies one value word for word; returns the position after it.
static const wchar_t * TextEncodeCopyValue (TextBuffer * buffer, const wchar_t * source) {
    for (;;) {
        wchar_t word = *source++;
        ASSERT_TEXT(TextIsValueWord(word), "(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
        buffer->Add(word);
        if (!(word & WORD_BIT_MORE))
            return source;
    }
}

void TextEncodeFromCoded (TextContext * context, TextBuffer * buffer, const wchar_t * codedString, va_list params) {
    ASSERT(context);
    TextEncodeReopen(buffer, CONCAT_CODED);
    ASSERT_TEXT(codedString, "codedString");
    const wchar_t * source = TextEncodeCopyValue(buffer, codedString);
    if (*source & WORD_BIT_MORE)
        TextEncodeCopyValue(buffer, source);
    va_list copy;
    va_copy(copy, params);
    TextEncodeParams(buffer, &copy);
    va_end(copy);
    TextEncodeFinish(buffer);
}

//============================================================================
// Validator
//
// One walk without recursion: a nested segment only ever returns to the
// parameter list of the reference that holds it, so the depth is a counter
// and no string, however deep, can exhaust the stack.
//============================================================================
namespace {

struct TextValidateWalk {
    const wchar_t *     begin;
    const wchar_t *     term;
    const TextContext * context;
    bool                strict;
};

}  // namespace

// False when the rule is broken; fatal when strict.
static bool TextHolds (const TextValidateWalk & walk, bool holds, const char * rule, int line) {
    if (holds)
        return true;
    if (walk.strict) {
        TextParserDump(walk.begin, walk.term, 0, nullptr);
        EdAssertFailed(rule, __FILE__, line);
    }
    return false;
}
#define TEXT_HOLDS(expr, rule) TextHolds(walk, (expr), (rule), __LINE__)

// Reads a value of at most maxWords words that fits in maxBits bits; the
// limits apply only to the non-strict walk, which checks outside strings.
static bool TextValidateValue (const TextValidateWalk & walk, const wchar_t ** data, unsigned maxWords, u64 limit,
                               u64 * value) {
    const wchar_t * at    = *data;
    unsigned        words = 0;
    u64             sum   = 0;
    for (;;) {
        if (!TEXT_HOLDS(at < walk.term, "data < term"))
            return false;
        wchar_t word = *at++;
        if (!TEXT_HOLDS(TextIsValueWord(word), "(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE"))
            return false;
        if (!walk.strict) {
            u64 digit = (u64)((word & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
            if (++words > maxWords || sum > (limit - digit) / TEXT_VALUE_RADIX)
                return false;
            sum = sum * TEXT_VALUE_RADIX + digit;
        }
        if (!(word & WORD_BIT_MORE))
            break;
    }
    *data  = at;
    *value = sum;
    return true;
}

// After the word that opens a literal run or a literal parameter.
static bool TextValidateLiteral (const TextValidateWalk & walk, const wchar_t ** data) {
    const wchar_t * at = *data;
    for (;;) {
        if (!TEXT_HOLDS(at < walk.term, "data < term"))
            return false;
        wchar_t word = *at++;
        if (word == TERM_INTERMEDIATE)
            break;
        if (!TEXT_HOLDS(word >= STRING_CHAR_FIRST, "(*data == TERM_INTERMEDIATE) || (*data >= STRING_CHAR_FIRST)"))
            return false;
    }
    *data = at;
    return true;
}

const wchar_t * CParser::Validate (const wchar_t * begin, const wchar_t * term, bool strict,
                                   const TextContext * context) {
    TextValidateWalk walk = { begin, term, context, strict };
    const wchar_t *  data = begin;
    unsigned         depth = 0;
    bool             inParams = false;
    u64              value;
    for (;;) {
        if (!TEXT_HOLDS(data < term, "data < term"))
            return nullptr;
        wchar_t word = *data;
        if (word == TERM_FINAL) {
            if (!TEXT_HOLDS(!depth, "*data == TERM_INTERMEDIATE") || !TEXT_HOLDS(data + 1 == term, "data + 1 == term"))
                return nullptr;
            return data + 1;
        }
        if (word == TERM_INTERMEDIATE) {
            if (!TEXT_HOLDS(depth, "*data == TERM_FINAL") || !TEXT_HOLDS(data + 1 < term, "data + 1 < term"))
                return nullptr;
            // Back in the parameter list of the reference that holds the segment.
            ++data;
            --depth;
            inParams = true;
            continue;
        }
        if (word == CONCAT_LITERAL) {
            ++data;
            if (!TextValidateLiteral(walk, &data))
                return nullptr;
            inParams = false;
            continue;
        }
        if (inParams && word != CONCAT_CODED) {
            if (!TEXT_HOLDS(TextIsParam(word), "IsParam(data)"))
                return nullptr;
            ++data;
            if (TextIsParamSegment(word)) {
                if (!strict && depth >= TEXT_MAX_NESTING)
                    return nullptr;
                ++depth;
                inParams = false;
            }
            else if (TextIsParamLiteral(word)) {
                if (!TextValidateLiteral(walk, &data))
                    return nullptr;
            }
            else if (!TextValidateValue(walk, &data, 3, 0xFFFFFFFFu, &value)) {
                return nullptr;
            }
            continue;
        }
        // A string reference.
        if (word == CONCAT_CODED)
            ++data;
        if (!TextValidateValue(walk, &data, 3, 0xFFFFFFFFu, &value))
            return nullptr;
        if (context && !strict &&
            (value >= context->strCount || !TextCacheHasString(context, context->language, (u32)value)))
            return nullptr;
        if (data < term && (*data & WORD_BIT_MORE) && !TextValidateValue(walk, &data, 5, ~(u64)0, &value))
            return nullptr;
        inParams = true;
    }
}

bool TextValidateCoded (const wchar_t * text) {
    if (!text || !TextIsValueWord(*text))
        return false;
    const wchar_t * term = TextTerm(text);
    return CParser::Validate(text, term, false) == term;
}
