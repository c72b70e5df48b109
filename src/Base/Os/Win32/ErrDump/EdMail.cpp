// EdMail: the crash report's mail, a small SMTP client that needs no heap.
// It runs on a plain system thread while the rest of the program is broken.
// Before windows.h, which would otherwise bring in the older sockets header.
#include <winsock2.h>

#include "Base/Os/Win32/ErrDump/EdMailReply.h"
#include "Base/Os/Win32/ErrDump/EdReport.h"
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

#include <atomic>
#include <string.h>

// Without a port the server is an ordinary mail server.
#define ED_MAIL_PORT_SMTP   25
// The maker's servers share one port for several services: a connection
// names its kind in its first byte (the executive's connection types).
#define ED_MAIL_CONN_TYPE   0x08

#define ED_MAIL_SEND_BYTES  2048
#define ED_MAIL_NOTES_BYTES 1536
#define ED_MAIL_ADDRESSES   16

static char              s_reporterEmail[ED_MAIL_SENDER_CHARS];
static std::atomic<u16>  s_connectPortForTest;

void EdSetReporterEmail (const wchar_t * email) {
    if (!email)
        return;
    OsStrToNarrow(s_reporterEmail, email, arrsize(s_reporterEmail));
}

void EdSetMailConnectPortForTest (unsigned port) {
    s_connectPortForTest.store((u16)port);
}

//============================================================================
// Preparing
//============================================================================
static const char * FileNamePart (const char * file) {
    const char * name = file;
    for (const char * at = file; *at; ++at) {
        if (*at == '\\')
            name = at + 1;
    }
    return name;
}

// "host" or "host:port", the port read with C's prefixes (0x, leading 0).
// A port that is no number or out of range stays 0: the mail then fails.
static void ParseServer (EdMailParams * params, const char * server) {
    unsigned hostChars = 0;
    while (server[hostChars] && server[hostChars] != ':')
        ++hostChars;
    StrCopyA(params->host, server, hostChars + 1 < arrsize(params->host) ? hostChars + 1 : arrsize(params->host));
    if (!server[hostChars]) {
        params->port = ED_MAIL_PORT_SMTP;
        return;
    }
    char *        end  = nullptr;
    unsigned long port = StrToUnsignedLongA(server + hostChars + 1, &end, 0);
    if (end == server + hostChars + 1 || *end || !port || port > 0xFFFF) {
        LogPrint(LOG_ERROR, "EdMail: bad port in server '%s'", server);
        params->port = 0;
        return;
    }
    params->port = (u16)port;
}

EdMailParams * EdMailPrepare (const char * caption, const char * server, const char * kind, const char * file,
                              int line, const char * notes, unsigned textSize, char * text, bool includeEmail) {
    if (!text || textSize <= sizeof(EdMailParams) + 8)
        return nullptr;
    uintptr_t       at     = ((uintptr_t)text + textSize - sizeof(EdMailParams)) & ~(uintptr_t)7;
    EdMailParams *  params = (EdMailParams *)at;
    ((char *)params)[-1]   = 0;     // the report ends here

    params->text = text;
    ParseServer(params, server ? server : "");
    const char * sender = includeEmail && s_reporterEmail[0] ? s_reporterEmail
                                                             : ProductGetEndpoint(PRODUCT_ENDPOINT_REPORT_SENDER);
    StrCopyA(params->sender, sender, arrsize(params->sender));
    bool hasNotes = notes && notes[0];
    StrPrintfA(params->subject, arrsize(params->subject), "Error:%s %s (%s:%u)%s", caption ? caption : "",
               kind ? kind : "", FileNamePart(file ? file : ""), (unsigned)line, hasNotes ? " (notes)" : "");
    if (hasNotes)
        StrPrintfA(params->notes, arrsize(params->notes), "User notes:\r\n%.*s\r\n", ED_MAIL_NOTES_BYTES, notes);
    else
        params->notes[0] = 0;
    return params;
}

//============================================================================
// Sending
//============================================================================
namespace {
// Out-going bytes, gathered on the stack. Data lines that begin with "."
// get a second one: a server takes a line of one "." as the end of the
// mail, and drops the first dot of any other.
struct MailOut {
    SOCKET   sock;
    bool     failed;
    bool     stuffing;
    bool     lineStart;
    unsigned used;
    char     bytes[ED_MAIL_SEND_BYTES];
};
}

static void Flush (MailOut * out) {
    unsigned sent = 0;
    while (!out->failed && sent < out->used) {
        int result = send(out->sock, out->bytes + sent, (int)(out->used - sent), 0);
        if (result <= 0)
            out->failed = true;
        else
            sent += (unsigned)result;
    }
    out->used = 0;
}

static void Put (MailOut * out, const char * text, size_t bytes) {
    for (size_t i = 0; i < bytes && !out->failed; ++i) {
        if (out->used + 2 > sizeof(out->bytes))
            Flush(out);
        char c = text[i];
        // Any line feed starts a line: some servers also end lines on a bare one.
        if (out->stuffing && out->lineStart && c == '.')
            out->bytes[out->used++] = '.';
        out->bytes[out->used++] = c;
        out->lineStart          = c == '\n';
    }
}

static void PutText (MailOut * out, const char * text) {
    Put(out, text, StrLenA(text));
}

static void SendLine (MailOut * out, const char * a, const char * b = "", const char * c = "") {
    PutText(out, a);
    PutText(out, b);
    PutText(out, c);
    Flush(out);
}

static void SendMail (MailOut * out, const EdMailParams * params, const char * recipients) {
    const char * placeholder = ProductGetEndpoint(PRODUCT_ENDPOINT_REPORT_SENDER);
    out->stuffing  = true;
    out->lineStart = true;
    PutText(out, "From: ");
    PutText(out, placeholder);
    PutText(out, " <");
    PutText(out, placeholder);
    PutText(out, ">\r\nTo: ");
    PutText(out, recipients);
    PutText(out, "\r\nSubject: ");
    PutText(out, params->subject);
    PutText(out, "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n");
    PutText(out, params->text);
    PutText(out, "\r\n*--> Email from <--*\r\n");
    PutText(out, params->sender);
    PutText(out, "\r\n\r\n");
    PutText(out, params->notes);
    out->stuffing = false;
    PutText(out, "\r\n.\r\n");
    Flush(out);
}

// The next address of "a; b;c" from *at: leading spaces skipped, up to the
// next ";". False when none is left.
static bool NextRecipient (const char ** at, char * recipient, unsigned chars) {
    const char * from = *at;
    while (*from == ' ' || *from == ';')
        ++from;
    if (!*from)
        return false;
    const char * end = from;
    while (*end && *end != ';')
        ++end;
    unsigned length = (unsigned)(end - from);
    StrCopyA(recipient, from, length + 1 < chars ? length + 1 : chars);
    *at = end;
    return true;
}

static bool MoreRecipients (const char * at) {
    while (*at == ' ' || *at == ';')
        ++at;
    return *at != 0;
}

// The SMTP dialogue on a connected socket: 0 once the server took the
// message, 1 for anything else.
static unsigned Converse (SOCKET sock, const EdMailParams * params) {
    const char * recipients    = ProductGetEndpoint(PRODUCT_ENDPOINT_REPORT_RECIPIENTS);
    const char * nextRecipient = recipients;
    MailOut      out;
    out.sock      = sock;
    out.failed    = false;
    out.stuffing  = false;
    out.lineStart = true;
    out.used      = 0;

    char     reply[ED_MAIL_REPLY_BYTES];
    unsigned used  = 0;
    unsigned state = ED_MAIL_GREETING;
    for (;;) {
        int received = recv(sock, reply + used, (int)(sizeof(reply) - used), 0);
        if (received <= 0)
            return state == ED_MAIL_QUIT ? 0 : 1;
        used += (unsigned)received;

        unsigned at = 0;
        while (EdMailReplyFind(reply, used, &at, EdMailReplyPattern(state))) {
            char recipient[ED_MAIL_SENDER_CHARS];
            switch (state) {
                case ED_MAIL_GREETING:
                    SendLine(&out, "helo ", ProductGetEndpoint(PRODUCT_ENDPOINT_MAIL_DOMAIN), "\r\n");
                    state = ED_MAIL_HELO;
                    break;
                case ED_MAIL_HELO:
                    SendLine(&out, "mail from:<", ProductGetEndpoint(PRODUCT_ENDPOINT_REPORT_SENDER), ">\r\n");
                    state = ED_MAIL_RECIPIENT;
                    break;
                case ED_MAIL_RECIPIENT:
                    if (!NextRecipient(&nextRecipient, recipient, arrsize(recipient))) {
                        LogPrint(LOG_ERROR, "EdMail: no recipient");
                        return 1;
                    }
                    SendLine(&out, "rcpt to:<", recipient, ">\r\n");
                    if (!MoreRecipients(nextRecipient))
                        state = ED_MAIL_DATA;
                    break;
                case ED_MAIL_DATA:
                    SendLine(&out, "data\r\n");
                    state = ED_MAIL_MESSAGE;
                    break;
                case ED_MAIL_MESSAGE:
                    SendMail(&out, params, recipients);
                    state = ED_MAIL_ACCEPTED;
                    break;
                case ED_MAIL_ACCEPTED:
                    SendLine(&out, "quit\r\n");
                    state = ED_MAIL_QUIT;
                    break;
                case ED_MAIL_QUIT:
                    // The answer to quit: nothing is left to wait for.
                    return 0;
            }
            if (out.failed)
                return 1;
        }
        // Replies that answered nothing are dropped; a partial line waits
        // for its end, unless it already fills the buffer.
        if (!EdMailReplyKeep(reply, &used, at, sizeof(reply))) {
            LogPrint(LOG_ERROR, "EdMail: reply of %u bytes without a line end", used);
            return 1;
        }
    }
}

unsigned EdMailSend (const EdMailParams * params) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data))
        return 1;
    if (data.wVersion != MAKEWORD(1, 1) || !params->port) {
        WSACleanup();
        return 1;
    }

    // A dotted address needs no look-up.
    u32      addresses[ED_MAIL_ADDRESSES];
    unsigned count = 0;
    u32      dotted = inet_addr(params->host);
    if (dotted != INADDR_NONE) {
        addresses[count++] = dotted;
    }
    else if (hostent * host = gethostbyname(params->host)) {
        if (host->h_addrtype == AF_INET && host->h_length == 4 && host->h_addr_list) {
            for (; count < ED_MAIL_ADDRESSES && host->h_addr_list[count]; ++count)
                memcpy(&addresses[count], host->h_addr_list[count], 4);
        }
    }
    if (!count) {
        LogPrint(LOG_ERROR, "EdMail: no address for '%s'", params->host);
        WSACleanup();
        return 1;
    }

    unsigned result      = 1;
    u16      connectPort = s_connectPortForTest.load() ? s_connectPortForTest.load() : params->port;
    for (unsigned i = 0; i < count; ++i) {
        SOCKET sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (sock == INVALID_SOCKET)
            break;
        sockaddr_in address = {};
        address.sin_family  = AF_INET;
        address.sin_port    = htons(connectPort);
        address.sin_addr.s_addr = addresses[i];
        if (connect(sock, (sockaddr *)&address, sizeof(address))) {
            closesocket(sock);
            continue;
        }
        char type = ED_MAIL_CONN_TYPE;
        if (params->port == ED_MAIL_PORT_SMTP || send(sock, &type, 1, 0) == 1)
            result = Converse(sock, params);
        closesocket(sock);
        break;
    }
    WSACleanup();
    return result;
}

//============================================================================
// Starting
//============================================================================
static DWORD WINAPI MailThreadProc (void * param) {
    return EdMailSend((const EdMailParams *)param);
}

void * EdMailStart (const char * caption, const char * server, const char * kind, const char * file, int line,
                    const char * notes, unsigned textSize, char * text, bool synchronous, bool includeEmail,
                    unsigned * exitCode) {
    if (exitCode)
        *exitCode = 1;
    EdMailParams * params = EdMailPrepare(caption, server, kind, file, line, notes, textSize, text, includeEmail);
    if (!params)
        return nullptr;
    if (synchronous) {
        unsigned result = EdMailSend(params);
        if (exitCode)
            *exitCode = result;
        return nullptr;
    }
    // A plain thread, outside the thread registry: the watchdog has no
    // business with it, and registering takes the heap.
    return CreateThread(nullptr, 0, MailThreadProc, params, 0, nullptr);
}
