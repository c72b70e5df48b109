// OsCred: the saved log-in in the system's credential store, and memory wiping for secrets.
#pragma once

#include "Base/Rtl/Types.h"

// Valid only during the read callback.
struct OsCredLogin {
    const wchar_t * userName;
    const wchar_t * secret;
};

// Receives whether the store was changed; its result becomes the caller's.
typedef bool (*OsCredResultProc)(bool success, void * param);
// Receives the saved log-in, or null when there is none.
typedef void (*OsCredReadProc)(const OsCredLogin * login, void * param);

// Saves the log-in under the product's name, replacing an earlier one. The
// result is the callback's when one is given, else whether it was saved.
bool OsCredWrite (const wchar_t * userName, const wchar_t * secret, OsCredResultProc proc, void * param);
// Hands the saved log-in to the callback and wipes the copy of the secret afterwards.
void OsCredRead (OsCredReadProc proc, void * param);
bool OsCredDelete (OsCredResultProc proc, void * param);
