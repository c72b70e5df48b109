// ModelMatPending: the material side's stand-ins for what the model and platform sides add; replaced when they land.
// PENDING (material side): the art root comes from the platform's environment call, the name rule from the
// platform's path module; until then the art root is never set and the name rule is kept here.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/File.h"

bool ModelMatArtRootFromEnv (wchar_t * dest, unsigned destChars) {
    if (destChars)
        dest[0] = 0;
    return false;
}

bool ModelMatNameIsSafe (const wchar_t * name, bool archived) {
    if (!name)
        return false;
    if (ExtractArchiveFileId(name))
        return true;
    if (archived)
        return false;
    if (name[0] == L'\\' || name[0] == L'/')
        return false;
    for (const wchar_t * p = name; *p; ++p)
        if (*p == L':')
            return false;
    // No ".." part: a part starts at the beginning or after a separator.
    for (const wchar_t * p = name; *p; ++p) {
        bool partStart = p == name || p[-1] == L'\\' || p[-1] == L'/';
        if (partStart && p[0] == L'.' && p[1] == L'.' && (!p[2] || p[2] == L'\\' || p[2] == L'/'))
            return false;
    }
    return true;
}
