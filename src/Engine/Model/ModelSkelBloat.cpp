// ModelSkelBloat: the expansion of the stored skeleton chunk: coded key times and rotation angles decoded, sections laid out in the expanded order, sequences combined with animation files and sound effects bound to their sequences.
#include "Engine/Model/ModelBloatInt.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"

#include <math.h>

#define SKEL_PI            3.14159265358979323846f
#define SKEL_BONE_STORED   22
#define SKEL_SEQ_STORED    22
#define SKEL_SOUND_STORED  20
#define SKEL_SOUND_WIDE    21
#define SKEL_SOUND_BODY    18
#define SKEL_NO_SEQUENCE   0x10000u
// Sound effects of this id play on no sequence.
#define SKEL_UNBOUND_SOUND 0xD3BDF2C9u

enum : u32 {
    SKEL_ACTION_POINTS = 0x8,
    SKEL_BONES         = 0x10,
    SKEL_TEX_ANIMS     = 0x20,
    SKEL_SECTION_40    = 0x40,
    SKEL_VIS_TRACKS    = 0x80,
    SKEL_SEQ_KEYS      = 0x100,
    SKEL_SOUNDS        = 0x200,
    SKEL_SECTION_400   = 0x400,
    SKEL_SECTION_800   = 0x800,
    SKEL_SECTION_1000  = 0x1000,
    SKEL_SECTION_2000  = 0x2000,
    SKEL_BONE_LISTS    = 0x4000,
    SKEL_SECTION_8000  = 0x8000,
    SKEL_SOUNDS_WIDE   = 0x10000,   // in the sound count word: records already 21 bytes
};

static bool SkelRefused (const char * why) {
    LogPrint(LOG_ERROR, "Model: stored skeleton refused (%s)", why);
    return false;
}

//============================================================================
// Codes
//============================================================================
static bool SignedParseError (int level) {
    LogPrint(LOG_ERROR, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", level);
    return false;
}

bool ExpandSignedDeltaVLEToWord (const u8 ** cursor, const u8 * end, u16 * out, u16 base) {
    const u8 * p = *cursor;
    if (p >= end)
        return SignedParseError(0);
    const u8 b0    = *p++;
    u32      value = b0 & 0x3f;
    if (b0 & 0x80) {
        if (p >= end)
            return SignedParseError(1);
        const u8 b1 = *p++;
        value |= (u32)(b1 & 0x7f) << 6;
        if (b1 & 0x80) {
            if (p >= end)
                return SignedParseError(2);
            const u8 b2 = *p++;
            if (b2 > 7)
                return SignedParseError(3);
            value |= (u32)b2 << 13;
        }
    }
    *out    = (u16)((b0 & 0x40) ? base - value : base + value);
    *cursor = p;
    return true;
}

static bool DeltaParseError (int level) {
    LogPrint(LOG_ERROR, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", level);
    return false;
}

bool ExpandUnsignedDeltaDeltaVLEToDword (u32 * out, const u8 ** cursor, const u8 * end, u32 count) {
    const u8 * p    = *cursor;
    u32        last = 0, before = 0;
    for (u32 i = 0; i < count; ++i) {
        if (p >= end)
            return false;
        const u8 b0    = *p++;
        u32      value = b0 & 0x3f;
        u8       more  = b0 & 0x80;
        for (int level = 0; more && level < 4; ++level) {
            if (p >= end)
                return DeltaParseError(level);
            const u8 b = *p++;
            if (level == 3) {
                if (b >= 32)
                    return DeltaParseError(4);
                value |= (u32)b << 27;
                more = 0;
            } else {
                value |= (u32)(b & 0x7f) << (6 + 7 * level);
                more = b & 0x80;
            }
        }
        const i64 step = (b0 & 0x40) ? (i64)value : -(i64)value;
        const i64 t    = 2 * (i64)last - (i64)before + step;
        // Times never go back, and must stay within the 32-bit word.
        if (t < (i64)last || t > (i64)0xFFFFFFFFu) {
            LogPrint(LOG_ERROR, "ExpandUnsignedDeltaDeltaVLEToDword() decomp error %u %u %u %u", (u32)t, last, before,
                     value);
            return DeltaParseError(5);
        }
        before = last;
        last   = (u32)t;
        out[i] = last;
    }
    *cursor = p;
    return true;
}

bool MdlBloatAnglesToQuat (u16 wa, u16 wb, u16 wc, float q[4]) {
    const float step = 2.0f * SKEL_PI / 65535.0f;
    const float a = wa * step - SKEL_PI, b = wb * step - SKEL_PI, c = wc * step - SKEL_PI;
    const float ca = cosf(a), sa = sinf(a), cb = cosf(b), sb = sinf(b), cc = cosf(c), sc = sinf(c);
    const float rx[3][3] = { { 1, 0, 0 }, { 0, ca, sa }, { 0, -sa, ca } };
    const float ry[3][3] = { { cb, 0, -sb }, { 0, 1, 0 }, { sb, 0, cb } };
    const float rz[3][3] = { { cc, sc, 0 }, { -sc, cc, 0 }, { 0, 0, 1 } };
    float       xy[3][3], m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            xy[r][k] = rx[r][0] * ry[0][k] + rx[r][1] * ry[1][k] + rx[r][2] * ry[2][k];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            m[r][k] = xy[r][0] * rz[0][k] + xy[r][1] * rz[1][k] + xy[r][2] * rz[2][k];
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        const float s = sqrtf(trace + 1.0f), k = 0.5f / s;
        q[3] = s / 2;
        q[0] = k * (m[1][2] - m[2][1]);
        q[1] = k * (m[2][0] - m[0][2]);
        q[2] = k * (m[0][1] - m[1][0]);
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = sqrtf(1.0f + m[0][0] - m[1][1] - m[2][2]), k = s != 0 ? 0.5f / s : 0.0f;
        q[0] = s / 2;
        q[3] = k * (m[1][2] - m[2][1]);
        q[1] = k * (m[0][1] + m[1][0]);
        q[2] = k * (m[0][2] + m[2][0]);
    } else if (m[1][1] > m[2][2]) {
        const float s = sqrtf(1.0f + m[1][1] - m[0][0] - m[2][2]), k = s != 0 ? 0.5f / s : 0.0f;
        q[1] = s / 2;
        q[3] = k * (m[2][0] - m[0][2]);
        q[0] = k * (m[0][1] + m[1][0]);
        q[2] = k * (m[1][2] + m[2][1]);
    } else {
        const float s = sqrtf(1.0f + m[2][2] - m[0][0] - m[1][1]), k = s != 0 ? 0.5f / s : 0.0f;
        q[2] = s / 2;
        q[3] = k * (m[0][1] - m[1][0]);
        q[0] = k * (m[0][2] + m[2][0]);
        q[1] = k * (m[1][2] + m[2][1]);
    }
    const float magSq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    if (!(fabsf(1.0f - magSq) <= 0.1f)) {
        LogPrint(LOG_ERROR, "Model: rotation key off unit length (fabs(1.0f-magSq) <= 0.1f)");
        return false;
    }
    return true;
}

//============================================================================
// Tracks
//============================================================================
// Appends count decoded times.
static bool Times (MdlCursor * c, u32 count, TArray<u8> * out) {
    if (!count)
        return true;
    u32 * at = (u32 *)out->GrowBy(4 * count);
    TArray<u32> times;
    times.SetCount(count);
    if (!ExpandUnsignedDeltaDeltaVLEToDword(times.Data(), &c->p, c->end, count))
        return false;
    MemCopy(at, times.Data(), times.Bytes());
    return true;
}

static bool Copy (MdlCursor * c, u64 bytes, TArray<u8> * out) {
    const u8 * p = MdlCursorTake(c, bytes);
    if (p)
        MdlAppend(out, p, bytes);
    return p != nullptr;
}

static bool Rotations (MdlCursor * c, u32 count, TArray<u8> * out) {
    u16   words[3] = { 0, 0, 0 };
    float previous[4];
    for (u32 k = 0; k < count; ++k) {
        for (int j = 0; j < 3; ++j)
            if (!ExpandSignedDeltaVLEToWord(&c->p, c->end, &words[j], words[j]))
                return false;
        float q[4];
        if (!MdlBloatAnglesToQuat(words[0], words[1], words[2], q))
            return false;
        // Neighbouring keys on one hemisphere, so the blend between them
        // takes the short way round.
        const bool flip = k ? q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] + q[3] * previous[3] < 0
                            : q[3] < 0;
        for (int j = 0; j < 4; ++j)
            previous[j] = flip ? -q[j] : q[j];
        MdlAppend(out, previous, sizeof(previous));
    }
    return true;
}

//============================================================================
// Sections
//============================================================================
// Records of a head of headBytes whose word at countAt gives the number of
// entries of entryBytes following it.
static bool CopyRecords (MdlCursor * c, u32 count, u32 headBytes, u32 countAt, u64 entryBytes, TArray<u8> * out,
                         u32 maxEntries = 0xFFFFFFFFu) {
    for (u32 i = 0; i < count; ++i) {
        const u8 * h = MdlCursorTake(c, headBytes);
        if (!h || MdlGet32(h + countAt) > maxEntries)
            return false;
        MdlAppend(out, h, headBytes);
        if (!Copy(c, entryBytes * MdlGet32(h + countAt), out))
            return false;
    }
    return true;
}

struct SkelSections {
    TArray<u8> cylinders, actionPoints, boneHeads, boneTracks, visTracks, boneLists;
    TArray<u8> sounds, soundRecords, texHeads, texTracks, s40, s400, s800, s2000, s1000, s8000;
    u32        soundCount;
};

static bool CountedRecords (MdlCursor * c, u32 limit, u32 headBytes, u32 countAt, u64 entryBytes, TArray<u8> * out,
                            u32 * count) {
    return MdlCursorWord(c, count) && *count <= limit && CopyRecords(c, *count, headBytes, countAt, entryBytes, out);
}

static bool ReadBones (MdlCursor * c, u8 * head, SkelSections * s) {
    u32 count, pop;
    if (!MdlCursorWord(c, &count) || !MdlCursorWord(c, &pop))
        return SkelRefused("bones");
    MdlPut32(head + 44, count);
    MdlPut32(head + 48, pop);
    for (u32 b = 0; b < count; ++b) {
        const u8 * h = MdlCursorTake(c, SKEL_BONE_STORED);
        if (!h)
            return SkelRefused("bone past the chunk");
        MdlAppend(&s->boneHeads, h, 16);
        MdlAppend(&s->boneTracks, h + 16, 6);
        const u32 t = MdlGet16(h + 16), r = MdlGet16(h + 18), sc = MdlGet16(h + 20);
        if (!Times(c, t, &s->boneTracks) || !Copy(c, 12 * (u64)t, &s->boneTracks) || !Times(c, r, &s->boneTracks)
            || !Rotations(c, r, &s->boneTracks) || !Times(c, sc, &s->boneTracks)
            || !Copy(c, 12 * (u64)sc, &s->boneTracks))
            return SkelRefused("bone track");
    }
    return true;
}

static bool ReadTexAnims (MdlCursor * c, u8 * head, SkelSections * s) {
    u32 count, word;
    if (!MdlCursorWord(c, &count) || !MdlCursorWord(c, &word))
        return SkelRefused("texture animations");
    MdlPut32(head + 72, count);
    MdlPut32(head + 76, word);
    for (u32 i = 0; i < count; ++i) {
        const u8 * h = MdlCursorTake(c, 24);
        if (!h)
            return SkelRefused("texture animations");
        MdlAppend(&s->texHeads, h, 20);
        MdlAppend(&s->texTracks, h + 20, 4);
        const u32 a = MdlGet16(h + 20), b = MdlGet16(h + 22);
        if (!Times(c, a, &s->texTracks) || !Copy(c, 12 * (u64)a, &s->texTracks) || !Times(c, b, &s->texTracks)
            || !Copy(c, 12 * (u64)b, &s->texTracks))
            return SkelRefused("texture animation track");
    }
    return true;
}

static bool ReadSounds (MdlCursor * c, u8 * head, SkelSections * s) {
    u32 word, records;
    if (!MdlCursorWord(c, &word) || !MdlCursorWord(c, &records))
        return SkelRefused("sound effects");
    s->soundCount    = word & 0xFFFF;
    const bool wide  = (word & SKEL_SOUNDS_WIDE) != 0;
    const u8 * bytes = MdlCursorTake(c, (u64)s->soundCount * (wide ? SKEL_SOUND_WIDE : SKEL_SOUND_STORED));
    if (!bytes || !Copy(c, 12 * (u64)records, &s->soundRecords))
        return SkelRefused("sound effects");
    MdlPut32(head + 68, records);
    for (u32 i = 0; i < s->soundCount; ++i) {
        u8 * w = s->sounds.GrowBy(SKEL_SOUND_WIDE);
        if (wide) {
            MemCopy(w, bytes + SKEL_SOUND_WIDE * i, SKEL_SOUND_WIDE);
            continue;
        }
        const u8 * r = bytes + SKEL_SOUND_STORED * i;
        MemCopy(w, r, 8);
        MdlPut16(w + 8, r[8]);
        MemCopy(w + 10, r + 9, 11);
    }
    return true;
}

static bool ReadSection8000 (MdlCursor * c, u8 * head, SkelSections * s) {
    u32 n;
    if (!MdlCursorWord(c, &n) || n > 0xFFFF)
        return SkelRefused("section 0x8000");
    const u8 * words = MdlCursorTake(c, 4 * (u64)n);
    const u8 * a     = MdlCursorTake(c, n);
    const u8 * b     = MdlCursorTake(c, n);
    if (!words || !a || !b)
        return SkelRefused("section 0x8000");
    MdlAppend(&s->s8000, words, 4 * (u64)n);
    for (u32 i = 0; i < n; ++i) {
        MdlAppend32(&s->s8000, a[i]);
        MdlAppend32(&s->s8000, b[i]);
    }
    MdlPut16(head + 62, (u16)n);
    return true;
}

//============================================================================
// Sound effects on the final sequences
//============================================================================
struct BoundSound {
    u32        sequence;
    u32        time;
    u32        order;
    const u8 * wide;
};

static void BindSounds (const wchar_t * modelName, const SkelSections & s, const MdlSeqTable & table,
                        TArray<u8> * out, u32 * kept) {
    const u32           seqCount = table.sequences.Count() / MDL_SEQ_BYTES;
    TArray<BoundSound>  bound;
    for (u32 i = 0; i < s.soundCount; ++i) {
        const u8 * w  = s.sounds.Data() + SKEL_SOUND_WIDE * i;
        const u32  id = MdlGet32(w + 4);
        u32        lo = 0, hi = seqCount;
        while (lo < hi) {
            const u32 mid = (lo + hi) / 2;
            if (MdlGet32(table.sequences.Data() + MDL_SEQ_BYTES * mid + 1) < id)
                lo = mid + 1;
            else
                hi = mid;
        }
        const u64 at = (u64)lo + MdlGet16(w + 8);
        if (at < seqCount && MdlGet32(table.sequences.Data() + MDL_SEQ_BYTES * at + 1) == id)
            bound.Add(BoundSound { (u32)at, MdlGet32(w), i, w });
        else if (id == SKEL_UNBOUND_SOUND)
            bound.Add(BoundSound { SKEL_NO_SEQUENCE, 0, i, w });
        else {
            wchar_t * name = FileDisplayName(modelName);
            LogPrint(LOG_ERROR, "Model (%S): Sound effect missing sequence %u:%u", name, id, MdlGet16(w + 8));
            MemFree(name);
        }
    }
    // Insertion sort keeps equal keys in stored order; lists are short.
    for (u32 i = 1; i < bound.Count(); ++i) {
        const BoundSound item = bound[i];
        u32              j    = i;
        for (; j && (bound[j - 1].sequence > item.sequence
                     || (bound[j - 1].sequence == item.sequence && bound[j - 1].time > item.time));
             --j)
            bound[j] = bound[j - 1];
        bound[j] = item;
    }
    for (const BoundSound & b : bound)
        MdlAppend32(out, b.sequence);
    for (const BoundSound & b : bound) {
        MdlAppend32(out, b.time);
        MdlAppend32(out, b.wide[10]);
        MdlAppend(out, b.wide + 11, 10);
    }
    *kept = bound.Count();
}

//============================================================================
// The chunk
//============================================================================
static bool ReadSections (MdlCursor * c, u8 * head, SkelSections * s, MdlSeqTable * table) {
    const u32 flags = MdlGet32(head + 8);
    u32       n;
    if (!Copy(c, 16 * (u64)MdlGet32(head + 20), &s->cylinders))
        return SkelRefused("cylinders");
    if (flags & SKEL_ACTION_POINTS) {
        if (!MdlCursorWord(c, &n) || !Copy(c, 24 * (u64)n, &s->actionPoints))
            return SkelRefused("action points");
        MdlPut32(head + 52, n);
    }
    if ((flags & SKEL_BONES) && !ReadBones(c, head, s))
        return false;
    if (flags & SKEL_SEQ_KEYS) {
        if (!MdlCursorWord(c, &n) || n > 0xFFFF)
            return SkelRefused("sequence keys");
        const u8 * times  = MdlCursorTake(c, 4 * (u64)n);
        const u8 * values = MdlCursorTake(c, n);
        if (!times || !values)
            return SkelRefused("sequence keys");
        table->keyTimes.SetCount(n);
        MdlCopy(table->keyTimes.Data(), times, 4 * (size_t)n);
        MdlAppend(&table->keyValues, values, n);
    }
    const u32  sequences = MdlGet32(head + 24);
    const u8 * stored    = MdlCursorTake(c, (u64)SKEL_SEQ_STORED * sequences);
    if (!sequences || !stored)
        return SkelRefused("sequences");
    for (u32 i = 0; i < sequences; ++i) {
        const u8 * r = stored + SKEL_SEQ_STORED * i;
        u8 *       e = table->sequences.GrowBy(MDL_SEQ_BYTES);
        e[0]         = 0;
        MemCopy(e + 1, r, 12);
        e[13] = r[12];
        e[14] = r[13];
        MemCopy(e + 15, r + 18, 4);
        MemCopy(e + 19, r + 14, 4);
    }
    if (flags & SKEL_BONE_LISTS) {
        if (!MdlCursorWord(c, &n) || !n || n > 0xFFFF || !CopyRecords(c, n, 16, 12, 4, &s->boneLists))
            return SkelRefused("bone lists");
        MdlPut16(head + 82, (u16)n);
    }
    if ((flags & SKEL_SOUNDS) && !ReadSounds(c, head, s))
        return false;
    if (flags & SKEL_SECTION_40) {
        if (!CountedRecords(c, 0xFFFF, 8, 4, 8, &s->s40, &n))
            return SkelRefused("section 0x40");
        MdlPut16(head + 80, (u16)n);
    }
    if ((flags & SKEL_TEX_ANIMS) && !ReadTexAnims(c, head, s))
        return false;
    if (flags & SKEL_SECTION_800) {
        if (!CountedRecords(c, 0xFF, 8, 4, 8, &s->s800, &n))
            return SkelRefused("section 0x800");
        head[85] = (u8)n;
    }
    if (flags & SKEL_SECTION_2000) {
        if (!CountedRecords(c, 0xFF, 8, 4, 5, &s->s2000, &n))
            return SkelRefused("section 0x2000");
        head[86] = (u8)n;
    }
    if (flags & SKEL_SECTION_1000) {
        if (!CountedRecords(c, 0xFF, 8, 4, 20, &s->s1000, &n))
            return SkelRefused("section 0x1000");
        head[87] = (u8)n;
    }
    if ((flags & SKEL_SECTION_8000) && !ReadSection8000(c, head, s))
        return false;
    if (flags & SKEL_VIS_TRACKS) {
        if (!MdlCursorWord(c, &n))
            return SkelRefused("visibility tracks");
        for (u32 i = 0; i < n; ++i) {
            const u8 * h = MdlCursorTake(c, 12);
            if (!h || MdlGet32(h + 4) > 0xFFFF)
                return SkelRefused("visibility tracks");
            MdlAppend(&s->visTracks, h, 12);
            if (!Copy(c, 4 * (u64)MdlGet32(h + 4), &s->visTracks))
                return SkelRefused("visibility tracks");
        }
        MdlPut32(head + 56, n);
    }
    if (flags & SKEL_SECTION_400) {
        if (!CountedRecords(c, 0xFF, 8, 4, 8, &s->s400, &n))
            return SkelRefused("section 0x400");
        head[84] = (u8)n;
    }
    if (c->p != c->end)
        return SkelRefused("bytes after the last section");
    // Every sequence's keys must lie in the key table.
    const u32 keys = table->keyTimes.Count();
    for (u32 i = 0; i < sequences; ++i) {
        const u8 * e = table->sequences.Data() + MDL_SEQ_BYTES * i;
        if (e[13] > e[14] || e[14] > keys)
            return SkelRefused("sequence keys out of the key table");
    }
    return true;
}

bool MdlBloatSkeleton (const wchar_t * modelName, const void * src, unsigned bytes, const void * animList,
                       unsigned animBytes, TArray<u8> * out, MdlSkelBloatResult * result) {
    out->Clear();
    result->classFlags    = 0;
    result->cylinderCount = 0;
    result->cylinders.Clear();
    result->animFileCount = 0;
    result->animFiles.Clear();
    if (!src || bytes <= 4)
        return true;
    MdlCursor  c      = MdlCursorMake(src, bytes);
    const u8 * stored = MdlCursorTake(&c, MDL_SKEL_STORED_HEAD);
    if (!stored)
        return SkelRefused("head");
    result->classFlags = MdlGet32(stored + 28);
    u8 head[MDL_SKEL_EXPANDED_HEAD];
    MemZero(head, sizeof(head));
    MemCopy(head, stored, MDL_SKEL_STORED_HEAD);
    SkelSections s;
    s.soundCount = 0;
    MdlSeqTable table;
    if (!ReadSections(&c, head, &s, &table))
        return false;

    MdlAnimFilesCombine(modelName, stored, MdlGet32(head + 44), animList, animBytes, &table, result);
    MdlPut32(head + 24, table.sequences.Count() / MDL_SEQ_BYTES);
    MdlPut16(head + 60, (u16)table.keyTimes.Count());
    TArray<u8> soundBodies;
    u32        soundsKept = 0;
    BindSounds(modelName, s, table, &soundBodies, &soundsKept);
    MdlPut32(head + 64, soundsKept);

    result->cylinderCount = MdlGet32(head + 20);
    MdlAppend(&result->cylinders, s.cylinders.Data(), s.cylinders.Bytes());
    MdlAppend(out, head, sizeof(head));
    const TArray<u8> * parts[] = { &s.cylinders, &s.actionPoints, &s.boneHeads, &s.boneTracks, &s.visTracks };
    for (const TArray<u8> * p : parts)
        MdlAppend(out, p->Data(), p->Bytes());
    MdlAppend(out, table.keyTimes.Data(), table.keyTimes.Bytes());
    MdlAppend(out, table.keyValues.Data(), table.keyValues.Bytes());
    MdlAppend(out, table.sequences.Data(), table.sequences.Bytes());
    const TArray<u8> * rest[] = { &s.boneLists, &soundBodies, &s.soundRecords, &s.texHeads, &s.texTracks,
                                  &s.s40,       &s.s400,      &s.s800,         &s.s2000,    &s.s1000,
                                  &s.s8000 };
    for (const TArray<u8> * p : rest)
        MdlAppend(out, p->Data(), p->Bytes());
    return true;
}

//============================================================================
// The expanded skeleton's layout
//============================================================================
static bool LayoutRefused (const char * why) {
    LogPrint(LOG_ERROR, "Model: animation skeleton refused (%s)", why);
    return false;
}

static bool SkipRecords (MdlCursor * c, u32 count, u32 headBytes, u32 countAt, u64 entryBytes) {
    for (u32 i = 0; i < count; ++i) {
        const u8 * h = MdlCursorTake(c, headBytes);
        if (!h || !MdlCursorTake(c, entryBytes * MdlGet32(h + countAt)))
            return false;
    }
    return true;
}

bool MdlSkelLayoutRead (const void * chunk, unsigned bytes, MdlSkelLayout * layout) {
    MdlCursor  c = MdlCursorMake(chunk, bytes);
    const u8 * h = MdlCursorTake(&c, MDL_SKEL_EXPANDED_HEAD);
    if (!h)
        return LayoutRefused("head");
    const u32 bones = MdlGet32(h + 44), visTracks = MdlGet32(h + 56), keys = MdlGet16(h + 60);
    const u32 sequences = MdlGet32(h + 24), sounds = MdlGet32(h + 64), texAnims = MdlGet32(h + 72);
    if (!MdlCursorTake(&c, 16 * (u64)MdlGet32(h + 20)) || !MdlCursorTake(&c, 24 * (u64)MdlGet32(h + 52))
        || !MdlCursorTake(&c, 16 * (u64)bones))
        return LayoutRefused("cylinders, action points or bones");
    for (u32 b = 0; b < bones; ++b) {
        const u8 * t = MdlCursorTake(&c, 6);
        if (!t
            || !MdlCursorTake(&c, 16 * ((u64)MdlGet16(t) + MdlGet16(t + 4)) + 20 * (u64)MdlGet16(t + 2)))
            return LayoutRefused("bone track");
    }
    for (u32 v = 0; v < visTracks; ++v) {
        const u8 * t = MdlCursorTake(&c, 12);
        if (!t)
            return LayoutRefused("visibility tracks");
        if (MdlGet32(t + 4) > 0xFFFF) {
            LogPrint(LOG_ERROR, "PartialSkeleton decomp error");
            return false;
        }
        if (!MdlCursorTake(&c, 4 * (u64)MdlGet32(t + 4)))
            return LayoutRefused("visibility tracks");
    }
    layout->keyCount  = keys;
    layout->keyTimes  = MdlCursorTake(&c, 4 * (u64)keys);
    layout->keyValues = MdlCursorTake(&c, keys);
    layout->sequenceCount = sequences;
    layout->sequences     = MdlCursorTake(&c, (u64)MDL_SEQ_BYTES * sequences);
    if (!layout->keyTimes || !layout->keyValues || !layout->sequences)
        return LayoutRefused("keys or sequences");
    for (u32 i = 0; i < sequences; ++i) {
        const u8 * s = layout->sequences + MDL_SEQ_BYTES * i;
        if (s[13] > s[14] || s[14] > keys)
            return LayoutRefused("sequence keys");
    }
    if (!SkipRecords(&c, MdlGet16(h + 82), 16, 12, 4) || !MdlCursorTake(&c, 22 * (u64)sounds)
        || !MdlCursorTake(&c, 12 * (u64)MdlGet32(h + 68)) || !MdlCursorTake(&c, 20 * (u64)texAnims))
        return LayoutRefused("bone lists, sounds or texture animations");
    for (u32 i = 0; i < texAnims; ++i) {
        const u8 * t = MdlCursorTake(&c, 4);
        if (!t || !MdlCursorTake(&c, 16 * ((u64)MdlGet16(t) + MdlGet16(t + 2))))
            return LayoutRefused("texture animation track");
    }
    if (!SkipRecords(&c, MdlGet16(h + 80), 8, 4, 8) || !SkipRecords(&c, h[84], 8, 4, 8)
        || !SkipRecords(&c, h[85], 8, 4, 8) || !SkipRecords(&c, h[86], 8, 4, 5) || !SkipRecords(&c, h[87], 8, 4, 20)
        || !MdlCursorTake(&c, 12 * (u64)MdlGet16(h + 62)))
        return LayoutRefused("further sections");
    if (c.p != c.end)
        return LayoutRefused("bytes after the last section");
    return true;
}

u32 MdlBloatChecksum (const void * data, unsigned bytes) {
    const u8 * p = (const u8 *)data;
    u32        h = 0xA20B56F5u;
    for (unsigned i = 0; i < bytes; ++i)
        h = (h ^ (p[i] ^ (u32)(p[i] * 4))) * 2;
    return h;
}
