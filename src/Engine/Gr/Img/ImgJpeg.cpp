// ImgJpeg: the JPEG writer, through the platform's image encoder.
#include "Engine/Gr/Img/ImgJpeg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <stdlib.h>
#include <windows.h>

//============================================================================
// The imaging library's flat interface: only what the writer calls. The
// records are laid out as the platform's compiler lays them out, pointers
// at their native size.
//============================================================================
namespace {

typedef int JpegStatus; // 0 is success
enum {
    JPEG_STATUS_OK = 0
};

struct JpegStartupInput {
    UINT32 version;
    void * debugCallback;
    BOOL   suppressBackgroundThread;
    BOOL   suppressExternalCodecs;
};

// One encoder description; the list the library returns holds these first,
// then the texts and patterns they point to.
struct JpegCodecInfo {
    GUID          classId;
    GUID          formatId;
    const WCHAR * codecName;
    const WCHAR * dllName;
    const WCHAR * formatDescription;
    const WCHAR * filenameExtension;
    const WCHAR * mimeType;
    DWORD         flags;
    DWORD         version;
    DWORD         sigCount;
    DWORD         sigSize;
    const BYTE *  sigPattern;
    const BYTE *  sigMask;
};
static_assert(sizeof(JpegCodecInfo) == (sizeof(void *) == 8 ? 104 : 76), "encoder description layout");

struct JpegEncoderParameter {
    GUID   guid;
    ULONG  valueCount;
    ULONG  type;
    void * value;
};

struct JpegEncoderParameters {
    UINT                 count;
    JpegEncoderParameter parameter[1];
};

typedef JpegStatus(WINAPI * StartupProc)(ULONG_PTR * token, const JpegStartupInput * input, void * output);
typedef void(WINAPI * ShutdownProc)(ULONG_PTR token);
typedef JpegStatus(WINAPI * GetEncodersSizeProc)(UINT * count, UINT * bytes);
typedef JpegStatus(WINAPI * GetEncodersProc)(UINT count, UINT bytes, JpegCodecInfo * encoders);
typedef JpegStatus(WINAPI * CreateBitmapProc)(INT width, INT height, INT stride, INT pixelFormat, BYTE * scan0,
                                              void ** bitmap);
typedef JpegStatus(WINAPI * SaveImageProc)(void * image, void * stream, const GUID * encoder,
                                           const JpegEncoderParameters * params);
typedef JpegStatus(WINAPI * DisposeImageProc)(void * image);

const INT   JPEG_PIXEL_FORMAT_32BPP_RGB = 0x22009; // 32 bits, blue first, the fourth byte ignored
const ULONG JPEG_PARAM_TYPE_LONG        = 4;
const ULONG JPEG_QUALITY                = 95;
const UINT  JPEG_MAX_ENCODER_BYTES      = 8192;
const GUID  JPEG_QUALITY_PARAM = { 0x1d5be4b5, 0xfa4a, 0x452d, { 0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb } };

} // namespace

//============================================================================
// Platform calls
//============================================================================
static void * PlatformLoad (const wchar_t * path) {
    // The full path alone names the file, and its own imports are looked
    // for in its folder before the program's.
    return (void *)LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

static void * PlatformLookup (void * module, const char * name) {
    return (void *)GetProcAddress((HMODULE)module, name);
}

static void PlatformUnload (void * module) {
    FreeLibrary((HMODULE)module);
}

static const ImgJpegPlatform s_systemPlatform = { PlatformLoad, PlatformLookup, PlatformUnload };
static ImgJpegPlatform       s_platform       = s_systemPlatform;

static ImgJpegState s_jpeg;

ImgJpegPlatform ImgJpegSetPlatform (const ImgJpegPlatform * calls) {
    ImgJpegPlatform old = s_platform;
    s_platform          = calls ? *calls : s_systemPlatform;
    return old;
}

template <class T>
static T Lookup (const ImgJpegState * state, const char * name) {
    return (T)s_platform.lookup(state->module, name);
}

//============================================================================
// Output stream: the COM stream layout the encoder writes through. Only Write
// does anything; the object lives on the writer's stack for one save.
//============================================================================
namespace {

struct JpegStream;

struct JpegStreamOps {
    HRESULT(WINAPI * queryInterface)(JpegStream * self, const GUID * iid, void ** object);
    ULONG(WINAPI * addRef)(JpegStream * self);
    ULONG(WINAPI * release)(JpegStream * self);
    HRESULT(WINAPI * read)(JpegStream * self, void * bytes, ULONG count, ULONG * read);
    HRESULT(WINAPI * write)(JpegStream * self, const void * bytes, ULONG count, ULONG * written);
    HRESULT(WINAPI * seek)(JpegStream * self, LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER * position);
    HRESULT(WINAPI * setSize)(JpegStream * self, ULARGE_INTEGER size);
    HRESULT(WINAPI * copyTo)
    (JpegStream * self, void * dest, ULARGE_INTEGER count, ULARGE_INTEGER * read, ULARGE_INTEGER * written);
    HRESULT(WINAPI * commit)(JpegStream * self, DWORD flags);
    HRESULT(WINAPI * revert)(JpegStream * self);
    HRESULT(WINAPI * lockRegion)(JpegStream * self, ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type);
    HRESULT(WINAPI * unlockRegion)(JpegStream * self, ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type);
    HRESULT(WINAPI * stat)(JpegStream * self, void * stat, DWORD flags);
    HRESULT(WINAPI * clone)(JpegStream * self, JpegStream ** copy);
};

struct JpegStream {
    const JpegStreamOps * ops;
    TArray<u8> *          out;
};

} // namespace

// A caller that asks for an interface must find its pointer cleared on
// failure, or it may release what was never handed out.
static HRESULT WINAPI StreamQueryInterface (JpegStream *, const GUID *, void ** object) {
    if (object)
        *object = nullptr;
    return E_NOTIMPL;
}

static ULONG WINAPI StreamAddRef (JpegStream *) {
    return 1;
}

static ULONG WINAPI StreamRelease (JpegStream *) {
    return 1;
}

static HRESULT WINAPI StreamRead (JpegStream *, void *, ULONG, ULONG *) {
    return E_NOTIMPL;
}

static HRESULT WINAPI StreamWrite (JpegStream * self, const void * bytes, ULONG count, ULONG * written) {
    if (count)
        self->out->Append((const u8 *)bytes, count);
    if (written)
        *written = count;
    return S_OK;
}

static HRESULT WINAPI StreamSeek (JpegStream *, LARGE_INTEGER, DWORD, ULARGE_INTEGER *) {
    return E_NOTIMPL;
}

static HRESULT WINAPI StreamSetSize (JpegStream *, ULARGE_INTEGER) {
    return E_NOTIMPL;
}

static HRESULT WINAPI StreamCopyTo (JpegStream *, void *, ULARGE_INTEGER, ULARGE_INTEGER *, ULARGE_INTEGER *) {
    return E_NOTIMPL;
}

static HRESULT WINAPI StreamCommit (JpegStream *, DWORD) {
    return E_NOTIMPL;
}

static HRESULT WINAPI StreamRevert (JpegStream *) {
    return E_NOTIMPL;
}

static HRESULT WINAPI StreamLockRegion (JpegStream *, ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return E_NOTIMPL;
}

static HRESULT WINAPI StreamUnlockRegion (JpegStream *, ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return E_NOTIMPL;
}

static HRESULT WINAPI StreamStat (JpegStream *, void *, DWORD) {
    return E_NOTIMPL;
}

// No copy is made, so the caller must not see one.
static HRESULT WINAPI StreamClone (JpegStream *, JpegStream ** copy) {
    if (copy)
        *copy = nullptr;
    return E_NOTIMPL;
}

static const JpegStreamOps s_streamOps = {
    StreamQueryInterface, StreamAddRef, StreamRelease, StreamRead,       StreamWrite,        StreamSeek, StreamSetSize,
    StreamCopyTo,         StreamCommit, StreamRevert,  StreamLockRegion, StreamUnlockRegion, StreamStat, StreamClone,
};

//============================================================================
// The link to the library
//============================================================================
static bool AsciiEqualNoCase (const WCHAR * text, const char * lower) {
    for (;; ++text, ++lower) {
        WCHAR c = *text;
        if (c >= L'A' && c <= L'Z')
            c = (WCHAR)(c - L'A' + L'a');
        if (c != (WCHAR)(u8)*lower)
            return false;
        if (!c)
            return true;
    }
}

bool ImgJpegFindEncoder (ImgJpegState * state) {
    GetEncodersSizeProc getImageEncodersSize = Lookup<GetEncodersSizeProc>(state, "GdipGetImageEncodersSize");
    GetEncodersProc     getImageEncoders     = Lookup<GetEncodersProc>(state, "GdipGetImageEncoders");
    ASSERT(getImageEncodersSize && getImageEncoders);

    UINT count = 0;
    UINT bytes = 0;
    if (getImageEncodersSize(&count, &bytes) != JPEG_STATUS_OK)
        return false;
    if (!bytes || bytes > JPEG_MAX_ENCODER_BYTES)
        return false;
    alignas(JpegCodecInfo) u8 buffer[JPEG_MAX_ENCODER_BYTES];
    JpegCodecInfo *           encoders = (JpegCodecInfo *)buffer;
    if (getImageEncoders(count, bytes, encoders) != JPEG_STATUS_OK)
        return false;
    // A count the byte size cannot hold would walk past the buffer.
    if (count > bytes / sizeof(JpegCodecInfo))
        count = bytes / sizeof(JpegCodecInfo);
    for (UINT i = 0; i < count; ++i) {
        if (encoders[i].mimeType && AsciiEqualNoCase(encoders[i].mimeType, "image/jpeg")) {
            static_assert(sizeof(state->encoder) == sizeof(GUID), "class id size");
            MemCopy(state->encoder, &encoders[i].classId, sizeof(GUID));
            return true;
        }
    }
    return false;
}

void ImgJpegShutdown () {
    if (!s_jpeg.module)
        return;
    if (ShutdownProc shutdown = Lookup<ShutdownProc>(&s_jpeg, "GdiplusShutdown"))
        shutdown(s_jpeg.token);
    s_platform.unload(s_jpeg.module);
    s_jpeg.module = nullptr;
}

// Only the system folder's copy: a file of that name beside the program or
// in the current folder must never be run in its place.
static void * LoadFromSystemFolder () {
    static const wchar_t NAME[] = L"\\gdiplus.dll";
    wchar_t              path[MAX_PATH];
    UINT                 length = GetSystemDirectoryW(path, MAX_PATH);
    if (!length || length + sizeof(NAME) / sizeof(NAME[0]) > MAX_PATH)
        return nullptr;
    MemCopy(path + length, NAME, sizeof(NAME));
    return s_platform.load(path);
}

static bool LinkOnce () {
    s_jpeg.module = LoadFromSystemFolder();
    bool linked   = false;
    if (s_jpeg.module) {
        StartupProc      startup  = Lookup<StartupProc>(&s_jpeg, "GdiplusStartup");
        ShutdownProc     shutdown = Lookup<ShutdownProc>(&s_jpeg, "GdiplusShutdown");
        JpegStartupInput input    = { 1, nullptr, FALSE, TRUE };
        ULONG_PTR        token    = 0;
        bool             started  = startup && startup(&token, &input, nullptr) == JPEG_STATUS_OK;
        s_jpeg.token              = (uintptr_t)token;
        linked                    = started && ImgJpegFindEncoder(&s_jpeg);
        if (!linked) {
            if (started && shutdown)
                shutdown(token);
            s_platform.unload(s_jpeg.module);
            s_jpeg.module = nullptr;
        }
    }
    atexit(ImgJpegShutdown);
    return linked;
}

//============================================================================
// Writing
//============================================================================
bool ImgJpegWrite (const void * const * levelTable, const u32 *, unsigned format, Coord2u dims, u32 levelCount,
                   TArray<u8> * out) {
    // The library takes the sides and the row stride as signed 32-bit values.
    if (format != GR_FORMAT_XRGB8888 || levelCount != 1 || !dims.x || !dims.y || dims.x > 0x1FFFFFFF ||
        dims.y > 0x7FFFFFFF)
        return false;
    // Concurrent first writes link once; a failed link is never retried.
    static const bool s_linked = LinkOnce();
    if (!s_linked || !s_jpeg.module)
        return false;

    CreateBitmapProc createBitmap = Lookup<CreateBitmapProc>(&s_jpeg, "GdipCreateBitmapFromScan0");
    SaveImageProc    saveImage    = Lookup<SaveImageProc>(&s_jpeg, "GdipSaveImageToStream");
    DisposeImageProc disposeImage = Lookup<DisposeImageProc>(&s_jpeg, "GdipDisposeImage");
    ASSERT(createBitmap && saveImage && disposeImage);

    void * bitmap = nullptr;
    if (createBitmap((INT)dims.x, (INT)dims.y, (INT)(4 * dims.x), JPEG_PIXEL_FORMAT_32BPP_RGB, (BYTE *)levelTable[0],
                     &bitmap) != JPEG_STATUS_OK)
        return false;

    LONG                  quality = JPEG_QUALITY;
    JpegEncoderParameters params;
    params.count                   = 1;
    params.parameter[0].guid       = JPEG_QUALITY_PARAM;
    params.parameter[0].valueCount = 1;
    params.parameter[0].type       = JPEG_PARAM_TYPE_LONG;
    params.parameter[0].value      = &quality;
    JpegStream stream              = { &s_streamOps, out };
    GUID       encoder;
    MemCopy(&encoder, s_jpeg.encoder, sizeof(encoder));
    JpegStatus saved = saveImage(bitmap, &stream, &encoder, &params);
    disposeImage(bitmap);
    return saved == JPEG_STATUS_OK;
}
