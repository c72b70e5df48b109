// PrefBlobUpgrade: the steps that bring older preference blobs to the current layout.
#include "Game/Pref/PrefInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Services/VersionUpgrade.h"

// Each step checks the whole of its input: an old blob that does not hold
// together is refused (the step returns 0) and the blob is ignored.

// An optional trailing 'k' {u8 n, n byte pairs} and nothing after it.
static int CopyShortKeys (PrefBlobCursor * cursor, TArray<u8> * out) {
    if (cursor->Done())
        return 1;
    u8         tag;
    u8         count;
    const u8 * pairs;
    if (!cursor->U8(&tag) || tag != 'k' || !cursor->U8(&count) || !cursor->Bytes(count * 2u, &pairs))
        return 0;
    PrefBlobPutU8(out, 'k');
    PrefBlobPutU8(out, count);
    PrefBlobPutBytes(out, pairs, count * 2u);
    return cursor->Done() ? 1 : 0;
}

static bool ReadVersion (PrefBlobCursor * cursor, unsigned expected) {
    u16 version;
    return cursor->U16(&version) && version == expected;
}

//============================================================================
// Account
//============================================================================
static int Account1To2 (unsigned bytes, const void * data, void * user, TArray<u8> * out) {
    PrefBlobCursor cursor = PrefBlobCursorInit(data, bytes);
    u8             tag;
    u16            word;
    if (!ReadVersion(&cursor, 1) || !cursor.U8(&tag) || tag != 'f' || !cursor.U16(&word))
        return 0;
    PrefBlobPutU16(out, 2);
    PrefBlobPutU8(out, 'f');
    PrefBlobPutU16(out, 0x0078);
    // The old word kept one of these flags inverted.
    PrefBlobPutU16(out, (word & 0x38) | (~word & 0x40));
    return CopyShortKeys(&cursor, out);
}

static int Account2To3 (unsigned bytes, const void * data, void * user, TArray<u8> * out) {
    PrefBlobCursor cursor = PrefBlobCursorInit(data, bytes);
    u8             tag;
    const u8 *     sets;
    if (!ReadVersion(&cursor, 2) || !cursor.U8(&tag) || tag != 'f' || !cursor.Bytes(4, &sets))
        return 0;
    PrefBlobPutU16(out, 3);
    PrefBlobPutU8(out, 'f');
    PrefBlobPutU8(out, 2);
    PrefBlobPutBytes(out, sets, 4);
    return CopyShortKeys(&cursor, out);
}

// The windows section of version 3: the records' sizes follow from their
// first bytes. Windows 44..72 (by key) lose their visible bit.
static bool CopyWindows3 (PrefBlobCursor * cursor, TArray<u8> * payload) {
    u8         count;
    const u8 * present;
    if (!cursor->U8(&count) || !cursor->Bytes(count, &present))
        return false;
    PrefBlobPutU8(payload, count);
    PrefBlobPutBytes(payload, present, count);
    for (u32 key = 0; key < count * 8u; ++key) {
        if (!((present[key / 8] >> (key % 8)) & 1))
            continue;
        u8         head;
        const u8 * pairs;
        if (!cursor->U8(&head))
            return false;
        unsigned pairBytes = ((head & 0x20) ? 2 : 4) + ((head & 0x40) ? 2 : 4);
        if (!cursor->Bytes(pairBytes, &pairs))
            return false;
        if (key >= 44 && key <= 72)
            head &= ~1u;
        PrefBlobPutU8(payload, head);
        PrefBlobPutBytes(payload, pairs, pairBytes);
    }
    return true;
}

static int Account3To4 (unsigned bytes, const void * data, void * user, TArray<u8> * out) {
    PrefBlobCursor cursor = PrefBlobCursorInit(data, bytes);
    if (!ReadVersion(&cursor, 3))
        return 0;
    PrefBlobPutU16(out, 4);
    TArray<u8> payload(64);
    while (!cursor.Done()) {
        u8 tag;
        u8 count;
        const u8 * body;
        payload.Clear();
        if (!cursor.U8(&tag))
            return 0;
        switch (tag) {
            case 'f':
                if (!cursor.U8(&count) || !cursor.Bytes(count * 2u, &body))
                    return 0;
                PrefBlobPutU8(&payload, count);
                PrefBlobPutBytes(&payload, body, count * 2u);
                break;
            case 'k':
            case 's':
                // Byte pairs and UTF-16 units: two bytes per count either way.
                if (!cursor.U8(&count) || !cursor.Bytes(count * 2u, &body))
                    return 0;
                PrefBlobPutU8(&payload, count);
                PrefBlobPutBytes(&payload, body, count * 2u);
                break;
            case 'w':
                if (!CopyWindows3(&cursor, &payload))
                    return 0;
                break;
            default:
                return 0;
        }
        PrefBlobPutU8(out, tag);
        PrefBlobPutU16(out, payload.Count());
        PrefBlobPutBytes(out, payload.Data(), payload.Count());
    }
    return 1;
}

// Versions 4 to 7 share the current layout; only the number moves on.
static int AccountNext (unsigned bytes, const void * data, void * user, TArray<u8> * out) {
    PrefBlobCursor cursor = PrefBlobCursorInit(data, bytes);
    u16            version;
    if (!cursor.U16(&version) || version < 4 || version >= PREF_ACCT_BLOB_VERSION)
        return 0;
    PrefBlobPutU16(out, version + 1u);
    PrefBlobPutBytes(out, cursor.p, cursor.Left());
    return 1;
}

static const VersionUpgradeProc s_accountSteps[PREF_ACCT_BLOB_VERSION] = {
    nullptr, Account1To2, Account2To3, Account3To4, AccountNext, AccountNext, AccountNext, AccountNext,
};

//============================================================================
// Character
//============================================================================
static int Character2To3 (unsigned bytes, const void * data, void * user, TArray<u8> * out) {
    PrefBlobCursor cursor = PrefBlobCursorInit(data, bytes);
    u8             oldFlags;
    if (!ReadVersion(&cursor, 2) || !cursor.U8(&oldFlags))
        return 0;
    unsigned pairs = cursor.Left() / 2;
    if ((cursor.Left() & 1) || pairs > 0xFF)
        return 0;
    PrefBlobPutU16(out, 3);
    PrefBlobPutU8(out, 'f');
    PrefBlobPutU16(out, (oldFlags & 7u) << 3);
    if (pairs) {
        PrefBlobPutU8(out, 'k');
        PrefBlobPutU8(out, pairs);
        PrefBlobPutBytes(out, cursor.p, pairs * 2);
    }
    return 1;
}

static int Character3To4 (unsigned bytes, const void * data, void * user, TArray<u8> * out) {
    PrefBlobCursor cursor = PrefBlobCursorInit(data, bytes);
    u8             tag;
    u16            word;
    if (!ReadVersion(&cursor, 3) || !cursor.U8(&tag) || tag != 'f' || !cursor.U16(&word))
        return 0;
    PrefBlobPutU16(out, 4);
    PrefBlobPutU8(out, 'f');
    PrefBlobPutU16(out, word);
    PrefBlobPutU16(out, word);
    return CopyShortKeys(&cursor, out);
}

// The key bindings and windows of version 4 are dropped, so only the flags
// need to hold together.
static int Character4To5 (unsigned bytes, const void * data, void * user, TArray<u8> * out) {
    PrefBlobCursor cursor = PrefBlobCursorInit(data, bytes);
    u8             tag;
    const u8 *     sets;
    if (!ReadVersion(&cursor, 4) || !cursor.U8(&tag) || tag != 'f' || !cursor.Bytes(4, &sets))
        return 0;
    PrefBlobPutU16(out, 5);
    PrefBlobPutU8(out, 'f');
    PrefBlobPutU16(out, 5);
    PrefBlobPutU8(out, 2);
    PrefBlobPutBytes(out, sets, 4);
    return 1;
}

// A version-1 character blob cannot be converted.
static const VersionUpgradeProc s_characterSteps[PREF_CHAR_BLOB_VERSION] = {
    nullptr, nullptr, Character2To3, Character3To4, Character4To5,
};

//============================================================================
// Runner
//============================================================================
bool PrefBlobUpgrade (unsigned location, unsigned bytes, const void * data, TArray<u8> * out) {
    ASSERT(out);
    const VersionUpgradeProc * table;
    unsigned                   version;
    switch (location) {
        case PREF_LOCATION_ACCT:
            table   = s_accountSteps;
            version = PREF_ACCT_BLOB_VERSION;
            break;
        case PREF_LOCATION_CHAR:
            table   = s_characterSteps;
            version = PREF_CHAR_BLOB_VERSION;
            break;
        DEFAULT_FATAL(location);
    }

    PrefBlobCursor cursor = PrefBlobCursorInit(data, bytes);
    u16            fromVersion;
    if (!cursor.U16(&fromVersion) || fromVersion >= version)
        return false;

    unsigned reached = VersionUpgradeChain(data, bytes, fromVersion, version, table, nullptr, out);
    if (reached != version)
        return false;
    // The last step's own word must agree with the chain.
    PrefBlobCursor result = PrefBlobCursorInit(out->Data(), out->Count());
    u16            filteredVersion;
    return result.U16(&filteredVersion) && filteredVersion == version;
}
