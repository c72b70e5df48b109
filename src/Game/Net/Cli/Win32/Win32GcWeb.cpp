// Win32GcWeb: the web-portal's HTTP and HTTPS requests over the system's WinHTTP in asynchronous mode.
#include "Game/Net/Cli/Win32/Win32GcWeb.h"
#include "Game/Net/Cli/Win32/GcApiWin32ForTest.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

#include <string.h>
#include <windows.h>
#include <winhttp.h>

namespace {

enum {
    WEB_ERROR_NONE        = 0,
    WEB_ERROR_FAILED      = 1,
    WEB_ERROR_CERTIFICATE = 2,
};

// One per request, freed when the request ends. WinHTTP delivers one
// request's notifications one at a time, so the record takes no lock.
struct WebRequest {
    HINTERNET      connection;
    HINTERNET      request;
    GcWebReplyProc proc;
    void *         context;
    u32            status;
    TArray<u8>     received;
    unsigned       reading;     // bytes asked for by the read in flight
    u32            declared;    // the reply's Content-Length, or WEB_LENGTH_NONE
    void *         body;
    unsigned       error;
};

// No Content-Length: the reply ends where the server says (chunked) or closes.
const u32 WEB_LENGTH_NONE = ~(u32)0;

HINTERNET     s_session;
volatile LONG s_liveRequests;

wchar_t * WebWideFromUtf8 (const char * text) {
    size_t    chars = strlen(text) + 1;
    wchar_t * wide  = (wchar_t *)MEM_ALLOC(chars * sizeof(wchar_t));
    StrFromUtf8(wide, text, chars);
    return wide;
}

// The header block "name: value\r\n..." of the pairs whose value is not
// empty: an empty value would send a header the server reads as present.
wchar_t * WebBuildHeaders (unsigned count, const GcWebHeader * headers, unsigned * chars) {
    size_t total = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (headers[i].value && headers[i].value[0])
            total += StrLen(headers[i].name) + 2 + StrLen(headers[i].value) + 2;
    }
    *chars = 0;
    if (!total)
        return nullptr;
    wchar_t * block = (wchar_t *)MEM_ALLOC((total + 1) * sizeof(wchar_t));
    wchar_t * at    = block;
    for (unsigned i = 0; i < count; ++i) {
        if (headers[i].value && headers[i].value[0])
            at += StrPrintf(at, total + 1 - (at - block), L"%s: %s\r\n", headers[i].name, headers[i].value);
    }
    ASSERT((size_t)(at - block) == total);
    *chars = (unsigned)total;
    return block;
}

void WebFree (WebRequest * web) {
    // A closing handle still reports to the callback; with no context left
    // it cannot reach the freed record.
    DWORD_PTR none = 0;
    WinHttpSetOption(web->request, WINHTTP_OPTION_CONTEXT_VALUE, &none, sizeof(none));
    WinHttpCloseHandle(web->request);
    WinHttpCloseHandle(web->connection);
    MemFree(web->body);
    web->~WebRequest();
    MemFree(web);
    InterlockedDecrement(&s_liveRequests);
}

void WebFinish (WebRequest * web, unsigned error) {
    if (web->error == WEB_ERROR_NONE)
        web->error = error;
    if (error == WEB_ERROR_NONE) {
        GcWebReply reply;
        reply.status = web->status;
        reply.bytes  = web->received.Count();
        reply.data   = web->received.Data();
        web->proc(0, &reply, web->context);
    }
    else {
        web->proc(1, nullptr, web->context);
    }
    WebFree(web);
}

void WebLogCertificate (WebRequest * web, DWORD flags) {
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID
        && !(flags & ~(DWORD)WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID)) {
        WINHTTP_CERTIFICATE_INFO info;
        DWORD                    size = sizeof(info);
        memset(&info, 0, sizeof(info));
        if (WinHttpQueryOption(web->request, WINHTTP_OPTION_SECURITY_CERTIFICATE_STRUCT, &info, &size)) {
            LogPrint(LOG_ERROR, "Web request invalid certificate (invalid common name: '%S')",
                     info.lpszSubjectInfo ? info.lpszSubjectInfo : L"");
            LocalFree(info.lpszSubjectInfo);
            LocalFree(info.lpszIssuerInfo);
            LocalFree(info.lpszProtocolName);
            LocalFree(info.lpszSignatureAlgName);
            LocalFree(info.lpszEncryptionAlgName);
        }
        else {
            LogPrint(LOG_ERROR, "Web request invalid certificate (invalid common name: '%S')", L"");
        }
    }
    else {
        LogPrint(LOG_ERROR, "Web request invalid certificate");
    }
    if (web->error == WEB_ERROR_NONE)
        web->error = WEB_ERROR_CERTIFICATE;
}

// Some WinHTTP stacks (Wine's among them) reject a certificate with no
// secure-failure notification and report only the request error. Those
// errors count as that notification would have: the common-name error as a
// wrong name, every other secure error, the channel error included (which
// such a stack gives for any refused certificate), as an invalid certificate.
void WebCertificateFromError (WebRequest * web, DWORD error) {
    switch (error) {
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
            WebLogCertificate(web, WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID);
            break;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
            WebLogCertificate(web, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT);
            break;
        default:
            break;
    }
}

void WebLogError (DWORD error) {
    wchar_t text[256];
    DWORD   chars = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   GetModuleHandleW(L"winhttp.dll"), error, 0, text, arrsize(text), nullptr);
    if (!chars)
        chars = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                               arrsize(text), nullptr);
    if (!chars)
        StrPrintf(text, arrsize(text), L"%u", (unsigned)error);
    // The message table's texts end in a line break.
    for (size_t len = StrLen(text); len && (text[len - 1] == L'\r' || text[len - 1] == L'\n'); --len)
        text[len - 1] = 0;
    LogPrint(LOG_ERROR, "Web request error: %S", text);
}

void WebLogTooLarge () {
    LogPrint(LOG_ERROR, "Web request reply larger than %u bytes", GC_WEB_REPLY_MAX);
}

// Starts the next read of n bytes into the end of the received bytes, or
// ends the request when the reply is complete or too large. Nothing of the
// record may be touched after a WinHTTP call that succeeded: its completion
// may already have ended the request on another thread, or on this one.
void WebOnDataAvailable (WebRequest * web, DWORD bytes) {
    if (!bytes) {
        // WinHTTP ends a reply whose server closed early as if it were
        // complete; only the declared length tells the two apart.
        if (web->declared != WEB_LENGTH_NONE && web->declared != web->received.Count()) {
            LogPrint(LOG_ERROR, "Web request reply cut short (%u of %u bytes)", web->received.Count(),
                     web->declared);
            WebFinish(web, WEB_ERROR_FAILED);
            return;
        }
        WebFinish(web, WEB_ERROR_NONE);
        return;
    }
    if (bytes > GC_WEB_REPLY_MAX - web->received.Count()) {
        WebLogTooLarge();
        WebFinish(web, WEB_ERROR_FAILED);
        return;
    }
    u8 * into    = web->received.GrowBy(bytes);
    web->reading = bytes;
    if (!WinHttpReadData(web->request, into, bytes, nullptr))
        WebFinish(web, WEB_ERROR_FAILED);
}

void WebOnReadComplete (WebRequest * web, DWORD bytes) {
    // The read may bring less than was available; keep only what arrived.
    if (bytes > web->reading)
        bytes = web->reading;
    web->received.SetCount(web->received.Count() - (web->reading - bytes));
    web->reading = 0;
    // All the declared bytes are here: asking for more would only learn, one
    // more round through WinHTTP's threads later, that there is none.
    if (web->declared != WEB_LENGTH_NONE && web->received.Count() == web->declared) {
        WebFinish(web, WEB_ERROR_NONE);
        return;
    }
    if (!WinHttpQueryDataAvailable(web->request, nullptr))
        WebFinish(web, WEB_ERROR_FAILED);
}

void WebOnHeaders (WebRequest * web) {
    DWORD status = 0;
    DWORD size   = sizeof(status);
    if (WinHttpQueryHeaders(web->request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        web->status = status;
    // Read as text: the number form would cut a length beyond 32 bits to
    // what looks like a small, complete reply.
    wchar_t text[24];
    size = sizeof(text);
    if (WinHttpQueryHeaders(web->request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                            WINHTTP_NO_HEADER_INDEX)
        || GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        u32      length = 0;
        unsigned chars  = size < sizeof(text) ? size / sizeof(wchar_t) : 0;
        switch (GcWebReadLength(text, chars, &length)) {
            case GC_WEB_LENGTH_INVALID:
                LogPrint(LOG_ERROR, "Web request reply length invalid");
                WebFinish(web, WEB_ERROR_FAILED);
                return;
            case GC_WEB_LENGTH_TOO_LARGE:
                // Refused before a byte of it is read.
                WebLogTooLarge();
                WebFinish(web, WEB_ERROR_FAILED);
                return;
        }
        web->declared = (u32)length;
        // The declared length is what would be available: read it at once
        // rather than ask first, a round through WinHTTP's threads less for
        // a portal reply (a short read goes on by asking).
        WebOnDataAvailable(web, web->declared);
        return;
    }
    if (!WinHttpQueryDataAvailable(web->request, nullptr))
        WebFinish(web, WEB_ERROR_FAILED);
}

void CALLBACK WebStatusCallback (HINTERNET handle, DWORD_PTR context, DWORD code, void * info, DWORD infoBytes) {
    WebRequest * web = (WebRequest *)context;
    // The connection handle and closing handles carry no record.
    if (!web)
        return;
    switch (code) {
        case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
            WebLogCertificate(web, info && infoBytes >= sizeof(DWORD) ? *(DWORD *)info : 0);
            break;

        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            WebOnHeaders(web);
            break;

        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            WebOnDataAvailable(web, info ? *(DWORD *)info : 0);
            break;

        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            WebOnReadComplete(web, infoBytes);
            break;

        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
            DWORD error = info ? ((WINHTTP_ASYNC_RESULT *)info)->dwError : 0;
            if (web->error == WEB_ERROR_NONE)
                WebCertificateFromError(web, error);
            WebLogError(error);
            WebFinish(web, WEB_ERROR_FAILED);
            break;
        }

        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            if (!WinHttpReceiveResponse(web->request, nullptr))
                WebFinish(web, WEB_ERROR_FAILED);
            break;

        default:
            break;
    }
}

} // namespace

void GcWebOpen () {
    if (s_session)
        return;
    wchar_t agent[64];
    StrPrintf(agent, arrsize(agent), L"%s/%u.0 (Win32)", ProductGetTag(), ProgramGetBuild());
    s_session = WinHttpOpen(agent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    ASSERT(s_session);
    WINHTTP_STATUS_CALLBACK status =
        WinHttpSetStatusCallback(s_session, WebStatusCallback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
    ASSERT(status != WINHTTP_INVALID_STATUS_CALLBACK);
}

void GcWebClose () {
    if (!s_session)
        return;
    WinHttpCloseHandle(s_session);
    s_session = nullptr;
}

void GcWebRequest (const char * host, bool secure, unsigned method, unsigned port, const char * path,
                   unsigned headerCount, const GcWebHeader * headers, unsigned bodyBytes, void * body,
                   GcWebReplyProc proc, void * context) {
    ASSERT(host && path && proc);
    ASSERT(port <= 0xFFFF);
    ASSERT(body || !bodyBytes);
    const wchar_t * verb;
    switch (method) {
        case GC_WEB_GET:
            verb = L"GET";
            break;
        case GC_WEB_POST:
            verb = L"POST";
            break;
        DEFAULT_FATAL(method);
    }

    unsigned  headerChars;
    wchar_t * headerBlock = WebBuildHeaders(headerCount, headers, &headerChars);
    wchar_t * wideHost    = WebWideFromUtf8(host);
    wchar_t * widePath    = WebWideFromUtf8(path);

    HINTERNET connection = WinHttpConnect(s_session, wideHost, (INTERNET_PORT)port, 0);
    ASSERT(connection);
    HINTERNET request = WinHttpOpenRequest(connection, verb, widePath, L"HTTP/1.1", WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0);
    ASSERT(request);
    MemFree(wideHost);
    MemFree(widePath);

    WebRequest * web = new (MEM_ALLOC(sizeof(WebRequest))) WebRequest();
    web->connection  = connection;
    web->request     = request;
    web->proc        = proc;
    web->context     = context;
    web->body        = body;
    web->declared    = WEB_LENGTH_NONE;
    InterlockedIncrement(&s_liveRequests);

    BOOL sent = WinHttpSendRequest(request, headerBlock ? headerBlock : WINHTTP_NO_ADDITIONAL_HEADERS, headerChars,
                                   bodyBytes ? body : WINHTTP_NO_REQUEST_DATA, bodyBytes, bodyBytes,
                                   (DWORD_PTR)web);
    // WinHTTP copies the headers before the call returns.
    MemFree(headerBlock);
    ASSERT(sent);
}

unsigned GcWebTestLiveRequests () {
    return (unsigned)s_liveRequests;
}
