// Path: composing file paths by splitting them into their parts and joining the parts wanted.
#include "Base/Rtl/Path.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

namespace {

// The parts of a split path; copies, so the destination may be the source.
struct PathParts {
    wchar_t drive[PATH_PART_CHARS];
    wchar_t dir[PATH_PART_CHARS];
    wchar_t name[PATH_PART_CHARS];
    wchar_t ext[PATH_PART_CHARS];

    explicit PathParts (const wchar_t * path) { OsPathSplit(path, drive, dir, name, ext); }
};

} // namespace

void PathAddFilename (wchar_t * dst, const wchar_t * src, const wchar_t * fileName, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(fileName);
    ASSERT(dstChars);
    // Either input may be the destination, which the join may not read.
    wchar_t folder[MAX_PATH];
    wchar_t name[MAX_PATH];
    StrCopy(folder, src, arrsize(folder));
    StrCopy(name, fileName, arrsize(name));
    OsPathMake(dst, dstChars, nullptr, folder, name, nullptr);
}

void PathRemoveFilename (wchar_t * dst, const wchar_t * src, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(dstChars);
    PathParts parts(src);
    OsPathMake(dst, dstChars, parts.drive, parts.dir, nullptr, nullptr);
}

void PathGetFilename (wchar_t * dst, const wchar_t * src, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(dstChars);
    PathParts parts(src);
    OsPathMake(dst, dstChars, nullptr, nullptr, parts.name, parts.ext);
}

void PathNormalize (wchar_t * dst, const wchar_t * src, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(dstChars);
    PathParts parts(src);
    OsPathMake(dst, dstChars, parts.drive, parts.dir, parts.name, nullptr);
}

void PathSetExtension (wchar_t * dst, const wchar_t * src, const wchar_t * ext, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(dstChars);
    ASSERT(dst != ext);
    PathParts parts(src);
    OsPathMake(dst, dstChars, parts.drive, parts.dir, parts.name, ext);
}

void PathSetDefaultExtension (wchar_t * dst, const wchar_t * src, const wchar_t * ext, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(dstChars);
    ASSERT(dst != ext);
    PathParts parts(src);
    OsPathMake(dst, dstChars, parts.drive, parts.dir, parts.name, parts.ext[0] ? parts.ext : ext);
}

void PathGetProgramDirectory (wchar_t * dst, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(dstChars);
    wchar_t program[MAX_PATH];
    OsPathGetModuleFile(program, arrsize(program));
    PathRemoveFilename(dst, program, dstChars);
}

void PathGetProgramFile (wchar_t * dst, const wchar_t * ext, unsigned dstChars) {
    wchar_t folder[MAX_PATH];
    PathGetProgramDirectory(folder, arrsize(folder));
    PathAddFilename(dst, folder, ProductGetTag(), dstChars);
    PathSetExtension(dst, dst, ext, dstChars);
}
