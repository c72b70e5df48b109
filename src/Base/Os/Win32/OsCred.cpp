// OsCred: the saved log-in in the system's credential store.
// Nothing here logs: a secret must never reach a log file.
#include "Base/Os/Win32/OsCred.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"

#include <string.h>
#include <windows.h>
#include <wincred.h>

bool OsCredWrite (const wchar_t * userName, const wchar_t * secret, OsCredResultProc proc, void * param) {
    ASSERT(userName);
    ASSERT(secret);
    // The blob is the text without its terminator; the store refuses one too large.
    size_t bytes = wcslen(secret) * sizeof(wchar_t);
    bool success = false;
    if (bytes <= 0xFFFFFFFF) {
        CREDENTIALW credential = {};
        credential.Type               = CRED_TYPE_GENERIC;
        credential.TargetName         = (LPWSTR)ProductGetName();
        credential.UserName           = (LPWSTR)userName;
        credential.CredentialBlob     = (LPBYTE)secret;
        credential.CredentialBlobSize = (DWORD)bytes;
        credential.Persist            = CRED_PERSIST_LOCAL_MACHINE;
        success = CredWriteW(&credential, 0) != FALSE;
    }
    return proc ? proc(success, param) : success;
}

void OsCredRead (OsCredReadProc proc, void * param) {
    ASSERT(proc);
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(ProductGetName(), CRED_TYPE_GENERIC, 0, &credential)) {
        proc(nullptr, param);
        return;
    }

    // A blob that is no whole number of UTF-16 units was not written by us.
    DWORD bytes = credential->CredentialBlobSize;
    if (!bytes || (bytes & 1) || !credential->CredentialBlob) {
        CredFree(credential);
        proc(nullptr, param);
        return;
    }

    size_t chars = bytes / sizeof(wchar_t);
    wchar_t * secret = (wchar_t *)MemAlloc((chars + 1) * sizeof(wchar_t), 0, __FILE__, __LINE__);
    memcpy(secret, credential->CredentialBlob, bytes);
    secret[chars] = 0;

    OsCredLogin login;
    login.userName = credential->UserName ? credential->UserName : L"";
    login.secret   = secret;
    proc(&login, param);

    MemZeroSecure(secret, (chars + 1) * sizeof(wchar_t));
    MemFree(secret);
    MemZeroSecure(credential->CredentialBlob, bytes);
    CredFree(credential);
}

bool OsCredDelete (OsCredResultProc proc, void * param) {
    bool success = CredDeleteW(ProductGetName(), CRED_TYPE_GENERIC, 0) != FALSE;
    return proc ? proc(success, param) : success;
}
