// DnBloatKindFuzz: a downloaded file sorted by kind, as the archive writer sorts it before storing.
#include "FuzzUtil.h"

#include "Base/Services/Riff.h"
#include "Game/Download/DnBloat.h"

// The input: the downloaded file.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    FuzzBlock    file(data, (unsigned)size);
    unsigned     type;
    const char * forbidden = DnBloatGetForbiddenKind(file.bytes, file.data, &type);
    FUZZ_CHECK(type == RiffIsValid(file.data, file.bytes));
    // The writer ends the program on these before it sorts them.
    if (forbidden) {
        FUZZ_CHECK(type == 1 || type == 4 || type == 6 || type == 7);
        return 0;
    }
    unsigned kind  = DnBloatGetKind(file.bytes, file.data);
    unsigned flags = DnBloatGetKindFlags(file.bytes, file.data);
    static const unsigned kKindOfType[RIFF_TYPES] = { 0, 0, DN_KIND_MODEL, DN_KIND_MAP, 0, DN_KIND_MODEL_5, 0, 0,
                                                      DN_KIND_CHUNK_8 };
    if (type != RIFF_TYPE_INVALID)
        FUZZ_CHECK(kind == kKindOfType[type]);
    else if (file.bytes >= 4 && !memcmp(file.data, "QTEX", 4))
        FUZZ_CHECK(kind == DN_KIND_TEXTURE);
    else if (file.bytes >= 4 && !memcmp(file.data, "QTTX", 4))
        FUZZ_CHECK(kind == DN_KIND_TERRAIN_TEXTURE);
    else
        FUZZ_CHECK(kind == DN_KIND_PLAIN);
    FUZZ_CHECK(flags == (kind == DN_KIND_MAP ? (unsigned)(DN_BLOAT_INTERACTIVE | DN_BLOAT_HEAVY) : 0u));
    return 0;
}
