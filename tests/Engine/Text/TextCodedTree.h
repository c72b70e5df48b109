// TextCodedTree: coded strings as trees on the test side: random trees, their words, and a grammar walk
// that reads words back into a tree, written from the word format alone; the tests and the fuzz seeds share it.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <random>
#include <string>
#include <vector>

namespace CodedTree {

enum : uint16_t {
    kFinal        = 0,
    kIntermediate = 1,
    kJoinCoded    = 2,
    kJoinLiteral  = 3,
    kCharFirst    = 10,
    kValueBase    = 0x100,
    kMore         = 0x8000,
    kRadix        = 0x7F00,
};

struct Segment;

// A value as its digits, most significant first; a digit is below kRadix.
typedef std::vector<uint16_t> Digits;

struct Param {
    unsigned              kind = 1;     // 1..15
    Digits                value;        // numeric kinds
    std::u16string        text;         // literal kinds
    std::vector<Segment>  nested;       // segment kinds: exactly one
};

struct Element {
    bool               literal = false;
    std::u16string     text;            // a literal run
    bool               join = false;    // CONCAT_CODED before the reference
    Digits             id;
    Digits             key;             // empty: none; else at least two digits
    std::vector<Param> params;
};

struct Segment {
    std::vector<Element> elements;
};

inline bool operator== (const Param & a, const Param & b);
inline bool operator== (const Segment & a, const Segment & b) {
    if (a.elements.size() != b.elements.size())
        return false;
    for (size_t i = 0; i < a.elements.size(); ++i) {
        const Element & x = a.elements[i];
        const Element & y = b.elements[i];
        if (x.literal != y.literal || x.text != y.text || x.join != y.join || x.id != y.id || x.key != y.key ||
            x.params.size() != y.params.size())
            return false;
        for (size_t j = 0; j < x.params.size(); ++j)
            if (!(x.params[j] == y.params[j]))
                return false;
    }
    return true;
}
inline bool operator== (const Param & a, const Param & b) {
    if (a.kind != b.kind || a.value != b.value || a.text != b.text || a.nested.size() != b.nested.size())
        return false;
    return a.nested.empty() || a.nested[0] == b.nested[0];
}

inline bool IsLiteralKind (unsigned kind) { return kind >= 7 && kind <= 9; }
inline bool IsSegmentKind (unsigned kind) { return kind >= 10 && kind <= 12; }

//============================================================================
// Words
//============================================================================
inline void WriteDigits (std::u16string * out, const Digits & digits) {
    for (size_t i = 0; i < digits.size(); ++i)
        out->push_back((char16_t)((kValueBase + digits[i]) | (i + 1 < digits.size() ? kMore : 0)));
}

inline void WriteSegment (std::u16string * out, const Segment & segment, bool nested) {
    for (const Element & element : segment.elements) {
        if (element.literal) {
            out->push_back(kJoinLiteral);
            *out += element.text;
            out->push_back(kIntermediate);
            continue;
        }
        if (element.join)
            out->push_back(kJoinCoded);
        WriteDigits(out, element.id);
        WriteDigits(out, element.key);
        for (const Param & param : element.params) {
            out->push_back((char16_t)(kValueBase + param.kind));
            if (IsLiteralKind(param.kind)) {
                *out += param.text;
                out->push_back(kIntermediate);
            }
            else if (IsSegmentKind(param.kind))
                WriteSegment(out, param.nested[0], true);
            else
                WriteDigits(out, param.value);
        }
    }
    out->push_back(nested ? kIntermediate : kFinal);
}

inline std::u16string Words (const Segment & segment) {
    std::u16string out;
    WriteSegment(&out, segment, false);
    return out;
}

//============================================================================
// The grammar walk: words back into a tree; false for words outside the grammar.
//============================================================================
class Reader {
public:
    explicit Reader (const std::u16string & words) : m_words(words), m_pos(0) {}

    bool Read (Segment * tree) { return ReadSegment(tree, false) && m_pos == m_words.size(); }

private:
    bool More () const { return m_pos < m_words.size(); }
    uint16_t Peek () const { return (uint16_t)m_words[m_pos]; }

    bool ReadDigits (Digits * digits) {
        for (;;) {
            if (!More())
                return false;
            uint16_t word  = Peek();
            uint16_t digit = (uint16_t)(word & ~kMore);
            if (digit < kValueBase)
                return false;
            digits->push_back((uint16_t)(digit - kValueBase));
            ++m_pos;
            if (!(word & kMore))
                return true;
        }
    }
    bool ReadText (std::u16string * text) {
        for (;;) {
            if (!More())
                return false;
            uint16_t word = Peek();
            ++m_pos;
            if (word == kIntermediate)
                return true;
            if (word < kCharFirst)
                return false;
            text->push_back((char16_t)word);
        }
    }
    bool ReadSegment (Segment * segment, bool nested) {
        for (;;) {
            if (!More())
                return false;
            uint16_t word = Peek();
            if (word == kFinal) {
                ++m_pos;
                return !nested && m_pos == m_words.size();
            }
            if (word == kIntermediate) {
                ++m_pos;
                return nested && More();
            }
            Element element;
            if (word == kJoinLiteral) {
                ++m_pos;
                element.literal = true;
                if (!ReadText(&element.text))
                    return false;
                segment->elements.push_back(element);
                continue;
            }
            if (word == kJoinCoded) {
                element.join = true;
                ++m_pos;
            }
            if (!ReadDigits(&element.id))
                return false;
            if (More() && (Peek() & kMore) && !ReadDigits(&element.key))
                return false;
            while (More() && Peek() > kJoinLiteral) {
                word = Peek();
                if (word < kValueBase + 1 || word > kValueBase + 15)
                    return false;
                ++m_pos;
                Param param;
                param.kind = word - kValueBase;
                if (IsLiteralKind(param.kind)) {
                    if (!ReadText(&param.text))
                        return false;
                }
                else if (IsSegmentKind(param.kind)) {
                    param.nested.resize(1);
                    if (!ReadSegment(&param.nested[0], true))
                        return false;
                }
                else if (!ReadDigits(&param.value))
                    return false;
                element.params.push_back(param);
            }
            segment->elements.push_back(element);
        }
    }

    const std::u16string & m_words;
    size_t                 m_pos;
};

//============================================================================
// What the non-strict check adds to the grammar
//============================================================================
struct Limits {
    bool        checkIds = false;
    uint32_t    strCount = 0;
    // Per language: the ids below this lie in its string files.
    uint32_t    fileIds  = 0;
};

// The value, or false when it has more digits than maxDigits or exceeds maxValue.
inline bool DigitsValue (const Digits & digits, size_t maxDigits, unsigned __int128 maxValue,
                         unsigned __int128 * value) {
    if (digits.size() > maxDigits)
        return false;
    unsigned __int128 sum = 0;
    for (uint16_t digit : digits)
        sum = sum * kRadix + digit;
    *value = sum;
    return sum <= maxValue;
}

inline bool WithinLimits (const Segment & segment, const Limits & limits, unsigned depth) {
    if (depth > 16)
        return false;
    unsigned __int128 value;
    for (const Element & element : segment.elements) {
        if (element.literal)
            continue;
        if (!DigitsValue(element.id, 3, 0xFFFFFFFFu, &value))
            return false;
        if (limits.checkIds && (value >= limits.strCount || value >= limits.fileIds))
            return false;
        if (!element.key.empty() && !DigitsValue(element.key, 5, ~(uint64_t)0, &value))
            return false;
        for (const Param & param : element.params) {
            if (IsSegmentKind(param.kind)) {
                if (!WithinLimits(param.nested[0], limits, depth + 1))
                    return false;
            }
            else if (!IsLiteralKind(param.kind) && !DigitsValue(param.value, 3, 0xFFFFFFFFu, &value))
                return false;
        }
    }
    return true;
}

//============================================================================
// Random trees
//============================================================================
class Maker {
public:
    explicit Maker (uint32_t seed) : m_rng(seed) {}

    unsigned Below (unsigned n) { return (unsigned)(m_rng() % n); }

    // A tree whose first element is a reference; chainDepth > 0 forces a
    // chain of nested segments that deep.
    Segment Tree (unsigned chainDepth) {
        Segment tree = MakeSegment(0, chainDepth);
        if (tree.elements[0].literal)
            tree.elements.insert(tree.elements.begin(), MakeReference(0, 0));
        tree.elements[0].join = false;
        return tree;
    }

    // A random change of the words: replaced, inserted, deleted or cut.
    void Mutate (std::u16string * words) {
        static const uint16_t kInteresting[] = { 0, 1, 2, 3, 4, 9, 10, 0xFF, 0x100, 0x101, 0x106, 0x107, 0x10A,
                                                 0x10C, 0x10D, 0x10F, 0x110, 0x7FFF, 0x8000, 0x80FF, 0x8100,
                                                 0xFEFF, 0xFFFF };
        uint16_t word = Below(3) ? kInteresting[Below((unsigned)(sizeof(kInteresting) / sizeof(kInteresting[0])))]
                                 : (uint16_t)m_rng();
        size_t   at   = Below((unsigned)words->size());
        switch (Below(4)) {
            case 0: (*words)[at] = (char16_t)word; break;
            case 1: words->insert(words->begin() + (ptrdiff_t)at, (char16_t)word); break;
            case 2: words->erase(words->begin() + (ptrdiff_t)at); break;
            default: words->resize(at ? at : 1); break;
        }
    }

private:
    Digits MakeDigits (size_t minDigits) {
        size_t count = minDigits;
        // Mostly short; now and then at or past the limits.
        unsigned pick = Below(16);
        if (pick == 0)
            count += 2 + Below(4);
        else if (pick < 4)
            count += 1;
        Digits digits;
        for (size_t i = 0; i < count; ++i) {
            unsigned kind = Below(4);
            digits.push_back((uint16_t)(kind == 0 ? 0 : kind == 1 ? kRadix - 1 : Below(i ? kRadix : 40)));
        }
        return digits;
    }
    std::u16string MakeText () {
        std::u16string text;
        for (unsigned i = Below(5); i > 0; --i)
            text.push_back((char16_t)(Below(4) ? u'a' + Below(26) : kCharFirst + Below(0x10000 - kCharFirst)));
        return text;
    }
    Element MakeReference (unsigned depth, unsigned chainDepth) {
        Element element;
        element.join = true;
        element.id   = MakeDigits(1);
        if (!Below(4))
            element.key = MakeDigits(2);
        unsigned count = chainDepth ? 1 + Below(2) : Below(4);
        for (unsigned i = 0; i < count; ++i) {
            Param param;
            bool  chain = chainDepth && i == 0;
            param.kind  = chain ? 10 + Below(3) : 1 + Below(15);
            if (IsLiteralKind(param.kind))
                param.text = MakeText();
            else if (IsSegmentKind(param.kind)) {
                // Nesting thins out with depth unless a chain is forced.
                if (!chain && depth >= 3) {
                    param.kind  = 1;
                    param.value = MakeDigits(1);
                }
                else
                    param.nested.push_back(MakeSegment(depth + 1, chain ? chainDepth - 1 : 0));
            }
            else
                param.value = MakeDigits(1);
            element.params.push_back(param);
        }
        return element;
    }
    Segment MakeSegment (unsigned depth, unsigned chainDepth) {
        Segment  segment;
        unsigned count = 1 + Below(3);
        for (unsigned i = 0; i < count; ++i) {
            if (!(chainDepth && i == 0) && !Below(3)) {
                Element element;
                element.literal = true;
                element.text    = MakeText();
                segment.elements.push_back(element);
            }
            else
                segment.elements.push_back(MakeReference(depth, i == 0 ? chainDepth : 0));
        }
        // The encoder's rule: a join word before every reference but the
        // first and those after a literal run; the grammar accepts both.
        for (size_t i = 0; i < segment.elements.size(); ++i) {
            Element & element = segment.elements[i];
            if (!element.literal)
                element.join = i > 0 && (Below(4) ? !segment.elements[i - 1].literal : true);
        }
        if (!segment.elements.empty() && !segment.elements[0].literal)
            segment.elements[0].join = false;
        return segment;
    }

    std::mt19937 m_rng;
};

}  // namespace CodedTree
