// OsPath: absolute and relative paths, splitting and joining.
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#include <string.h>

namespace {

// Bounded writer into a caller's buffer; whatever does not fit is dropped
// and the result is always terminated.
class CPathWriter {
public:
    CPathWriter (wchar_t * dest, unsigned chars) : m_dest(dest), m_last(chars - 1), m_pos(0) { dest[0] = 0; }
    ~CPathWriter () { m_dest[m_pos] = 0; }

    void Put (wchar_t ch) {
        if (m_pos < m_last)
            m_dest[m_pos++] = ch;
    }
    void Append (const wchar_t * text) {
        for (; *text; ++text)
            Put(*text);
    }
    // Writes '\' for either separator.
    void AppendPath (const wchar_t * text) {
        for (; *text; ++text)
            Put(OsPathIsSeparator(*text) ? L'\\' : *text);
    }
    bool EndsWithSep () const { return m_pos && OsPathIsSeparator(m_dest[m_pos - 1]); }

private:
    wchar_t * m_dest;
    unsigned  m_last;
    unsigned  m_pos;
};

} // namespace

//============================================================================
// Drive, folder, name and extension
//============================================================================
unsigned OsPathDriveLength (const wchar_t * path) {
    if (path[0] && path[1] == L':')
        return 2;
    if (!OsPathIsSeparator(path[0]) || !OsPathIsSeparator(path[1]))
        return 0;
    // \\server\share, up to the separator that follows the share name. A
    // missing server or share adds no separator to the drive, which never
    // ends with one.
    const wchar_t * pos = path + 2;
    while (*pos && !OsPathIsSeparator(*pos))
        ++pos;
    if (pos == path + 2)
        return 0;
    if (*pos && pos[1] && !OsPathIsSeparator(pos[1])) {
        ++pos;
        while (*pos && !OsPathIsSeparator(*pos))
            ++pos;
    }
    return (unsigned)(pos - path);
}

unsigned OsPathFolderLength (const wchar_t * path) {
    unsigned length = OsPathDriveLength(path);
    for (unsigned pos = length; path[pos]; ++pos) {
        if (OsPathIsSeparator(path[pos]))
            length = pos + 1;
    }
    return length;
}

const wchar_t * OsPathGetFileName (const wchar_t * path) {
    ASSERT(path);
    const wchar_t * name = path + OsPathDriveLength(path);
    for (const wchar_t * pos = name; *pos; ++pos) {
        if (OsPathIsSeparator(*pos) || *pos == L':')
            name = pos + 1;
    }
    return name;
}

wchar_t * OsPathGetFileName (wchar_t * path) {
    return const_cast<wchar_t *>(OsPathGetFileName(const_cast<const wchar_t *>(path)));
}

const wchar_t * OsPathGetExtension (const wchar_t * path) {
    const wchar_t * pos = OsPathGetFileName(path);
    const wchar_t * dot = nullptr;
    for (; *pos; ++pos) {
        if (*pos == L'.')
            dot = pos;
    }
    return dot ? dot : pos;
}

wchar_t * OsPathGetExtension (wchar_t * path) {
    return const_cast<wchar_t *>(OsPathGetExtension(const_cast<const wchar_t *>(path)));
}

static void CopyPart (wchar_t * dest, const wchar_t * begin, const wchar_t * end) {
    if (!dest)
        return;
    size_t chars = (size_t)(end - begin);
    if (chars > PATH_PART_CHARS - 1)
        chars = PATH_PART_CHARS - 1;
    memcpy(dest, begin, chars * sizeof(wchar_t));
    dest[chars] = 0;
}

void OsPathSplit (const wchar_t * path, wchar_t * drive, wchar_t * dir, wchar_t * name, wchar_t * ext) {
    ASSERT(path);
    const wchar_t * folder = path + OsPathDriveLength(path);
    const wchar_t * file   = path + OsPathFolderLength(path);
    const wchar_t * end    = file + StrLen(file);
    const wchar_t * dot    = end;
    for (const wchar_t * pos = file; pos < end; ++pos) {
        if (*pos == L'.')
            dot = pos;
    }
    CopyPart(drive, path, folder);
    CopyPart(dir, folder, file);
    CopyPart(name, file, dot);
    CopyPart(ext, dot, end);
}

void OsPathMake (wchar_t * dest, unsigned destChars, const wchar_t * drive, const wchar_t * dir,
                 const wchar_t * name, const wchar_t * ext) {
    ASSERT(dest);
    ASSERT(destChars);
    ASSERT(dest != drive);
    ASSERT(dest != dir);
    ASSERT(dest != name);
    ASSERT(dest != ext);

    CPathWriter out(dest, destChars);
    if (drive && *drive) {
        ASSERT_TEXT(!OsPathIsSeparator(drive[StrLen(drive) - 1]), "!IsSep(drive[StrLen(drive) - 1])");
        out.AppendPath(drive);
    }
    if (dir && *dir) {
        out.AppendPath(dir);
        if (!OsPathIsSeparator(dir[StrLen(dir) - 1]))
            out.Put(L'\\');
    }
    if (name && *name) {
        // The folder brought its separator; a second one would make "\\".
        if (out.EndsWithSep()) {
            while (OsPathIsSeparator(*name))
                ++name;
        }
        out.AppendPath(name);
    }
    if (ext && *ext) {
        if (*ext != L'.')
            out.Put(L'.');
        out.AppendPath(ext);
    }
}

//============================================================================
// Absolute and relative paths
//============================================================================
bool PathFromString (wchar_t * dest, const wchar_t * src, unsigned destChars) {
    ASSERT(dest);
    ASSERT(src);
    ASSERT(destChars);
    // The system call may not read from the buffer it writes.
    wchar_t copy[MAX_PATH];
    if (src >= dest && src < dest + destChars) {
        if (StrLen(src) >= arrsize(copy)) {
            dest[0] = 0;
            return false;
        }
        StrCopy(copy, src, arrsize(copy));
        src = copy;
    }
    DWORD result = OsGetFullPathName(src, destChars, dest, nullptr);
    if (!result || result >= destChars) {
        dest[0] = 0;
        return false;
    }
    return true;
}

bool PathMakeAbsolute (wchar_t * dest, const wchar_t * path, unsigned destChars, const wchar_t * base) {
    ASSERT(dest);
    ASSERT(path);
    ASSERT(destChars);
    wchar_t current[MAX_PATH];
    DWORD   got         = OsGetCurrentDirectory(arrsize(current), current);
    bool    haveCurrent = got && got < arrsize(current);
    if (!haveCurrent)
        LogPrint(LOG_ERROR, "GetDir() failed %#x", GetLastError());

    if (!OsSetCurrentDirectory(base)) {
        dest[0] = 0;
        return false;
    }
    bool result = PathFromString(dest, path, destChars);
    if (haveCurrent)
        OsSetCurrentDirectory(current);
    return result;
}

// A component runs up to and including its separator.
static unsigned ComponentLength (const wchar_t * text) {
    unsigned length = 0;
    while (text[length] && !OsPathIsSeparator(text[length]))
        ++length;
    return text[length] ? length + 1 : length;
}

void OsPathMakeRelative (wchar_t * dest, const wchar_t * from, bool fromIsFolder, const wchar_t * to, unsigned destChars) {
    ASSERT(dest);
    ASSERT(from);
    ASSERT(to);
    ASSERT(destChars);
    dest[0] = 0;

    // The folder we start from. Comparing it rather than the file path keeps
    // a file's own name from counting as a common component.
    wchar_t folder[MAX_PATH];
    StrCopy(folder, from, arrsize(folder));
    if (!fromIsFolder)
        folder[OsPathFolderLength(folder)] = 0;

    unsigned prefix = 0;
    for (;;) {
        unsigned length = ComponentLength(folder + prefix);
        if (!length || length != ComponentLength(to + prefix) || StrCmpI(folder + prefix, to + prefix, length))
            break;
        prefix += length;
    }
    if (!prefix)
        return;
    // "C:" alone stands for its root.
    if (prefix == 2 && folder[1] == L':')
        prefix = 3;

    CPathWriter     out(dest, destChars);
    unsigned        folderChars = StrLen(folder);
    const wchar_t * rest        = prefix < folderChars ? folder + prefix : L"";
    if (!*rest) {
        out.Put(L'.');
    }
    else {
        bool first = true;
        while (*rest) {
            unsigned length = ComponentLength(rest);
            // A component that is only a separator climbs no folder.
            if (!OsPathIsSeparator(rest[0])) {
                if (!first)
                    out.Put(L'\\');
                out.Append(L"..");
                first = false;
            }
            rest += length;
        }
    }
    if (prefix < StrLen(to))
        out.AppendPath(to + prefix - 1);
}
