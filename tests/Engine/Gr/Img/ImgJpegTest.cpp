// ImgJpegTest: the JPEG writer against the platform's encoder (decoded by stb_image) and against a fake library behind the seam.
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgJpeg.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include <windows.h>

// stb_image decodes the written files as the reference. Another test file of
// this program may have brought its implementation in already.
#ifndef STBI_INCLUDE_STB_IMAGE_H
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include "stb_image.h"
#undef STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic pop
#endif

namespace JpegTest {

// The library's status for success and the stream's answer to what it does
// not do.
const int     JPEG_OK       = 0;
const HRESULT JPEG_NOT_IMPL = (HRESULT)0x80004001;
const int     JPEG_RGB32    = 0x22009;

// The encoder description as the platform lays it out: two GUIDs, five text
// pointers, four 32-bit words, two byte pointers (76 bytes with 4-byte
// pointers, more with 8-byte ones).
const size_t JPEG_RECORD_BYTES = 32 + 5 * sizeof(void *) + 16 + 2 * sizeof(void *);
const size_t JPEG_MIME_OFFSET  = 32 + 4 * sizeof(void *);

// The class id the fake library gives its encoder number n.
void JpegClassId (unsigned n, u8 (&id)[16]) {
    for (unsigned k = 0; k < 16; ++k)
        id[k] = (u8)(0x10 * (n + 1) + k);
}

// One XRGB 8888 level whose pixels are smooth ramps, with a fourth byte that
// must be ignored.
std::vector<u32> JpegRamp (u32 width, u32 height) {
    std::vector<u32> pixels(width * height);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            u32 r = x * 255 / (width - 1), g = y * 255 / (height - 1), b = (x + y) * 255 / (width + height - 2);
            pixels[y * width + x] = ((x ^ y) & 1 ? 0xA5000000u : 0u) | r << 16 | g << 8 | b;
        }
    return pixels;
}

//============================================================================
// The fake library behind the seam
//============================================================================
struct JpegFake {
    // What the library offers.
    std::vector<const wchar_t *> mimes;                  // one encoder per entry, null for no MIME text
    const char *                 missing      = nullptr; // an entry it lacks
    int                          startStatus  = JPEG_OK;
    int                          sizeStatus   = JPEG_OK;
    int                          listStatus   = JPEG_OK;
    i64                          claimedCount = -1; // not -1: the count the size entry reports
    i64                          claimedBytes = -1; // not -1: the byte size the size entry reports
    int                          createStatus = JPEG_OK;
    int                          saveStatus   = JPEG_OK;
    // What it saw.
    int          loads = 0, lookups = 0, unloads = 0, starts = 0, shutdowns = 0, lists = 0;
    int          creates = 0, saves = 0, disposes = 0;
    std::wstring loadedPath;
    void *       unloaded         = nullptr;
    ULONG_PTR    shutdownToken    = 0;
    int          createArgs[4]    = {};
    const void * scan0            = nullptr;
    void *       disposed         = nullptr;
    u8           savedClassId[16] = {};
    bool         qualityOk        = false;
    std::string  streamFaults; // what the stream did wrong, checked by the save
};

JpegFake        s_fake;
u8              s_fakeModule;
u8              s_fakeBitmap;
const ULONG_PTR JPEG_FAKE_TOKEN = 0x7777;

int WINAPI FakeStartup (ULONG_PTR * token, const void * input, void * output) {
    ++s_fake.starts;
    // version 1, no callback, background thread on, external codecs off
    struct Input {
        UINT32 version;
        void * callback;
        BOOL   suppressBackground;
        BOOL   suppressExternal;
    };
    const Input * in = (const Input *)input;
    if (in->version != 1 || in->callback || in->suppressBackground || !in->suppressExternal || output)
        return 2;
    *token = JPEG_FAKE_TOKEN;
    return s_fake.startStatus;
}

void WINAPI FakeShutdown (ULONG_PTR token) {
    ++s_fake.shutdowns;
    s_fake.shutdownToken = token;
}

int WINAPI FakeEncodersSize (UINT * count, UINT * bytes) {
    *count = s_fake.claimedCount >= 0 ? (UINT)s_fake.claimedCount : (UINT)s_fake.mimes.size();
    *bytes =
        s_fake.claimedBytes >= 0 ? (UINT)s_fake.claimedBytes : (UINT)(s_fake.mimes.size() * JPEG_RECORD_BYTES + 64);
    return s_fake.sizeStatus;
}

// Fills as many records as the bytes given hold.
int WINAPI FakeEncoders (UINT count, UINT bytes, void * records) {
    ++s_fake.lists;
    memset(records, 0xCC, bytes);
    for (size_t n = 0; n < s_fake.mimes.size() && (n + 1) * JPEG_RECORD_BYTES <= bytes; ++n) {
        u8 * record = (u8 *)records + n * JPEG_RECORD_BYTES;
        memset(record, 0, JPEG_RECORD_BYTES);
        u8 id[16];
        JpegClassId((unsigned)n, id);
        memcpy(record, id, 16);
        // Every other text pointer holds a decoy, so that reading the MIME
        // text from the wrong place finds a different string.
        static const wchar_t * const decoy = L"image/jpeg";
        for (size_t p = 0; p < 5; ++p)
            memcpy(record + 32 + p * sizeof(void *), &decoy, sizeof(void *));
        memcpy(record + JPEG_MIME_OFFSET, &s_fake.mimes[n], sizeof(void *));
    }
    return s_fake.listStatus;
}

int WINAPI FakeCreateBitmap (INT width, INT height, INT stride, INT format, BYTE * scan0, void ** bitmap) {
    ++s_fake.creates;
    s_fake.createArgs[0] = width;
    s_fake.createArgs[1] = height;
    s_fake.createArgs[2] = stride;
    s_fake.createArgs[3] = format;
    s_fake.scan0         = scan0;
    if (s_fake.createStatus != JPEG_OK)
        return s_fake.createStatus;
    *bitmap = &s_fakeBitmap;
    return JPEG_OK;
}

// The stream's operations in their COM order.
struct FakeStreamOps {
    HRESULT(WINAPI * queryInterface)(void *, const GUID *, void **);
    ULONG(WINAPI * addRef)(void *);
    ULONG(WINAPI * release)(void *);
    HRESULT(WINAPI * read)(void *, void *, ULONG, ULONG *);
    HRESULT(WINAPI * write)(void *, const void *, ULONG, ULONG *);
    HRESULT(WINAPI * seek)(void *, LARGE_INTEGER, DWORD, ULARGE_INTEGER *);
    HRESULT(WINAPI * setSize)(void *, ULARGE_INTEGER);
    HRESULT(WINAPI * copyTo)(void *, void *, ULARGE_INTEGER, ULARGE_INTEGER *, ULARGE_INTEGER *);
    HRESULT(WINAPI * commit)(void *, DWORD);
    HRESULT(WINAPI * revert)(void *);
    HRESULT(WINAPI * lockRegion)(void *, ULARGE_INTEGER, ULARGE_INTEGER, DWORD);
    HRESULT(WINAPI * unlockRegion)(void *, ULARGE_INTEGER, ULARGE_INTEGER, DWORD);
    HRESULT(WINAPI * stat)(void *, void *, DWORD);
    HRESULT(WINAPI * clone)(void *, void **);
};

// Works the stream as an encoder might: everything but Write refused.
void FakeDriveStream (void * stream) {
    const FakeStreamOps * ops    = *(const FakeStreamOps * const *)stream;
    std::string &         faults = s_fake.streamFaults;
    auto                  expect = [&] (bool ok, const char * what) {
        if (!ok)
            faults += std::string(what) + "; ";
    };
    ULONG written = 99;
    expect(ops->write(stream, "FF", 2, &written) == S_OK && written == 2, "first write");
    expect(ops->write(stream, "xyz", 3, nullptr) == S_OK, "write without a count out");
    expect(ops->write(stream, "", 0, &written) == S_OK && written == 0, "empty write");
    static const GUID unknown = { 0, 0, 0, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };
    void *            object  = &object;
    expect(ops->queryInterface(stream, &unknown, &object) == JPEG_NOT_IMPL, "query answer");
    expect(object == nullptr, "query clears its out pointer");
    void * copy = &copy;
    expect(ops->clone(stream, &copy) == JPEG_NOT_IMPL && copy == nullptr, "clone");
    expect(ops->addRef(stream) == 1 && ops->release(stream) == 1, "reference counts");
    char           buffer[4];
    ULONG          read  = 0;
    LARGE_INTEGER  move  = {};
    ULARGE_INTEGER where = {};
    expect(ops->read(stream, buffer, 4, &read) == JPEG_NOT_IMPL, "read");
    expect(ops->seek(stream, move, 0, &where) == JPEG_NOT_IMPL, "seek");
    expect(ops->setSize(stream, where) == JPEG_NOT_IMPL, "set size");
    expect(ops->copyTo(stream, nullptr, where, nullptr, nullptr) == JPEG_NOT_IMPL, "copy to");
    expect(ops->commit(stream, 0) == JPEG_NOT_IMPL && ops->revert(stream) == JPEG_NOT_IMPL, "commit, revert");
    expect(ops->lockRegion(stream, where, where, 0) == JPEG_NOT_IMPL, "lock");
    expect(ops->unlockRegion(stream, where, where, 0) == JPEG_NOT_IMPL, "unlock");
    u64 stat[16];
    expect(ops->stat(stream, stat, 0) == JPEG_NOT_IMPL, "stat");
    expect(ops->write(stream, "!", 1, &written) == S_OK && written == 1, "last write");
}

int WINAPI FakeSave (void * image, void * stream, const GUID * encoder, const void * params) {
    ++s_fake.saves;
    memcpy(s_fake.savedClassId, encoder, 16);
    // {count, {guid, value count, type, value pointer}}
    struct Param {
        GUID   guid;
        ULONG  values;
        ULONG  type;
        void * value;
    };
    struct Params {
        UINT  count;
        Param param[1];
    };
    static const GUID quality = { 0x1d5be4b5, 0xfa4a, 0x452d, { 0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb } };
    const Params *    p       = (const Params *)params;
    s_fake.qualityOk = image == &s_fakeBitmap && p && p->count == 1 && IsEqualGUID(p->param[0].guid, quality) &&
                       p->param[0].values == 1 && p->param[0].type == 4 && *(const LONG *)p->param[0].value == 95;
    FakeDriveStream(stream);
    return s_fake.saveStatus;
}

int WINAPI FakeDispose (void * image) {
    ++s_fake.disposes;
    s_fake.disposed = image;
    return JPEG_OK;
}

void * FakeLoad (const wchar_t * path) {
    ++s_fake.loads;
    s_fake.loadedPath = path;
    return &s_fakeModule;
}

void * FakeLookup (void * module, const char * name) {
    ++s_fake.lookups;
    if (module != &s_fakeModule || (s_fake.missing && !strcmp(name, s_fake.missing)))
        return nullptr;
    static const struct {
        const char * name;
        void *       entry;
    } entries[] = {
        { "GdiplusStartup", (void *)FakeStartup },
        { "GdiplusShutdown", (void *)FakeShutdown },
        { "GdipGetImageEncodersSize", (void *)FakeEncodersSize },
        { "GdipGetImageEncoders", (void *)FakeEncoders },
        { "GdipCreateBitmapFromScan0", (void *)FakeCreateBitmap },
        { "GdipSaveImageToStream", (void *)FakeSave },
        { "GdipDisposeImage", (void *)FakeDispose },
    };
    for (const auto & e : entries)
        if (!strcmp(name, e.name))
            return e.entry;
    return nullptr;
}

void FakeUnload (void * module) {
    ++s_fake.unloads;
    s_fake.unloaded = module;
}

const ImgJpegPlatform JPEG_FAKE_CALLS = { FakeLoad, FakeLookup, FakeUnload };

// The fake in place for one test, the platform's own calls back after it.
struct JpegFakeScope {
    ImgJpegPlatform saved;

    explicit JpegFakeScope(const JpegFake & fake = JpegFake()) {
        s_fake = fake;
        saved  = ImgJpegSetPlatform(&JPEG_FAKE_CALLS);
    }
    ~JpegFakeScope() { ImgJpegSetPlatform(&saved); }
};

// The link is made once per process, so tests of its making run in a child
// process of their own: checks collect their failures, and the child's exit
// code is 0 only when there are none (its error output names them).
struct JpegChild {
    std::string failures;

    void Check (bool ok, int line, const char * what) {
        if (!ok)
            failures += "line " + std::to_string(line) + ": " + what + "\n";
    }
    int Finish () {
        fputs(failures.c_str(), stderr);
        fflush(stderr);
        return failures.empty() ? 0 : 1;
    }
};
#define JPEG_CHECK(child, cond) (child).Check((cond), __LINE__, #cond)

// A small image the writer accepts.
struct JpegImage {
    std::vector<u32> pixels;
    const void *     levels[1];

    JpegImage(u32 width, u32 height) : pixels(JpegRamp(width < 2 ? 2 : width, height < 2 ? 2 : height)) {
        levels[0] = pixels.data();
    }
};

bool JpegWrite (const JpegImage & image, Coord2u dims, TArray<u8> * out, unsigned format = GR_FORMAT_XRGB8888,
                u32 levelCount = 1) {
    return ImgJpegWrite(image.levels, nullptr, format, dims, levelCount, out);
}

//============================================================================
// The platform's encoder
//============================================================================
TEST(JpegWriter, XrgbImageDecodesCloseToItsPixels) {
    const u32  side = 64;
    JpegImage  image(side, side);
    TArray<u8> out;
    ASSERT_TRUE(JpegWrite(image, { side, side }, &out));
    ASSERT_GE(out.Count(), 4u);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xD8);
    EXPECT_EQ(out[out.Count() - 2], 0xFF);
    EXPECT_EQ(out[out.Count() - 1], 0xD9);

    int             width = 0, height = 0, channels = 0;
    unsigned char * rgb = stbi_load_from_memory(out.Data(), (int)out.Count(), &width, &height, &channels, 3);
    ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
    EXPECT_EQ(channels, 3);
    ASSERT_EQ(width, (int)side);
    ASSERT_EQ(height, (int)side);
    double error[3] = {};
    for (u32 i = 0; i < side * side; ++i)
        for (int c = 0; c < 3; ++c) {
            int want = (int)(image.pixels[i] >> (16 - 8 * c) & 0xFF);
            error[c] += abs(rgb[3 * i + c] - want);
        }
    stbi_image_free(rgb);
    for (int c = 0; c < 3; ++c)
        EXPECT_LT(error[c] / (side * side), 3.0) << "channel "
                                                 << "RGB"[c];
}

// Recording calls that hand on to the platform's own.
ImgJpegPlatform s_jpegSystem;
int             s_jpegSystemLoads;
int             s_jpegSystemLookups;
std::wstring    s_jpegSystemPath;

void * JpegCountingLoad (const wchar_t * path) {
    ++s_jpegSystemLoads;
    s_jpegSystemPath = path;
    return s_jpegSystem.load(path);
}

void * JpegCountingLookup (void * module, const char * name) {
    ++s_jpegSystemLookups;
    return s_jpegSystem.lookup(module, name);
}

int JpegRefusalsLoadNothing () {
    JpegChild child;
    s_jpegSystem                = ImgJpegSetPlatform(nullptr);
    const ImgJpegPlatform calls = { JpegCountingLoad, JpegCountingLookup, s_jpegSystem.unload };
    ImgJpegSetPlatform(&calls);

    struct Case {
        unsigned format;
        Coord2u  dims;
        u32      levels;
    } cases[] = {
        { GR_FORMAT_ARGB8888, { 4, 4 }, 1 }, { GR_FORMAT_RGB888, { 4, 4 }, 1 },   { GR_FORMAT_ABGR8888, { 4, 4 }, 1 },
        { GR_FORMAT_XRGB8888, { 4, 4 }, 2 }, { GR_FORMAT_XRGB8888, { 4, 4 }, 0 }, { GR_FORMAT_XRGB8888, { 0, 0 }, 1 },
        { GR_FORMAT_XRGB8888, { 4, 0 }, 1 }, { GR_FORMAT_XRGB8888, { 0, 4 }, 1 },
    };
    JpegImage image(4, 4);
    for (const Case & c : cases) {
        TArray<u8>  out;
        bool        written = JpegWrite(image, c.dims, &out, c.format, c.levels);
        std::string what    = "case " + std::to_string(&c - cases) + " refused with nothing written";
        child.Check(!written && out.Count() == 0, __LINE__, what.c_str());
    }
    JPEG_CHECK(child, s_jpegSystemLoads == 0);
    JPEG_CHECK(child, s_jpegSystemLookups == 0);

    // The seam sees the load that an accepted image makes, from the system
    // folder.
    TArray<u8> out;
    JPEG_CHECK(child, JpegWrite(image, { 4, 4 }, &out));
    JPEG_CHECK(child, s_jpegSystemLoads == 1);
    wchar_t system[MAX_PATH];
    UINT    length = GetSystemDirectoryW(system, MAX_PATH);
    JPEG_CHECK(child, length > 0 && length < MAX_PATH);
    std::wstring expected = std::wstring(system) + L"\\gdiplus.dll";
    JPEG_CHECK(child, _wcsicmp(s_jpegSystemPath.c_str(), expected.c_str()) == 0);
    return child.Finish();
}

TEST(JpegWriter, RefusedImagesNeverLoadTheLibrary) {
    EXPECT_EXIT(_exit(JpegRefusalsLoadNothing()), ::testing::ExitedWithCode(0), "");
}

//============================================================================
// The link, against the fake library
//============================================================================
int JpegListWithoutJpegFailsOnce () {
    JpegChild child;
    JpegFake  fake;
    fake.mimes = { L"image/bmp", L"image/jpe", L"image/jpegx", nullptr, L"image/png" };
    JpegFakeScope scope(fake);
    JpegImage     image(8, 8);
    TArray<u8>    out;
    JPEG_CHECK(child, !JpegWrite(image, { 8, 8 }, &out));
    JPEG_CHECK(child, s_fake.loads == 1 && s_fake.starts == 1 && s_fake.lists == 1);
    // Stopped with its own token and unloaded.
    JPEG_CHECK(child, s_fake.shutdowns == 1 && s_fake.shutdownToken == JPEG_FAKE_TOKEN);
    JPEG_CHECK(child, s_fake.unloads == 1 && s_fake.unloaded == &s_fakeModule);
    JPEG_CHECK(child, s_fake.creates == 0 && out.Count() == 0);

    int lookups = s_fake.lookups;
    for (int n = 0; n < 3; ++n)
        JPEG_CHECK(child, !JpegWrite(image, { 8, 8 }, &out));
    JPEG_CHECK(child, s_fake.loads == 1 && s_fake.starts == 1 && s_fake.lists == 1);
    JPEG_CHECK(child, s_fake.lookups == lookups && s_fake.creates == 0);
    // Nothing is left to stop at exit.
    ImgJpegShutdown();
    JPEG_CHECK(child, s_fake.shutdowns == 1 && s_fake.unloads == 1);
    return child.Finish();
}

TEST(JpegWriter, ListWithoutJpegFailsOnceAndNeverRetries) {
    EXPECT_EXIT(_exit(JpegListWithoutJpegFailsOnce()), ::testing::ExitedWithCode(0), "");
}

int JpegFailedStartStaysDown () {
    JpegChild child;
    JpegFake  fake;
    fake.mimes       = { L"image/jpeg" };
    fake.startStatus = 18;
    JpegFakeScope scope(fake);
    JpegImage     image(4, 4);
    TArray<u8>    out;
    JPEG_CHECK(child, !JpegWrite(image, { 4, 4 }, &out));
    JPEG_CHECK(child, !JpegWrite(image, { 4, 4 }, &out));
    // A start that failed is not stopped, but the library goes.
    JPEG_CHECK(child, s_fake.loads == 1 && s_fake.starts == 1 && s_fake.lists == 0 && s_fake.shutdowns == 0);
    JPEG_CHECK(child, s_fake.unloads == 1 && s_fake.creates == 0);
    return child.Finish();
}

TEST(JpegWriter, FailedStartIsNotRetried) {
    EXPECT_EXIT(_exit(JpegFailedStartStaysDown()), ::testing::ExitedWithCode(0), "");
}

int JpegWriteDrivesTheLibrary () {
    JpegChild child;
    JpegFake  fake;
    fake.mimes = { L"image/bmp", L"Image/JPEG", L"image/png" };
    JpegFakeScope scope(fake);
    JpegImage     image(12, 5);
    TArray<u8>    out;
    JPEG_CHECK(child, JpegWrite(image, { 12, 5 }, &out));
    JPEG_CHECK(child, s_fake.creates == 1 && s_fake.saves == 1 && s_fake.disposes == 1);
    JPEG_CHECK(child, s_fake.createArgs[0] == 12 && s_fake.createArgs[1] == 5);
    JPEG_CHECK(child, s_fake.createArgs[2] == 48 && s_fake.createArgs[3] == JPEG_RGB32);
    JPEG_CHECK(child, s_fake.scan0 == image.levels[0]);
    JPEG_CHECK(child, s_fake.disposed == &s_fakeBitmap);
    u8 jpegId[16];
    JpegClassId(1, jpegId);
    JPEG_CHECK(child, memcmp(s_fake.savedClassId, jpegId, 16) == 0);
    JPEG_CHECK(child, s_fake.qualityOk);
    child.Check(s_fake.streamFaults.empty(), __LINE__, s_fake.streamFaults.c_str());
    // Exactly the written bytes, in order, after what the array held.
    TArray<u8> more;
    more.Append((const u8 *)"<", 1);
    JPEG_CHECK(child, JpegWrite(image, { 12, 5 }, &more));
    JPEG_CHECK(child, std::string((const char *)out.Data(), out.Count()) == "FFxyz!");
    JPEG_CHECK(child, std::string((const char *)more.Data(), more.Count()) == "<FFxyz!");

    // A failed save still releases the bitmap; a failed bitmap is not saved.
    s_fake.saveStatus = 7;
    TArray<u8> failed;
    JPEG_CHECK(child, !JpegWrite(image, { 12, 5 }, &failed));
    JPEG_CHECK(child, s_fake.saves == 3 && s_fake.disposes == 3);
    s_fake.saveStatus   = JPEG_OK;
    s_fake.createStatus = 3;
    JPEG_CHECK(child, !JpegWrite(image, { 12, 5 }, &failed));
    JPEG_CHECK(child, s_fake.creates == 4 && s_fake.saves == 3 && s_fake.disposes == 3);
    s_fake.createStatus = JPEG_OK;

    // Exit stops and unloads once; writes after it fail without a call.
    ImgJpegShutdown();
    JPEG_CHECK(child, s_fake.shutdowns == 1 && s_fake.shutdownToken == JPEG_FAKE_TOKEN);
    JPEG_CHECK(child, s_fake.unloads == 1 && s_fake.unloaded == &s_fakeModule);
    int lookups = s_fake.lookups;
    JPEG_CHECK(child, !JpegWrite(image, { 12, 5 }, &failed));
    ImgJpegShutdown();
    JPEG_CHECK(child, s_fake.shutdowns == 1 && s_fake.unloads == 1 && s_fake.lookups == lookups);
    JPEG_CHECK(child, s_fake.loads == 1 && s_fake.starts == 1);
    return child.Finish();
}

TEST(JpegWriter, WriteDrivesTheLibraryAndTheStream) {
    EXPECT_EXIT(_exit(JpegWriteDrivesTheLibrary()), ::testing::ExitedWithCode(0), "");
}

void JpegWriteWithout (const char * entry) {
    JpegFake fake;
    fake.mimes   = { L"image/jpeg" };
    fake.missing = entry;
    JpegFakeScope scope(fake);
    JpegImage     image(4, 4);
    TArray<u8>    out;
    JpegWrite(image, { 4, 4 }, &out);
}

TEST(JpegWriter, MissingEntriesAreFatal) {
    const char * text = "createBitmap && saveImage && disposeImage";
    for (const char * entry : { "GdipCreateBitmapFromScan0", "GdipSaveImageToStream", "GdipDisposeImage" }) {
        EXPECT_ASSERTION_DEATH(JpegWriteWithout(entry), text) << entry;
    }
    EXPECT_ASSERTION_DEATH(JpegWriteWithout("GdipGetImageEncoders"), "getImageEncodersSize && getImageEncoders");
}

//============================================================================
// Finding the encoder
//============================================================================
TEST(JpegEncoder, FoundByItsMimeTypeWithoutRegardToCase) {
    struct Case {
        std::vector<const wchar_t *> mimes;
        int                          found;             // index of the encoder, -1: none
        i64                          claimedCount = -1; // -1: as many as listed
        i64                          claimedBytes = -1; // -1: what the list takes
        int                          listStatus   = JPEG_OK;
    } cases[] = {
        { { L"image/jpeg" }, 0 },
        { { L"image/bmp", L"IMAGE/JPEG" }, 1 },
        { { L"image/png", L"image/Jpeg", L"image/jpeg" }, 1 },
        // A list that claims more encoders than its bytes hold: past them
        // lies whatever the reader's buffer held, here most likely the list
        // just read, with a JPEG entry second.
        { { L"image/png" }, -1, 3, (i64)JPEG_RECORD_BYTES },
        { { nullptr, L"image/jpeg" }, 1 },
        { { L"image/jpe", L"image/jpegg", L"image/jpg", L"jpeg" }, -1 },
        { {}, -1, 0, 0 },
        // Byte sizes of 0, at and above the limit, and a failed read.
        { { L"image/jpeg" }, -1, -1, 0 },
        { { L"image/jpeg" }, 0, -1, 8192 },
        { { L"image/jpeg" }, -1, -1, 8193 },
        { { L"image/jpeg" }, -1, -1, 0xFFFFFFFF },
        { { L"image/jpeg" }, -1, -1, -1, 2 },
    };
    for (const Case & c : cases) {
        JpegFake fake;
        fake.mimes        = c.mimes;
        fake.claimedCount = c.claimedCount;
        fake.claimedBytes = c.claimedBytes;
        fake.listStatus   = c.listStatus;
        JpegFakeScope scope(fake);
        ImgJpegState  state = {};
        state.module        = &s_fakeModule;
        memset(state.encoder, 0xEE, sizeof(state.encoder));
        bool   found = ImgJpegFindEncoder(&state);
        size_t at    = &c - cases;
        EXPECT_EQ(found, c.found >= 0) << at;
        if (c.found >= 0) {
            u8 id[16];
            JpegClassId((unsigned)c.found, id);
            EXPECT_EQ(memcmp(state.encoder, id, 16), 0) << at;
        }
        // Sizes out of bounds are refused before the list is read.
        if (c.claimedBytes == 0 || c.claimedBytes > 8192) {
            EXPECT_EQ(s_fake.lists, 0) << at;
        }
    }
}

TEST(JpegEncoder, MissingListEntriesAreFatal) {
    for (const char * entry : { "GdipGetImageEncodersSize", "GdipGetImageEncoders" }) {
        JpegFake fake;
        fake.mimes   = { L"image/jpeg" };
        fake.missing = entry;
        JpegFakeScope scope(fake);
        ImgJpegState  state = {};
        state.module        = &s_fakeModule;
        EXPECT_ASSERTION(ImgJpegFindEncoder(&state), "getImageEncodersSize && getImageEncoders");
    }
}

} // namespace JpegTest
