// OsReg: assertion-guarded wrappers over the Windows registry's keys and values.
// Opening, creating and deleting keys; string and number values.
#pragma once

#include <windows.h>

#include "Base/Rtl/Types.h"

// Key and value names are wide text of at most MAX_PATH characters. Every
// system failure yields none (a null key), an empty string, false or no
// effect; nothing is logged. A null key given to a value call does nothing.

// RegOpenKeyEx of the sub-key path under root (HKEY_LOCAL_MACHINE or
// HKEY_CURRENT_USER) with the given access; null when it cannot be opened.
HKEY OsRegOpenKey (HKEY root, const wchar_t * keyName, REGSAM access);

// RegCreateKeyEx: non-volatile, creating the missing keys on the path.
HKEY OsRegCreateKey (HKEY root, const wchar_t * keyName, REGSAM access);

// Closes a key; a null key is ignored.
void OsRegCloseKey (HKEY key);

// RegDeleteKey: a key that still has sub-keys is not deleted. Returns the
// system's result (ERROR_SUCCESS when deleted).
LONG OsRegDeleteKey (HKEY root, const wchar_t * keyName);

void OsRegDeleteValue (HKEY key, const wchar_t * value);

// Reads a REG_SZ value into at most chars characters, always terminated.
// Any other type, a missing value, data that does not fit into the buffer
// or a null key gives an empty string.
void OsRegGetString (HKEY key, const wchar_t * value, unsigned chars, wchar_t * string);

// Reads a REG_DWORD value; otherwise 0 and false.
bool OsRegGetDword (HKEY key, const wchar_t * value, u32 * result);

// REG_SZ with the text's size in bytes including the terminator.
void OsRegSetString (HKEY key, const wchar_t * value, const wchar_t * string);

// REG_DWORD, 4 bytes.
void OsRegSetDword (HKEY key, const wchar_t * value, u32 number);

// The string value of "Software\<programName>" in the machine's hive, else in
// the current user's; empty when neither key exists.
void OsRegGetProgramString (const wchar_t * programName, const wchar_t * valueName, wchar_t * dest, unsigned chars);
