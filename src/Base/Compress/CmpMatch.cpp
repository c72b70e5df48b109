// CmpMatch: the compressor's match finder, hash chains over the data and over the old data.
// A 3-byte hash and a 32 KB window over the data; a 6-byte hash over the delta method's old data.
#include "Base/Compress/CmpEncoder.h"
#include "Base/Rtl/Hash.h"

namespace {

enum {
    WINDOW_MASK         = CMP_WINDOW_BYTES - 1,
    MAX_CANDIDATES      = 255,
    // Before every 64th candidate the search gives up if it already holds a
    // match longer than this: a long match found early is rarely beaten by
    // enough to pay for walking the rest of the chain.
    CANDIDATE_STEP      = 64,
    GOOD_LENGTH         = 9,
    GOOD_OLD_LENGTH     = 12,
};

// The hashes sum the byte-hash table's words of the bytes, each rotated by
// its place in the window. A plain sum would give every permutation of the
// bytes the same hash: on English text 40% of the chain entries visited were
// such strangers, and compression ran at half the speed.
inline u32 Rotate (u32 word, unsigned bits) {
    return (word << bits) | (word >> (32 - bits));
}

inline u32 Hash3 (const u8 * p) {
    return (g_hashDataTable[p[0]] + Rotate(g_hashDataTable[p[1]], 11) + Rotate(g_hashDataTable[p[2]], 22)) &
           (CMP_HASH_SIZE - 1);
}

inline u32 Hash6 (const u8 * p) {
    return (g_hashDataTable[p[0]] + Rotate(g_hashDataTable[p[1]], 11) + Rotate(g_hashDataTable[p[2]], 22) +
            Rotate(g_hashDataTable[p[3]], 1) + Rotate(g_hashDataTable[p[4]], 12) + Rotate(g_hashDataTable[p[5]], 23)) &
           (CMP_OLD_HASH_SIZE - 1);
}

// Length of the common prefix of a and b, at most maxLength.
inline unsigned MatchLength (const u8 * a, const u8 * b, unsigned maxLength) {
    unsigned length = 0;
    while (length + 8 <= maxLength) {
        u64 x, y;
        memcpy(&x, a + length, 8);
        memcpy(&y, b + length, 8);
        if (u64 diff = x ^ y)
            return length + ((unsigned)__builtin_ctzll(diff) >> 3);
        length += 8;
    }
    while (length < maxLength && a[length] == b[length])
        ++length;
    return length;
}

inline bool GiveUp (unsigned compared, unsigned best, unsigned good) {
    return compared == MAX_CANDIDATES || (compared % CANDIDATE_STEP == CANDIDATE_STEP - 1 && best > good);
}

} // namespace

void CCmpEncoder::InsertPos (unsigned pos) {
    // The last bytes have no full hash, and nothing after them could match them.
    if (pos + CMP_MIN_LENGTH >= m_bytes)
        return;
    u32 hash = Hash3(m_data + pos);
    m_prev[pos & WINDOW_MASK] = m_head[hash];
    m_head[hash] = (i32)pos;
}

unsigned CCmpEncoder::FindMatch (unsigned pos, unsigned * distance) const {
    unsigned left = m_bytes - pos;
    if (left < CMP_MIN_LENGTH)
        return 0;
    unsigned   maxLength = left < CMP_MAX_LENGTH ? left : (unsigned)CMP_MAX_LENGTH;
    const u8 * here      = m_data + pos;
    unsigned   best      = CMP_MIN_LENGTH - 1;
    unsigned   bestDist  = 0;
    i32        candidate = m_head[Hash3(here)];
    for (unsigned compared = 0;; ++compared) {
        if ((i32)pos - candidate > CMP_WINDOW_BYTES || best >= left || GiveUp(compared, best, GOOD_LENGTH))
            break;
        // Chains are followed strictly backwards, and an entry of the previous
        // table is only overwritten a whole window later, so every candidate
        // within the window is a real earlier position.
        const u8 * there = m_data + candidate;
        if (there[best] == here[best] && there[0] == here[0] && there[1] == here[1] && there[2] == here[2]) {
            unsigned length = MatchLength(here, there, maxLength);
            if (length > best) {
                best     = length;
                bestDist = pos - (unsigned)candidate;
                if (length >= maxLength)
                    break;
            }
        }
        candidate = m_prev[candidate & WINDOW_MASK];
    }
    if (best < CMP_MIN_LENGTH)
        return 0;
    *distance = bestDist;
    return best;
}

void CCmpEncoder::IndexOld () {
    for (unsigned i = 0; i < CMP_OLD_HASH_SIZE; ++i)
        m_oldHead[i] = -1;
    if (m_oldBytes < CMP_MIN_OLD_LENGTH + 1)
        return;
    for (unsigned q = 0; q + CMP_MIN_OLD_LENGTH < m_oldBytes; ++q) {
        u32 hash     = Hash6(m_old + q);
        m_oldPrev[q] = m_oldHead[hash];
        m_oldHead[hash] = (i32)q;
    }
}

unsigned CCmpEncoder::FindOldMatch (unsigned pos, unsigned * oldPos) const {
    unsigned left = m_bytes - pos;
    if (left < CMP_MIN_OLD_LENGTH)
        return 0;
    const u8 * here   = m_data + pos;
    unsigned   reach  = m_oldBytes < m_bytes ? m_oldBytes : m_bytes;
    unsigned   best   = CMP_MIN_OLD_LENGTH - 1;
    unsigned   bestAt = 0;
    i32        candidate = m_oldHead[Hash6(here)];
    for (unsigned compared = 0; candidate >= 0; ++compared) {
        if (best >= left || GiveUp(compared, best, GOOD_OLD_LENGTH))
            break;
        unsigned   q     = (unsigned)candidate;
        const u8 * there = m_old + q;
        if (q + best < reach && there[best] == here[best] && MatchLength(here, there, CMP_MIN_OLD_LENGTH) == CMP_MIN_OLD_LENGTH) {
            unsigned maxLength = m_oldBytes - q;
            if (maxLength > left)
                maxLength = left;
            if (maxLength > CMP_MAX_OLD_LENGTH)
                maxLength = CMP_MAX_OLD_LENGTH;
            unsigned length = MatchLength(here, there, maxLength);
            if (length > best) {
                best   = length;
                bestAt = q;
                if (length == CMP_MAX_OLD_LENGTH)
                    break;
            }
        }
        candidate = m_oldPrev[q];
    }
    if (best < CMP_MIN_OLD_LENGTH)
        return 0;
    *oldPos = bestAt;
    return best;
}
