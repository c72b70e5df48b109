// OsReg: assertion-guarded wrappers over the Windows registry's keys and values.
#include "Base/Os/Win32/OsReg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

// The product is 64-bit only, so the Windows 9x narrow forms of these calls
// are never needed: every call below is the wide one.

HKEY OsRegOpenKey (HKEY root, const wchar_t * keyName, REGSAM access) {
    ASSERT_TEXT(root, "key");
    ASSERT(keyName);
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyName, 0, access, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY OsRegCreateKey (HKEY root, const wchar_t * keyName, REGSAM access) {
    ASSERT_TEXT(root, "key");
    ASSERT(keyName);
    HKEY  key         = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(root, keyName, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, &disposition)
        != ERROR_SUCCESS)
        return nullptr;
    return key;
}

void OsRegCloseKey (HKEY key) {
    if (key)
        RegCloseKey(key);
}

LONG OsRegDeleteKey (HKEY root, const wchar_t * keyName) {
    ASSERT(keyName);
    return RegDeleteKeyW(root, keyName);
}

void OsRegDeleteValue (HKEY key, const wchar_t * value) {
    ASSERT(value);
    if (key)
        RegDeleteValueW(key, value);
}

void OsRegGetString (HKEY key, const wchar_t * value, unsigned chars, wchar_t * string) {
    ASSERT(value);
    ASSERT(chars);
    ASSERT(string);
    string[0] = 0;
    if (!key)
        return;

    DWORD type  = 0;
    DWORD bytes = chars * sizeof(wchar_t);
    LONG  error = RegQueryValueExW(key, value, nullptr, &type, (BYTE *) string, &bytes);
    if (error != ERROR_SUCCESS || type != REG_SZ) {
        string[0] = 0;
        return;
    }

    // Stored data need not carry a terminator, so end it where the data ends
    // as well as at the buffer's last character.
    unsigned got = bytes / sizeof(wchar_t);
    if (got < chars)
        string[got] = 0;
    string[chars - 1] = 0;
}

bool OsRegGetDword (HKEY key, const wchar_t * value, u32 * result) {
    ASSERT(value);
    ASSERT(result);
    *result = 0;
    if (!key)
        return false;

    DWORD type  = 0;
    DWORD data  = 0;
    DWORD bytes = sizeof(data);
    if (RegQueryValueExW(key, value, nullptr, &type, (BYTE *) &data, &bytes) != ERROR_SUCCESS
        || type != REG_DWORD || bytes != sizeof(data))
        return false;
    *result = data;
    return true;
}

void OsRegSetString (HKEY key, const wchar_t * value, const wchar_t * string) {
    ASSERT(value);
    ASSERT(string);
    if (!key)
        return;
    DWORD bytes = (StrLen(string) + 1) * sizeof(wchar_t);
    RegSetValueExW(key, value, 0, REG_SZ, (const BYTE *) string, bytes);
}

void OsRegSetDword (HKEY key, const wchar_t * value, u32 number) {
    ASSERT(value);
    if (!key)
        return;
    DWORD data = number;
    RegSetValueExW(key, value, 0, REG_DWORD, (const BYTE *) &data, sizeof(data));
}

void OsRegGetProgramString (const wchar_t * programName, const wchar_t * valueName, wchar_t * dest, unsigned chars) {
    ASSERT(programName);
    ASSERT(valueName);
    ASSERT(dest);
    ASSERT(chars);
    dest[0] = 0;

    wchar_t keyName[MAX_PATH];
    StrPrintf(keyName, arrsize(keyName), L"Software\\%s", programName);

    HKEY key = OsRegOpenKey(HKEY_LOCAL_MACHINE, keyName, KEY_READ);
    if (!key)
        key = OsRegOpenKey(HKEY_CURRENT_USER, keyName, KEY_READ);
    if (!key)
        return;
    OsRegGetString(key, valueName, chars, dest);
    OsRegCloseKey(key);
}
