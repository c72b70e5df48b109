// Sspi: client and server security contexts of a named package through the system's security-package interface.
#include "Net/Sspi/Win32/Sspi.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

#define SECURITY_WIN32
#include <windows.h>
#include <security.h>

struct SspiContext {
    char *     package;
    unsigned   mode;
    bool       credentialsAcquired;
    bool       firstStep;
    CredHandle credentials;
    CtxtHandle context;
};

SspiContext * SspiCreate (const char * package, unsigned mode) {
    ASSERT(package);
    SspiContext * context = (SspiContext *)MEM_ALLOCZ(sizeof(SspiContext));
    size_t bytes          = strlen(package) + 1;
    context->package      = (char *)MemAllocCopy(package, bytes, 0, __FILE__, __LINE__);
    context->mode         = mode;
    context->firstStep    = true;
    return context;
}

unsigned SspiAcquireCredentials (SspiContext * context, const char * user, unsigned userChars, const char * domain,
                                 unsigned domainChars, const char * password, unsigned passwordChars) {
    SEC_WINNT_AUTH_IDENTITY_A identity = {};
    bool withIdentity                  = userChars || domainChars || passwordChars;
    if (withIdentity) {
        identity.User           = (unsigned char *)user;
        identity.UserLength     = userChars;
        identity.Domain         = (unsigned char *)domain;
        identity.DomainLength   = domainChars;
        identity.Password       = (unsigned char *)password;
        identity.PasswordLength = passwordChars;
        identity.Flags          = SEC_WINNT_AUTH_IDENTITY_ANSI;
    }
    if (context->credentialsAcquired) {
        FreeCredentialsHandle(&context->credentials);
        context->credentialsAcquired = false;
    }
    TimeStamp expiry;
    SECURITY_STATUS status = AcquireCredentialsHandleA(
        nullptr, context->package, context->mode == SSPI_MODE_CLIENT ? SECPKG_CRED_OUTBOUND : SECPKG_CRED_INBOUND,
        nullptr, withIdentity ? &identity : nullptr, nullptr, nullptr, &context->credentials, &expiry);
    if (status != SEC_E_OK)
        return SSPI_FAILED;
    context->credentialsAcquired = true;
    return SSPI_OK;
}

unsigned SspiAcquireDefaultCredentials (SspiContext * context) {
    return SspiAcquireCredentials(context, nullptr, 0, nullptr, 0, nullptr, 0);
}

unsigned SspiStep (SspiContext * context, const void * input, unsigned inputBytes, TArray<u8> * output, bool * done) {
    output->SetCount(0);
    *done = false;
    if (!context->credentialsAcquired)
        return SSPI_FAILED;

    SecBuffer     inBuffer  = { inputBytes, SECBUFFER_TOKEN, const_cast<void *>(input) };
    SecBufferDesc inDesc    = { SECBUFFER_VERSION, 1, &inBuffer };
    SecBuffer     outBuffer = { 0, SECBUFFER_TOKEN, nullptr };
    SecBufferDesc outDesc   = { SECBUFFER_VERSION, 1, &outBuffer };
    ULONG         attributes = 0;
    TimeStamp     expiry;
    const ULONG   requests  = ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY;
    CtxtHandle *  previous  = context->firstStep ? nullptr : &context->context;
    SECURITY_STATUS status;
    if (context->mode == SSPI_MODE_CLIENT) {
        status = InitializeSecurityContextA(&context->credentials, previous, nullptr, requests, 0,
                                            SECURITY_NATIVE_DREP, input ? &inDesc : nullptr, 0, &context->context,
                                            &outDesc, &attributes, &expiry);
    }
    else {
        status = AcceptSecurityContext(&context->credentials, previous, input ? &inDesc : nullptr,
                                       ASC_REQ_CONFIDENTIALITY | ASC_REQ_ALLOCATE_MEMORY, SECURITY_NATIVE_DREP,
                                       &context->context, &outDesc, &attributes, &expiry);
    }
    if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED)
        context->firstStep = false;
    if (outBuffer.pvBuffer) {
        if (outBuffer.cbBuffer)
            output->Append((const u8 *)outBuffer.pvBuffer, outBuffer.cbBuffer);
        FreeContextBuffer(outBuffer.pvBuffer);
    }
    switch (status) {
        case SEC_E_OK:
            *done = true;
            return SSPI_OK;
        case SEC_I_CONTINUE_NEEDED:
            return SSPI_OK;
        case SEC_E_LOGON_DENIED:
            output->SetCount(0);
            return SSPI_LOGON_DENIED;
        default:
            output->SetCount(0);
            return SSPI_FAILED;
    }
}

unsigned SspiQueryNames (SspiContext * context, TArray<char> * name) {
    name->SetCount(0);
    if (context->firstStep)
        return SSPI_FAILED;
    SecPkgContext_NamesA names = {};
    if (QueryContextAttributesA(&context->context, SECPKG_ATTR_NAMES, &names) != SEC_E_OK || !names.sUserName)
        return SSPI_FAILED;
    name->Append(names.sUserName, (unsigned)strlen(names.sUserName) + 1);
    FreeContextBuffer(names.sUserName);
    return SSPI_OK;
}

unsigned SspiQuerySessionKey (SspiContext * context, TArray<u8> * key) {
    key->SetCount(0);
    if (context->firstStep)
        return SSPI_NO_SESSION_KEY;
    SecPkgContext_SessionKey session = {};
    if (QueryContextAttributesA(&context->context, SECPKG_ATTR_SESSION_KEY, &session) != SEC_E_OK)
        return SSPI_NO_SESSION_KEY;
    if (session.SessionKey) {
        key->Append(session.SessionKey, session.SessionKeyLength);
        FreeContextBuffer(session.SessionKey);
    }
    return SSPI_OK;
}

void SspiDestroy (SspiContext * context) {
    MemFree(context->package);
    if (context->credentialsAcquired)
        FreeCredentialsHandle(&context->credentials);
    if (!context->firstStep)
        DeleteSecurityContext(&context->context);
    MemFree(context);
}
