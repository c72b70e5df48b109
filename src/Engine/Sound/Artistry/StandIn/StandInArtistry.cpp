// StandInArtistry: the tests' own ds_Valdren.dll: the outside music library's eight entries over a steady tone.
#include "Engine/Sound/Artistry/Artistry.h"
#include "Engine/Sound/Artistry/StandIn/ArStandIn.h"

#include <windows.h>

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#define AR_EXPORT extern "C" __declspec(dllexport)

static CRITICAL_SECTION s_lock;
static unsigned         s_flags;
static int              s_volume;
static unsigned         s_endBytes;
static unsigned         s_delivered;
static unsigned         s_frame;
static bool             s_streaming;
static std::string      s_record;

static void Record (const char * format, ...) {
    if (!(s_flags & AR_STANDIN_RECORD))
        return;
    char    line[160];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    s_record += line;
    s_record += '\n';
}

BOOL WINAPI DllMain (HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        InitializeCriticalSection(&s_lock);
    else if (reason == DLL_PROCESS_DETACH)
        DeleteCriticalSection(&s_lock);
    return TRUE;
}

AR_EXPORT unsigned __stdcall VdArtistryStandInSetTest (unsigned flags, int volume, unsigned endBytes) {
    EnterCriticalSection(&s_lock);
    unsigned old = s_flags;
    if ((flags & AR_STANDIN_RECORD) && !(old & AR_STANDIN_RECORD))
        s_record.clear();
    s_flags    = flags;
    s_volume   = volume;
    s_endBytes = endBytes;
    LeaveCriticalSection(&s_lock);
    return old;
}

AR_EXPORT unsigned __stdcall VdArtistryStandInTakeRecord (char * out, unsigned size) {
    EnterCriticalSection(&s_lock);
    unsigned length = (unsigned)s_record.size();
    if (size) {
        unsigned n = length < size - 1 ? length : size - 1;
        memcpy(out, s_record.data(), n);
        out[n] = 0;
    }
    s_record.clear();
    LeaveCriticalSection(&s_lock);
    return length;
}

AR_EXPORT int ArtistryInitialize () {
    EnterCriticalSection(&s_lock);
    Record("ArtistryInitialize");
    int ok = !(s_flags & AR_STANDIN_FAIL_INITIALIZE);
    LeaveCriticalSection(&s_lock);
    return ok;
}

AR_EXPORT void ArtistryDestroy () {
    EnterCriticalSection(&s_lock);
    Record("ArtistryDestroy");
    s_streaming = false;
    LeaveCriticalSection(&s_lock);
}

AR_EXPORT void ArtistrySetLogging (int on) {
    EnterCriticalSection(&s_lock);
    Record("ArtistrySetLogging %d", on);
    LeaveCriticalSection(&s_lock);
}

AR_EXPORT int ArtistryStart (const int * selection) {
    EnterCriticalSection(&s_lock);
    Record("ArtistryStart %d %d %d %d %d %d", selection[0], selection[1], selection[2], selection[3], selection[4],
           selection[5]);
    int ok = !(s_flags & AR_STANDIN_FAIL_START);
    if (ok) {
        s_streaming = true;
        s_delivered = 0;
        s_frame     = 0;
    }
    LeaveCriticalSection(&s_lock);
    return ok;
}

AR_EXPORT void ArtistryStop () {
    EnterCriticalSection(&s_lock);
    Record("ArtistryStop");
    s_streaming = false;
    LeaveCriticalSection(&s_lock);
}

AR_EXPORT int ArtistryGetFormat (void * format) {
    EnterCriticalSection(&s_lock);
    Record("ArtistryGetFormat");
    // The 18-byte wave format record, little-endian.
    unsigned char * f = (unsigned char *)format;
    const unsigned  v[7] = { 1, 2, AR_STANDIN_RATE, AR_STANDIN_RATE * 4, 4, 16, 0 };
    const unsigned  w[7] = { 2, 2, 4, 4, 2, 2, 2 };
    for (int i = 0, at = 0; i < 7; at += w[i], ++i)
        for (unsigned b = 0; b < w[i]; ++b)
            f[at + b] = (unsigned char)(v[i] >> (8 * b));
    int ok = s_streaming;
    LeaveCriticalSection(&s_lock);
    return ok;
}

AR_EXPORT unsigned ArtistryGetData (void * dest, unsigned bytes) {
    EnterCriticalSection(&s_lock);
    Record("ArtistryGetData %u", bytes);
    unsigned n = s_streaming ? bytes & ~3u : 0;
    if (s_endBytes && n > s_endBytes - s_delivered)
        n = s_endBytes - s_delivered;
    short * out = (short *)dest;
    for (unsigned i = 0; i < n / 4; ++i, ++s_frame) {
        double phase = 2.0 * 3.14159265358979323846 * (double)(s_frame % AR_STANDIN_PERIOD) / AR_STANDIN_PERIOD;
        short  s     = (short)lround(AR_STANDIN_AMPLITUDE * sin(phase));
        out[2 * i]     = s;
        out[2 * i + 1] = s;
    }
    s_delivered += n;
    unsigned claimed = n && (s_flags & AR_STANDIN_OVERDELIVER) ? n + 64 : n;
    LeaveCriticalSection(&s_lock);
    return claimed;
}

AR_EXPORT int ArtistryGetVolume () {
    EnterCriticalSection(&s_lock);
    Record("ArtistryGetVolume");
    int volume = s_volume;
    LeaveCriticalSection(&s_lock);
    return volume;
}
