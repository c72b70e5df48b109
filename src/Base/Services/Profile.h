// Profile: sections of string keys, read from and saved to UTF-16 "[section]" / "key=value" files.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"

// Handles of a profile and of its enumerators; closed with HandleClose. An
// enumerator keeps its profile alive until it is closed.
typedef HandleRec * HProfile;
typedef HandleRec * HProfSectionEnum;
typedef HandleRec * HProfKeyEnum;

HProfile ProfileCreate ();

// Opens the file and queues it; every later call on the profile first parses
// the queued files in order, so that loading several files merges them (a
// later value replaces an earlier one at the same index). False when the file
// cannot be opened.
bool ProfileLoad (HProfile profile, const wchar_t * path);

// Values are addressed by index, 0 for a single-valued key. Names of
// sections and keys match without regard to ASCII case.

// The value, or the default when the section, the key or the value is
// missing or the value is empty. The text stays valid until the value is set again.
const wchar_t * ProfileGetString (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr,
                                  const wchar_t * defaultStr, unsigned index);

// The value converted as the C library does (integers with base 0, so "0x"
// works). A value that does not convert at all gives the default and logs an
// error; characters other than whitespace after the number are logged.
int      ProfileGetInt (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr, int defaultValue,
                        unsigned index);
unsigned ProfileGetUnsigned (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr,
                             unsigned defaultValue, unsigned index);
float    ProfileGetFloat (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr, float defaultValue,
                          unsigned index);

// Creates the section and the key as needed and stores a copy of the value.
// Setting index n gives the key at least n + 1 values, the new ones missing.
void ProfileSetString (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr,
                       const wchar_t * valuestr, unsigned index);
void ProfileSetUnsigned (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr, unsigned value,
                         unsigned index);

// Writes the whole profile as UTF-16; false when the file cannot be written.
bool ProfileSave (HProfile profile, const wchar_t * path);

// Names in the order they were first defined; null at the end. The key
// enumeration of an unknown section is empty.
HProfSectionEnum ProfileSectionEnumCreate (HProfile profile);
const wchar_t *  ProfileSectionEnumNext (HProfSectionEnum enumerator);
HProfKeyEnum     ProfileKeyEnumCreate (HProfile profile, const wchar_t * sectionStr);
const wchar_t *  ProfileKeyEnumNext (HProfKeyEnum enumerator);
