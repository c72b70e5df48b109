// PrefBlob: the account and character preferences as the servers keep them.
// A versioned blob of tagged sections, its writer and its reader.
#include "Game/Pref/PrefInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/BitStream.h"

enum {
    TAG_FLAGS      = 'f',
    TAG_KEYS       = 'K',
    TAG_KEYS_SHORT = 'k',
    TAG_STRINGS    = 's',
    TAG_VALUES     = 'v',
    TAG_WINDOWS    = 'w',
};

// Bits of a value's width code.
static const unsigned s_valueWidths[] = { 4, 8, 16, 32 };

// Window flags that the blob leaves out: a window at its plain visible
// placement needs no record.
#define WINDOW_SKIP_MASK  (PREF_WINDOW_FLAG_VISIBLE | PREF_WINDOW_FLAG_PLACE_0 | PREF_WINDOW_FLAG_MARKED)
#define WINDOW_SKIP_FLAGS (PREF_WINDOW_FLAG_VISIBLE | PREF_WINDOW_FLAG_PLACE_0)

// Bits of the record's first byte.
enum {
    WINDOW_REC_VISIBLE = 0x01,
    WINDOW_REC_X_BYTES = 0x20,
    WINDOW_REC_Y_BYTES = 0x40,
    WINDOW_REC_MARKED  = 0x80,
};

static bool BlobVersion (unsigned location, unsigned * version) {
    switch (location) {
        case PREF_LOCATION_ACCT: *version = PREF_ACCT_BLOB_VERSION; return true;
        case PREF_LOCATION_CHAR: *version = PREF_CHAR_BLOB_VERSION; return true;
        DEFAULT_FATAL(location);
    }
}

//============================================================================
// Writer
//============================================================================
static unsigned BeginSection (TArray<u8> * blob, unsigned tag) {
    PrefBlobPutU8(blob, tag);
    unsigned lengthAt = blob->Count();
    PrefBlobPutU16(blob, 0);
    return lengthAt;
}

static void EndSection (TArray<u8> * blob, unsigned lengthAt) {
    unsigned length = blob->Count() - (lengthAt + 2);
    ASSERT(length <= 0xFFFF);
    (*blob)[lengthAt]     = (u8)length;
    (*blob)[lengthAt + 1] = (u8)(length >> 8);
}

static void SetBit (u8 * bits, u32 key) {
    bits[key / 8] |= (u8)(1u << (key % 8));
}

static bool TestBit (const u8 * bits, u32 key) {
    return (bits[key / 8] >> (key % 8)) & 1;
}

// Bytes of a bit set that holds every key of the location's definitions.
template <class GetInfo>
static unsigned BitSetBytes (unsigned location, unsigned count, GetInfo getInfo) {
    unsigned bytes = 0;
    for (unsigned pref = 0; pref < count; ++pref) {
        const auto * info = getInfo(pref);
        if (info->location == location && info->key / 8 + 1 > bytes)
            bytes = info->key / 8 + 1;
    }
    return bytes;
}

static void WriteFlags (TArray<u8> * blob, unsigned location) {
    unsigned bytes = BitSetBytes(location, PREF_FLAGS, PrefDefGetFlag);
    bytes = (bytes + 3) & ~3u;
    u8 present[32] = {};
    u8 value[32]   = {};
    ASSERT(bytes <= sizeof(present));
    for (unsigned pref = PrefDefNextFlag(location, 0); pref < PREF_FLAGS; pref = PrefDefNextFlag(location, pref + 1)) {
        u32 key = PrefDefGetFlag(pref)->key;
        SetBit(present, key);
        if (PrefGetFlag(pref))
            SetBit(value, key);
    }
    unsigned section = BeginSection(blob, TAG_FLAGS);
    PrefBlobPutU8(blob, bytes);
    PrefBlobPutBytes(blob, present, bytes);
    PrefBlobPutBytes(blob, value, bytes);
    EndSection(blob, section);
}

static void WriteKeys (TArray<u8> * blob) {
    const u32 * defaults = PrefGetServices().getDefaultKeys();
    const u32 * keys     = PrefGetKeyMap();
    unsigned    section  = BeginSection(blob, TAG_KEYS);
    unsigned    countAt  = blob->Count();
    unsigned    count    = 0;
    PrefBlobPutU16(blob, 0);
    for (unsigned index = 0; index < PREF_KEYS; ++index) {
        const u32 * keyPtr = keys + index;
        if (*keyPtr == defaults[index])
            continue;
        ASSERT_TEXT(*keyPtr <= 0xFFFF, "*keyPtr <= (word)-1");
        PrefBlobPutU16(blob, index);
        PrefBlobPutU16(blob, *keyPtr);
        ++count;
    }
    (*blob)[countAt]     = (u8)count;
    (*blob)[countAt + 1] = (u8)(count >> 8);
    EndSection(blob, section);
}

static void WriteStrings (TArray<u8> * blob, unsigned location) {
    unsigned section = BeginSection(blob, TAG_STRINGS);
    for (unsigned pref = PrefDefNextString(location, 0); pref < PREF_STRINGS;
         pref = PrefDefNextString(location, pref + 1)) {
        const wchar_t * text  = PrefGetString(pref);
        unsigned        units = StrLen(text) + 1;
        // Strings are cut when they are set, so the count always fits.
        ASSERT(units <= 0xFF);
        PrefBlobPutU8(blob, units);
        for (unsigned index = 0; index < units; ++index)
            PrefBlobPutU16(blob, (u16)text[index]);
    }
    EndSection(blob, section);
}

static unsigned ValueWidthCode (u32 value) {
    if (value < 0x10)
        return 0;
    if (value < 0x100)
        return 1;
    if (value < 0x10000)
        return 2;
    return 3;
}

static void WriteValues (TArray<u8> * blob, unsigned location) {
    unsigned bytes = BitSetBytes(location, PREF_VALUES, PrefDefGetValue);
    u8       present[32] = {};
    ASSERT(bytes <= sizeof(present));
    for (unsigned pref = PrefDefNextValue(location, 0); pref < PREF_VALUES; pref = PrefDefNextValue(location, pref + 1))
        SetBit(present, PrefDefGetValue(pref)->key);

    unsigned section = BeginSection(blob, TAG_VALUES);
    PrefBlobPutU8(blob, bytes);
    PrefBlobPutBytes(blob, present, bytes);

    // The bit stream follows the bit set directly in the blob.
    BitWriter writer;
    BitIoInit(&writer, blob);
    for (u32 key = 0; key < bytes * 8; ++key) {
        if (!TestBit(present, key))
            continue;
        u32      stored = PrefIntGetStoredValue((unsigned)PrefDefFindValueByKey(key));
        unsigned code   = ValueWidthCode(stored);
        BitWriterWriteValue(&writer, 2, code);
        BitWriterWriteValue(&writer, s_valueWidths[code], stored);
    }
    BitWriterFlush(&writer);
    EndSection(blob, section);
}

// One coordinate pair. bits: the flag that stores (near, far - near) and
// the flag that stores (far, near - far); otherwise (near, near + far).
static void WritePair (TArray<u8> * blob, u8 * head, u8 bytesBit, u32 flags, u32 nearBit, u32 farBit,
                       float nearCoord, float farCoord) {
    i64 nearValue = PrefRoundCoord(nearCoord);
    i64 farValue  = PrefRoundCoord(farCoord);
    i64 e;
    i64 f;
    if (flags & nearBit) {
        e = nearValue;
        f = farValue - nearValue;
    }
    else if (flags & farBit) {
        e = farValue;
        f = nearValue - farValue;
    }
    else {
        e = nearValue;
        f = nearValue + farValue;
    }
    if (f < 0)
        f = 0;
    if (f <= 254 && e >= -126 && e <= 126) {
        *head |= bytesBit;
        PrefBlobPutU8(blob, (u8)(i8)e);
        PrefBlobPutU8(blob, (u8)f);
        return;
    }
    // Coordinates beyond 16 bits are no placement the UI can make; they are
    // pinned rather than wrapped.
    if (e < -32768)
        e = -32768;
    if (e > 32767)
        e = 32767;
    if (f > 0xFFFF)
        f = 0xFFFF;
    PrefBlobPutU16(blob, (u16)(i16)e);
    PrefBlobPutU16(blob, (u16)f);
}

static void WriteWindowRecord (TArray<u8> * blob, const PrefWindow & window) {
    u32 flags = window.flags;
    u8  head  = (u8)((flags & PREF_WINDOW_FLAG_VISIBLE) | (((flags >> 2) & 0xF) << 1));
    if (flags & PREF_WINDOW_FLAG_MARKED)
        head |= WINDOW_REC_MARKED;

    // The first byte learns the pairs' sizes only as they are written.
    unsigned headAt = blob->Count();
    PrefBlobPutU8(blob, 0);
    WritePair(blob, &head, WINDOW_REC_X_BYTES, flags, PREF_WINDOW_FLAG_PLACE_1, PREF_WINDOW_FLAG_PLACE_3, window.left,
              window.right);
    WritePair(blob, &head, WINDOW_REC_Y_BYTES, flags, PREF_WINDOW_FLAG_PLACE_4, PREF_WINDOW_FLAG_PLACE_2, window.top,
              window.bottom);
    (*blob)[headAt] = head;
}

static void WriteWindows (TArray<u8> * blob, unsigned location) {
    unsigned bytes = BitSetBytes(location, PREF_WINDOWS, PrefDefGetWindow);
    u8       present[32] = {};
    ASSERT(bytes <= sizeof(present));
    for (unsigned pref = PrefDefNextWindow(location, 0); pref < PREF_WINDOWS;
         pref = PrefDefNextWindow(location, pref + 1)) {
        PrefWindow window;
        PrefGetWindow(pref, &window);
        if ((window.flags & WINDOW_SKIP_MASK) != WINDOW_SKIP_FLAGS)
            SetBit(present, PrefDefGetWindow(pref)->key);
    }

    unsigned section = BeginSection(blob, TAG_WINDOWS);
    PrefBlobPutU8(blob, bytes);
    PrefBlobPutBytes(blob, present, bytes);
    for (u32 key = 0; key < bytes * 8; ++key) {
        if (!TestBit(present, key))
            continue;
        PrefWindow window;
        PrefGetWindow((unsigned)PrefDefFindWindowByKey(key), &window);
        WriteWindowRecord(blob, window);
    }
    EndSection(blob, section);
}

void PrefBlobBuild (unsigned location, TArray<u8> * blob) {
    ASSERT(location == PREF_LOCATION_ACCT || location == PREF_LOCATION_CHAR);
    ASSERT(blob);
    unsigned version;
    BlobVersion(location, &version);
    blob->Clear();
    PrefBlobPutU16(blob, version);
    WriteFlags(blob, location);
    if (location == PREF_LOCATION_ACCT)
        WriteKeys(blob);
    WriteStrings(blob, location);
    WriteValues(blob, location);
    WriteWindows(blob, location);
}

//============================================================================
// Reader
//
// The blob comes from a server and is checked here, byte by byte: a section
// that does not hold together ends the walk, and what was applied before it
// stays applied.
//============================================================================
static bool ReadKeys (PrefBlobCursor section, unsigned location, bool shortForm) {
    unsigned count;
    if (shortForm) {
        u8 count8;
        if (!section.U8(&count8))
            return false;
        count = count8;
    }
    else {
        u16 count16;
        if (!section.U16(&count16))
            return false;
        count = count16;
    }

    u32 keys[PREF_KEYS];
    MemCopy(keys, PrefGetKeyMap(), sizeof(keys));
    for (unsigned entry = 0; entry < count; ++entry) {
        u16 index;
        u16 binding;
        if (shortForm) {
            u8 index8;
            u8 binding8;
            if (!section.U8(&index8) || !section.U8(&binding8))
                return false;
            index   = index8;
            binding = binding8;
        }
        else if (!section.U16(&index) || !section.U16(&binding)) {
            return false;
        }
        if (index >= PREF_KEYS)
            return false;
        keys[index] = binding;
    }
    // The character's blob once carried key bindings too; only the
    // account's are ours now.
    if (location == PREF_LOCATION_ACCT)
        PrefIntSetKeyMap(keys, false);
    return true;
}

static bool ReadFlags (PrefBlobCursor section, unsigned location) {
    u8         bytes;
    const u8 * present;
    const u8 * value;
    if (!section.U8(&bytes) || !section.Bytes(bytes, &present) || !section.Bytes(bytes, &value))
        return false;
    for (u32 key = 0; key < bytes * 8u; ++key) {
        if (!TestBit(present, key))
            continue;
        int pref = PrefDefFindFlagByKey(key);
        if (pref >= 0 && PrefDefGetFlag((unsigned)pref)->location == location)
            PrefIntSetFlag((unsigned)pref, TestBit(value, key), false);
    }
    return true;
}

static bool ReadStrings (PrefBlobCursor section, unsigned location) {
    for (unsigned pref = PrefDefNextString(location, 0); pref < PREF_STRINGS;
         pref = PrefDefNextString(location, pref + 1)) {
        // A section that ends early (an older writer knew fewer strings)
        // leaves the rest as they are.
        if (section.Done())
            break;
        u8         units;
        const u8 * bytes;
        if (!section.U8(&units) || !section.Bytes(units * 2u, &bytes))
            return false;
        if (!units)
            continue;
        wchar_t text[256];
        for (unsigned index = 0; index < units; ++index)
            text[index] = (wchar_t)(bytes[index * 2] | (bytes[index * 2 + 1] << 8));
        text[units < arrsize(text) ? units : arrsize(text) - 1] = 0;
        PrefIntSetString(pref, text, false);
    }
    return true;
}

static bool ReadValues (PrefBlobCursor section, unsigned location) {
    u8         bytes;
    const u8 * present;
    if (!section.U8(&bytes) || !section.Bytes(bytes, &present))
        return false;
    BitReader reader;
    ByteReaderInitBytes(&reader, section.p, section.Left());
    for (u32 key = 0; key < bytes * 8u; ++key) {
        if (!TestBit(present, key))
            continue;
        unsigned code   = BitReaderRead(&reader, 2);
        u32      stored = BitReaderRead(&reader, s_valueWidths[code]);
        if (reader.m_error)
            return false;
        int pref = PrefDefFindValueByKey(key);
        if (pref < 0 || PrefDefGetValue((unsigned)pref)->location != location)
            continue;
        u32 value = PrefIntStoredToClient((unsigned)pref, stored);
        if (!PrefIntSetValue((unsigned)pref, value, false))
            LogPrint(LOG_ERROR, "Pref: Server value out of range (pref: %u, value: %u, kept: %u)", (unsigned)pref, value,
                     PrefGetValue((unsigned)pref));
    }
    return true;
}

static bool ReadPair (PrefBlobCursor * section, bool inBytes, i32 * e, i32 * f) {
    if (inBytes) {
        u8 e8;
        u8 f8;
        if (!section->U8(&e8) || !section->U8(&f8))
            return false;
        *e = (i8)e8;
        *f = f8;
        return true;
    }
    u16 e16;
    u16 f16;
    if (!section->U16(&e16) || !section->U16(&f16))
        return false;
    *e = (i16)e16;
    *f = f16;
    return true;
}

static void DecodePair (u32 flags, u32 nearBit, u32 farBit, i32 e, i32 f, float * nearCoord, float * farCoord) {
    if (flags & nearBit) {
        *nearCoord = (float)e;
        *farCoord  = (float)(e + f);
    }
    else if (flags & farBit) {
        *farCoord  = (float)e;
        *nearCoord = (float)(e + f);
    }
    else {
        *nearCoord = (float)e;
        *farCoord  = (float)(f - e);
    }
}

static bool ReadWindows (PrefBlobCursor section, unsigned location) {
    u8         bytes;
    const u8 * present;
    if (!section.U8(&bytes) || !section.Bytes(bytes, &present))
        return false;
    for (u32 key = 0; key < bytes * 8u; ++key) {
        if (!TestBit(present, key))
            continue;
        u8  head;
        i32 e, f, g, h;
        if (!section.U8(&head) || !ReadPair(&section, (head & WINDOW_REC_X_BYTES) != 0, &e, &f)
            || !ReadPair(&section, (head & WINDOW_REC_Y_BYTES) != 0, &g, &h))
            return false;
        int pref = PrefDefFindWindowByKey(key);
        if (pref < 0 || PrefDefGetWindow((unsigned)pref)->location != location)
            continue;
        PrefWindow window;
        window.flags = (head & WINDOW_REC_VISIBLE) | (((head >> 1) & 0xFu) << 2);
        if (head & WINDOW_REC_MARKED)
            window.flags |= PREF_WINDOW_FLAG_MARKED;
        DecodePair(window.flags, PREF_WINDOW_FLAG_PLACE_1, PREF_WINDOW_FLAG_PLACE_3, e, f, &window.left, &window.right);
        DecodePair(window.flags, PREF_WINDOW_FLAG_PLACE_4, PREF_WINDOW_FLAG_PLACE_2, g, h, &window.top, &window.bottom);
        PrefIntSetWindow((unsigned)pref, window, false);
    }
    return true;
}

static void WalkSections (unsigned location, PrefBlobCursor cursor) {
    while (!cursor.Done()) {
        u8         tag;
        u16        length;
        const u8 * payload;
        if (!cursor.U8(&tag) || !cursor.U16(&length) || !cursor.Bytes(length, &payload)) {
            LogPrint(LOG_ERROR, "Pref: Truncated preference section (location: %u)", location);
            return;
        }
        PrefBlobCursor section = PrefBlobCursorInit(payload, length);
        bool           ok;
        switch (tag) {
            case TAG_KEYS:       ok = ReadKeys(section, location, false); break;
            case TAG_KEYS_SHORT: ok = ReadKeys(section, location, true);  break;
            case TAG_FLAGS:      ok = ReadFlags(section, location);       break;
            case TAG_STRINGS:    ok = ReadStrings(section, location);     break;
            case TAG_VALUES:     ok = ReadValues(section, location);      break;
            case TAG_WINDOWS:    ok = ReadWindows(section, location);     break;
            default:             ok = true;                               break;   // a later writer's section
        }
        if (!ok) {
            LogPrint(LOG_ERROR, "Pref: Malformed preference section '%c' (location: %u)", tag, location);
            return;
        }
    }
}

static void ResetWindow (unsigned pref) {
    PrefWindow window;
    PrefDefGetDefaultWindow(pref, &window);
    PrefIntSetWindow(pref, window, false);
}

void PrefBlobRead (unsigned location, unsigned bytes, const void * data) {
    unsigned version;
    BlobVersion(location, &version);
    if (!data)
        bytes = 0;
    if (bytes < 2)
        return;

    PrefBlobCursor cursor = PrefBlobCursorInit(data, bytes);
    u16            storedVersion;
    cursor.U16(&storedVersion);
    if (storedVersion > version) {
        LogPrint(LOG_ERROR, "Pref: Preferences of a newer version ignored (location: %u, version: %u)", location,
                 storedVersion);
        return;
    }

    TArray<u8> upgraded(256);
    if (storedVersion < version) {
        if (!PrefBlobUpgrade(location, bytes, data, &upgraded)) {
            LogPrint(LOG_ERROR, "Pref: Preferences of version %u could not be converted (location: %u)", storedVersion,
                     location);
            return;
        }
        cursor = PrefBlobCursorInit(upgraded.Data() + 2, upgraded.Count() - 2);
    }

    WalkSections(location, cursor);

    // Windows whose meaning changed with a version start over from their
    // defaults when the blob predates that change.
    if (location == PREF_LOCATION_ACCT) {
        switch (storedVersion) {
            case 4:
                ResetWindow(PREF_WINDOW_19);
                ResetWindow(PREF_WINDOW_59);
                break;
            case 5:
                ResetWindow(PREF_WINDOW_7);
                break;
            case 6:
                ResetWindow(PREF_WINDOW_76);
                break;
            case 7:
                ResetWindow(PREF_WINDOW_58);
                break;
        }
    }
}
