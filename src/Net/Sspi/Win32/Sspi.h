// Sspi: a wrapper over the system's security-package interface, for the portal's domain log-in.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

struct SspiContext;

// Results of the operations.
enum {
    SSPI_OK              = 0,
    SSPI_LOGON_DENIED    = 11,
    SSPI_FAILED          = 48,
    SSPI_NO_SESSION_KEY  = 51,
};

enum {
    SSPI_MODE_CLIENT = 1,   // initiates; any other mode accepts (server)
};

// One exchange with the package of that name (the name is copied).
SspiContext * SspiCreate (const char * package, unsigned mode);
// Credentials of the package, outbound in client mode and inbound
// otherwise; an ANSI identity is passed only when one of its parts is given.
unsigned SspiAcquireCredentials (SspiContext * context, const char * user, unsigned userChars, const char * domain,
                                 unsigned domainChars, const char * password, unsigned passwordChars);
// The same with the caller's own log-on.
unsigned SspiAcquireDefaultCredentials (SspiContext * context);
// One round: the input token (none on a client's first round) in, the
// output token out (emptied when there is none). *done is set when the
// exchange is complete, cleared when the package needs another round.
unsigned SspiStep (SspiContext * context, const void * input, unsigned inputBytes, TArray<u8> * output, bool * done);
// The context's user name, narrow and terminated.
unsigned SspiQueryNames (SspiContext * context, TArray<char> * name);
unsigned SspiQuerySessionKey (SspiContext * context, TArray<u8> * key);
void     SspiDestroy (SspiContext * context);
