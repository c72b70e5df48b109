// ExeRandom: bytes from the system's cryptographic generator.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"

#include <windows.h>
#include <ntsecapi.h>

bool ExeGetSystemRandom (void * buffer, unsigned bytes) {
    ASSERT(buffer || !bytes);
    if (!bytes)
        return true;
    // RtlGenRandom reads the same generator as the CryptoAPI providers
    // without a provider handle to acquire, hold and release.
    return RtlGenRandom(buffer, bytes) != FALSE;
}
