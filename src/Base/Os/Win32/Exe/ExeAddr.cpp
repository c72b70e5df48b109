// ExeAddr: network addresses, their text forms and the host table.
// Pure logic with no system call, so that the parsers can be fuzzed natively.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

//============================================================================
// Byte order: the record holds the port and the address as they go on the
// wire, whatever the machine's own order.
//============================================================================
static u16 NetU16 (unsigned value) {
    u8 bytes[2] = { (u8)(value >> 8), (u8)value };
    u16 stored;
    MemCopy(&stored, bytes, sizeof(stored));
    return stored;
}

static unsigned HostU16 (u16 stored) {
    u8 bytes[2];
    MemCopy(bytes, &stored, sizeof(bytes));
    return (unsigned)bytes[0] << 8 | bytes[1];
}

static u32 NetU32 (u32 value) {
    u8 bytes[4] = { (u8)(value >> 24), (u8)(value >> 16), (u8)(value >> 8), (u8)value };
    u32 stored;
    MemCopy(&stored, bytes, sizeof(stored));
    return stored;
}

static u32 HostU32 (u32 stored) {
    u8 bytes[4];
    MemCopy(bytes, &stored, sizeof(bytes));
    return (u32)bytes[0] << 24 | (u32)bytes[1] << 16 | (u32)bytes[2] << 8 | bytes[3];
}

//============================================================================
// Parsing
//============================================================================
static bool IsSpace (wchar_t ch) {
    return ch == L' ' || (ch >= L'\t' && ch <= L'\r');
}

static bool IsDigit (wchar_t ch) {
    return ch >= L'0' && ch <= L'9';
}

static int DigitValue (wchar_t ch) {
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    return 16;
}

// One number in C notation (0x hexadecimal, a leading 0 octal, else decimal)
// that must start with a digit and stay at most `limit`. The value stops
// growing once it passes the limit, so no length of digits can overflow it.
static bool ReadNumber (const wchar_t ** cursor, unsigned limit, unsigned * value) {
    const wchar_t * text = *cursor;
    if (!IsDigit(*text))
        return false;
    unsigned base = 10;
    if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X') && DigitValue(text[2]) < 16) {
        base  = 16;
        text += 2;
    }
    else if (text[0] == L'0') {
        base = 8;
    }
    unsigned result = 0;
    for (int digit; (digit = DigitValue(*text)) < (int)base; ++text) {
        if (result <= limit)
            result = result * base + (unsigned)digit;
    }
    if (result > limit)
        return false;
    *cursor = text;
    *value  = result;
    return true;
}

bool ExeAddrFromString (ExeAddr * addr, const wchar_t * text, unsigned defaultPort) {
    ASSERT_TEXT(addr, "addr");
    ASSERT_TEXT(text, "str");
    MemZero(addr, sizeof(*addr));

    while (IsSpace(*text))
        ++text;

    u32 address = 0;
    for (unsigned part = 0;; ++part) {
        unsigned number;
        if (!ReadNumber(&text, 255, &number))
            return false;
        address |= (u32)number << (8 * (3 - part));
        if (*text == L'.' && part < 3) {
            ++text;
            continue;
        }
        if (*text && *text != L':' && !IsSpace(*text))
            return false;
        break;
    }
    if (!address)
        return false;

    unsigned port = defaultPort;
    if (*text == L':') {
        ++text;
        if (!ReadNumber(&text, 0xFFFF, &port))
            return false;
    }
    // Trailing words would be a mistyped option: refuse rather than guess.
    while (IsSpace(*text))
        ++text;
    if (*text || port < 1 || port > 0xFFFF)
        return false;

    addr->family  = EXE_ADDR_FAMILY_INET;
    addr->port    = NetU16(port);
    addr->address = NetU32(address);
    return true;
}

//============================================================================
// Printing, comparison and the port
//============================================================================
static const wchar_t * const s_fmts[] = {
    L"%S",
    L"%S:%u",
};

void ExeAddrToString (const ExeAddr * addr, wchar_t * text, unsigned chars, unsigned format) {
    ASSERT(addr);
    ASSERT_TEXT(text, "str");
    ASSERT_TEXT(format < arrsize(s_fmts), "format < arrsize(s_fmts)");
    u32  address = HostU32(addr->address);
    char dotted[16];
    StrPrintfA(dotted, sizeof(dotted), "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
               address & 0xFF);
    StrPrintf(text, chars, s_fmts[format], dotted, ExeAddrGetPort(addr));
}

int ExeAddrCompare (const ExeAddr * a, const ExeAddr * b) {
    if (a->address != b->address)
        return a->address < b->address ? -1 : 1;
    return (int)a->port - (int)b->port;
}

bool ExeAddrIpEqual (const ExeAddr * a, const ExeAddr * b) {
    return a->address == b->address;
}

unsigned ExeAddrGetPort (const ExeAddr * addr) {
    return HostU16(addr->port);
}

void ExeAddrSetPort (ExeAddr * addr, unsigned port) {
    addr->port = NetU16(port);
}

//============================================================================
// The host table
//============================================================================
#define HOST_NAME_CHARS 128

namespace {
struct HostEntry {
    wchar_t name[HOST_NAME_CHARS];      // without a final '.'
    bool    wildcard;                   // name holds the domain after "*."
    u32     address;                    // network byte order
};
}

static wchar_t FoldCase (wchar_t ch) {
    return ch >= L'A' && ch <= L'Z' ? (wchar_t)(ch + (L'a' - L'A')) : ch;
}

static bool IsNameChar (wchar_t ch) {
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || IsDigit(ch) || ch == L'-' || ch == L'_' ||
           ch == L'.';
}

// Reads the entry [begin, end) into *entry; false when it is malformed.
static bool ParseEntry (const wchar_t * begin, const wchar_t * end, HostEntry * entry) {
    while (begin < end && IsSpace(*begin))
        ++begin;
    while (end > begin && IsSpace(end[-1]))
        --end;
    const wchar_t * equals = begin;
    while (equals < end && *equals != L'=')
        ++equals;
    if (equals == end)
        return false;

    const wchar_t * name    = begin;
    const wchar_t * nameEnd = equals;
    while (nameEnd > name && IsSpace(nameEnd[-1]))
        --nameEnd;
    entry->wildcard = nameEnd - name >= 2 && name[0] == L'*' && name[1] == L'.';
    if (entry->wildcard)
        name += 2;
    if (nameEnd > name && nameEnd[-1] == L'.')
        --nameEnd;
    if (nameEnd == name || nameEnd - name >= HOST_NAME_CHARS)
        return false;
    unsigned chars = 0;
    for (const wchar_t * ch = name; ch < nameEnd; ++ch) {
        if (!IsNameChar(*ch))
            return false;
        entry->name[chars++] = FoldCase(*ch);
    }
    entry->name[chars] = 0;

    // The address alone: the port is always the look-up's.
    wchar_t value[32];
    const wchar_t * valueBegin = equals + 1;
    if (end - valueBegin >= (ptrdiff_t)arrsize(value))
        return false;
    unsigned valueChars = 0;
    for (const wchar_t * ch = valueBegin; ch < end; ++ch) {
        if (*ch == L':')
            return false;
        value[valueChars++] = *ch;
    }
    value[valueChars] = 0;
    ExeAddr addr;
    if (!ExeAddrFromString(&addr, value, 1))
        return false;
    entry->address = addr.address;
    return true;
}

// Calls visit for each entry of the table; stops when it returns false.
template <class Visit>
static void ForEachEntry (const wchar_t * table, Visit visit) {
    if (!table)
        return;
    for (const wchar_t * begin = table;;) {
        const wchar_t * end = begin;
        while (*end && *end != L';')
            ++end;
        const wchar_t * ch = begin;
        while (ch < end && IsSpace(*ch))
            ++ch;
        // Empty entries (";;" or a final ';') are allowed.
        if (ch < end) {
            HostEntry entry;
            bool      valid = ParseEntry(begin, end, &entry);
            if (!visit(begin, end, valid ? &entry : nullptr))
                return;
        }
        if (!*end)
            return;
        begin = end + 1;
    }
}

static bool NameMatches (const HostEntry & entry, const char * name, unsigned chars) {
    unsigned entryChars = StrLen(entry.name);
    if (entry.wildcard) {
        // At least one label in front of ".domain".
        if (chars < entryChars + 2 || name[chars - entryChars - 1] != '.')
            return false;
        name  += chars - entryChars;
        chars  = entryChars;
    }
    if (chars != entryChars)
        return false;
    for (unsigned i = 0; i < chars; ++i) {
        if ((wchar_t)FoldCase((wchar_t)(u8)name[i]) != entry.name[i])
            return false;
    }
    return true;
}

u32 ExeAddrHostTableFind (const wchar_t * table, const char * name) {
    ASSERT(name);
    unsigned chars = StrLenA(name);
    if (chars && name[chars - 1] == '.')
        --chars;
    if (!chars)
        return 0;
    u32 found = 0;
    ForEachEntry(table, [&](const wchar_t *, const wchar_t *, const HostEntry * entry) {
        if (entry && NameMatches(*entry, name, chars)) {
            found = entry->address;
            return false;
        }
        return true;
    });
    return found;
}

bool ExeAddrHostTableCheck (const wchar_t * table) {
    bool valid = true;
    ForEachEntry(table, [&](const wchar_t * begin, const wchar_t * end, const HostEntry * entry) {
        if (!entry) {
            valid = false;
            wchar_t shown[64];
            StrCopy(shown, begin, (size_t)(end - begin) + 1 < arrsize(shown) ? (size_t)(end - begin) + 1 : arrsize(shown));
            LogPrintW(LOG_ERROR, L"ExeAddr: host table entry refused: '%s'", shown);
        }
        return true;
    });
    return valid;
}
