// ConstFilterChat: the built-in chat word filter that masks unwanted words of a chat line.
// The words form a character trie built at compile time; matching runs over the normalised form of each character.
#include "Net/Const/ConstFilterChat.h"
#include "Base/Rtl/Assert.h"

#include <array>

namespace {

//============================================================================
// The word list
//============================================================================
// Actions of a trie entry, per level.
enum : u8 {
    FILTER_CONTINUE   = 0,  // no word ends here
    FILTER_WORD       = 1,  // a word ends here if the match holds no space
    FILTER_SPREAD     = 2,  // a word ends here, spaces and punctuation inside allowed
    FILTER_WORD_START = 3,  // as FILTER_WORD, when the match began a word
    FILTER_WHOLE      = 4,  // as FILTER_WORD_START, when a space or the end follows
};

struct FilterWord {
    const wchar_t * text;      // in normalised form: lower case, hiragana
    u8              level[3];  // action at levels 1, 2, 3
};

// The words are the project's own invented placeholders: the list is a
// setting that the game's operators replace with their own. The choice here
// shows each action: an ordinary word, one filtered only from level 2, one
// only as a whole word, one only at a word's start, one that may be spread
// out by spaces, a kana word, and the longest word the cursors can hold (16
// characters) beside one a character too long to ever be masked.
constexpr FilterWord s_filterWords[] = {
    { L"blorf",             { FILTER_WORD, FILTER_WORD, FILTER_WORD } },
    { L"frumple",           { FILTER_CONTINUE, FILTER_WORD, FILTER_WORD } },
    { L"zib",               { FILTER_WHOLE, FILTER_WHOLE, FILTER_WHOLE } },
    { L"quonk",             { FILTER_WORD_START, FILTER_WORD_START, FILTER_WORD_START } },
    { L"grawk",             { FILTER_SPREAD, FILTER_SPREAD, FILTER_SPREAD } },
    { L"\u306C\u3082\u3089", { FILTER_WORD, FILTER_WORD, FILTER_WORD } },  // numora
    { L"wibblewobblewomp",  { FILTER_WORD, FILTER_WORD, FILTER_WORD } },
    { L"snorklewhistlepox", { FILTER_WORD, FILTER_WORD, FILTER_WORD } },
};
constexpr unsigned FILTER_WORDS = arrsize(s_filterWords);

//============================================================================
// The trie: the children of an entry are consecutive entries sorted by
// character; the root list comes first.
//============================================================================
struct FilterRec {
    u16 ch;
    u16 firstChild;
    u16 childCount;
    u8  level[3];
};

constexpr unsigned FILTER_BUILD_CAPACITY = 1024;

struct FilterBuild {
    FilterRec rec[FILTER_BUILD_CAPACITY];
    unsigned  prefixWord[FILTER_BUILD_CAPACITY];  // a word that begins with the entry's prefix
    unsigned  prefixLength[FILTER_BUILD_CAPACITY];
    unsigned  count;
    unsigned  rootCount;
};

constexpr unsigned FilterWordLength (const wchar_t * text) {
    unsigned n = 0;
    while (text[n])
        ++n;
    return n;
}

constexpr bool FilterSamePrefix (unsigned wordA, unsigned wordB, unsigned length) {
    for (unsigned k = 0; k < length; ++k) {
        if (s_filterWords[wordA].text[k] != s_filterWords[wordB].text[k])
            return false;
    }
    return true;
}

// Appends the children of the prefix (word, length) in character order.
constexpr void FilterAppendChildren (FilterBuild & b, unsigned word, unsigned length) {
    unsigned last = 0;
    for (;;) {
        // The smallest next character above the last one taken.
        unsigned best = 0x10000, bestWord = 0;
        for (unsigned w = 0; w < FILTER_WORDS; ++w) {
            if (FilterWordLength(s_filterWords[w].text) <= length || !FilterSamePrefix(w, word, length))
                continue;
            unsigned ch = s_filterWords[w].text[length];
            if (ch > last && ch < best) {
                best     = ch;
                bestWord = w;
            }
        }
        if (best == 0x10000)
            return;
        // A list too large for the capacity writes past rec[] and so fails
        // to compile.
        FilterRec & rec = b.rec[b.count];
        rec             = { (u16)best, 0, 0, { 0, 0, 0 } };
        for (unsigned w = 0; w < FILTER_WORDS; ++w) {
            if (FilterWordLength(s_filterWords[w].text) == length + 1 && FilterSamePrefix(w, bestWord, length + 1)) {
                for (unsigned l = 0; l < 3; ++l)
                    rec.level[l] = s_filterWords[w].level[l];
            }
        }
        b.prefixWord[b.count]   = bestWord;
        b.prefixLength[b.count] = length + 1;
        ++b.count;
        last = best;
    }
}

constexpr FilterBuild FilterBuildTrie () {
    FilterBuild b{};
    FilterAppendChildren(b, 0, 0);
    b.rootCount = b.count;
    for (unsigned at = 0; at < b.count; ++at) {
        unsigned first = b.count;
        FilterAppendChildren(b, b.prefixWord[at], b.prefixLength[at]);
        b.rec[at].firstChild = (u16)first;
        b.rec[at].childCount = (u16)(b.count - first);
    }
    return b;
}

constexpr FilterBuild s_filterBuild = FilterBuildTrie();
constexpr unsigned    FILTER_ENTRIES = s_filterBuild.count;
constexpr unsigned    FILTER_ROOTS   = s_filterBuild.rootCount;

template <unsigned N>
constexpr std::array<FilterRec, N> FilterShrink () {
    std::array<FilterRec, N> table{};
    for (unsigned k = 0; k < N; ++k)
        table[k] = s_filterBuild.rec[k];
    return table;
}

constexpr std::array<FilterRec, FILTER_ENTRIES> s_filter = FilterShrink<FILTER_ENTRIES>();

constexpr bool FilterTrieIsSound () {
    for (unsigned k = 0; k < FILTER_ENTRIES; ++k) {
        const FilterRec & r = s_filter[k];
        if (!r.ch || r.firstChild + r.childCount > FILTER_ENTRIES)
            return false;
        for (unsigned c = 1; c < r.childCount; ++c) {
            if (s_filter[r.firstChild + c - 1].ch >= s_filter[r.firstChild + c].ch)
                return false;
        }
    }
    for (unsigned c = 1; c < FILTER_ROOTS; ++c) {
        if (s_filter[c - 1].ch >= s_filter[c].ch)
            return false;
    }
    return FILTER_ENTRIES <= 0xFFFF;
}
static_assert(FilterTrieIsSound(), "the chat filter trie must be sorted and closed");

//============================================================================
// Normalisation: the form in which words are listed
//============================================================================
// Half-width katakana U+FF66 to U+FF9F as hiragana of the same sound.
const wchar_t s_halfwidthKana[] = {
    0x3092, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3083, 0x3085, 0x3087, 0x3063,  // FF66-FF6F
    0x309C, 0x3042, 0x3044, 0x3046, 0x3048, 0x304A, 0x304B, 0x304D, 0x304F, 0x3051,  // FF70-FF79
    0x3053, 0x3055, 0x3057, 0x3059, 0x305B, 0x305D, 0x305F, 0x3061, 0x3064, 0x3066,  // FF7A-FF83
    0x3068, 0x306A, 0x306B, 0x306C, 0x306D, 0x306E, 0x306F, 0x3072, 0x3075, 0x3078,  // FF84-FF8D
    0x307B, 0x307E, 0x307F, 0x3080, 0x3081, 0x3082, 0x3084, 0x3086, 0x3088, 0x3089,  // FF8E-FF97
    0x308A, 0x308B, 0x308C, 0x308D, 0x308F, 0x3093, 0x309B, 0x309C,                  // FF98-FF9F
};
static_assert(arrsize(s_halfwidthKana) == 0xFF9F - 0xFF66 + 1);

inline wchar_t FilterNormalize (wchar_t ch) {
    if (ch >= 0xFF01 && ch <= 0xFF5E)
        ch = (wchar_t)(ch - 0xFEE0);
    if (ch < 0x100) {
        if (ch >= L'A' && ch <= L'Z')
            return (wchar_t)(ch + (L'a' - L'A'));
        if ((ch >= 0x20 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) || (ch >= 0x5B && ch <= 0x60)
            || (ch >= 0x7B && ch <= 0xBF))
            return L' ';
        return ch;
    }
    if ((ch >= 0x3000 && ch <= 0x301F) || (ch >= 0x2010 && ch <= 0x2670) || (ch >= 0xFF61 && ch <= 0xFF65))
        return L' ';
    if (ch >= 0x30A1 && ch <= 0x30F6)
        return (wchar_t)(ch - 0x60);
    if (ch >= 0xFF66 && ch <= 0xFF9F)
        return s_halfwidthKana[ch - 0xFF66];
    return ch;
}

//============================================================================
// Matching
//============================================================================
// One cursor per non-space character still able to grow into a word; the
// ring's size bounds a match to this many non-space characters.
constexpr unsigned FILTER_CURSORS = 17;
constexpr unsigned FILTER_NO_END  = 0xFFFFFFFF;

struct FilterCursor {
    unsigned start;
    unsigned end;         // just after the longest accepted match, or FILTER_NO_END
    u16      first;       // current child list
    u16      count;
    bool     wordStart;   // the match began a word
    bool     spaced;      // a space lies inside the match
};

const FilterRec * FilterFind (unsigned first, unsigned count, wchar_t ch) {
    unsigned low = first, high = first + count;
    while (low < high) {
        unsigned mid = (low + high) / 2;
        if (s_filter[mid].ch < ch)
            low = mid + 1;
        else if (s_filter[mid].ch > ch)
            high = mid;
        else
            return &s_filter[mid];
    }
    return nullptr;
}

void FilterMask (wchar_t * text, unsigned start, unsigned end) {
    // Punctuation and spaces inside the word stay readable.
    for (unsigned k = start; k < end; ++k) {
        if (FilterNormalize(text[k]) != L' ')
            text[k] = L'-';
    }
}

bool FilterAccepts (u8 action, const FilterCursor & c, bool spaceFollows) {
    switch (action) {
        case FILTER_CONTINUE:   return false;
        case FILTER_WORD:       return !c.spaced;
        case FILTER_SPREAD:     return true;
        case FILTER_WORD_START: return !c.spaced && c.wordStart;
        case FILTER_WHOLE:      return !c.spaced && c.wordStart && spaceFollows;
    }
    return false;
}

} // namespace

void ConstFilterChatText (wchar_t * text, unsigned level) {
    ASSERT(text);
    if (level < CONST_FILTER_LEVEL_MIN || level > CONST_FILTER_LEVEL_MAX)
        return;
    unsigned filterLevelIndex = level - CONST_FILTER_LEVEL_MIN;
    ASSERT(filterLevelIndex < marrsize(FilterRec, level));

    FilterCursor cursors[FILTER_CURSORS];
    u32          live      = 0;  // bit n: slot n holds a cursor
    unsigned     next      = 0;
    bool         wordStart = true;
    wchar_t      ch        = text[0] ? FilterNormalize(text[0]) : 0;
    for (unsigned pos = 0;; ++pos) {
        bool    atEnd  = !text[pos];
        wchar_t follow = atEnd || !text[pos + 1] ? 0 : FilterNormalize(text[pos + 1]);
        if (ch == L' ') {
            wordStart = true;
            for (u32 pending = live; pending; pending &= pending - 1)
                cursors[__builtin_ctz(pending)].spaced = true;
            ch = follow;
            continue;
        }

        // A new cursor takes the next slot, dropping what still lived there
        // unmasked: no match is longer than the ring.
        cursors[next] = { pos, FILTER_NO_END, 0, (u16)FILTER_ROOTS, wordStart, false };
        live |= 1u << next;
        next = next + 1 == FILTER_CURSORS ? 0 : next + 1;

        // Masking below reaches only positions before this one, so the
        // character after it is read as it came.
        bool spaceFollows = !atEnd && (!follow || follow == L' ');
        for (u32 pending = live; pending; pending &= pending - 1) {
            unsigned          slot  = (unsigned)__builtin_ctz(pending);
            FilterCursor &    c     = cursors[slot];
            const FilterRec * entry = ch ? FilterFind(c.first, c.count, ch) : nullptr;
            if (entry) {
                c.first = entry->firstChild;
                c.count = entry->childCount;
                if (FilterAccepts(entry->level[filterLevelIndex], c, spaceFollows))
                    c.end = pos + 1;
                continue;
            }
            if (c.end != FILTER_NO_END)
                FilterMask(text, c.start, c.end);
            live &= ~(1u << slot);
        }
        wordStart = false;
        if (atEnd)
            break;
        ch = follow;
    }
}
