// Win32GcWeb: the HTTP and HTTPS requests of the web-portal log-in, over the system's WinHTTP in asynchronous mode.
#pragma once

#include "Base/Rtl/Types.h"

// Replies larger than this end the request with error 1: portal replies are
// a few hundred bytes, and a peer must not grow our memory without bound.
#define GC_WEB_REPLY_MAX (1u << 20)

// A reply's Content-Length as its text reads: the digits of the first
// `chars` units, up to a zero unit. GC_WEB_LENGTH_INVALID when there are no
// digits or any other unit; GC_WEB_LENGTH_TOO_LARGE past GC_WEB_REPLY_MAX.
enum {
    GC_WEB_LENGTH_OK        = 0,
    GC_WEB_LENGTH_INVALID   = 1,
    GC_WEB_LENGTH_TOO_LARGE = 2,
};
unsigned GcWebReadLength (const wchar_t * text, unsigned chars, u32 * length);

enum {
    GC_WEB_GET  = 0,
    GC_WEB_POST = 1,
};

// A header is sent only when its value is not empty.
struct GcWebHeader {
    const wchar_t * name;
    const wchar_t * value;
};

// The complete reply; valid only during the reply procedure.
struct GcWebReply {
    u32        status;
    u32        bytes;
    const u8 * data;
};

// error 0 with the reply when it was received completely; error 1 and no
// reply otherwise. Called exactly once per request, on a WinHTTP thread.
typedef void (*GcWebReplyProc)(unsigned error, const GcWebReply * reply, void * context);

// Opens the session when none is open.
void GcWebOpen ();
// Closes the session when one is open.
void GcWebClose ();

// Sends one request; host and path are UTF-8, a port of 0 takes the scheme's
// default. The body (MemAlloc'd, or null with bodyBytes 0) is owned by the
// request from this call on. Method is GC_WEB_GET or GC_WEB_POST.
void GcWebRequest (const char * host, bool secure, unsigned method, unsigned port, const char * path,
                   unsigned headerCount, const GcWebHeader * headers, unsigned bodyBytes, void * body,
                   GcWebReplyProc proc, void * context);
