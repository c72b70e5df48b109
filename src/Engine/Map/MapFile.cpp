// MapFile: the map file's container: the Header chunk, dependency lists and tagged sections.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <string.h>

static u32 ReadU32 (const u8 * bytes) {
    return (u32)bytes[0] | (u32)bytes[1] << 8 | (u32)bytes[2] << 16 | (u32)bytes[3] << 24;
}

static void WriteU32 (u8 * bytes, u32 value) {
    bytes[0] = (u8)value;
    bytes[1] = (u8)(value >> 8);
    bytes[2] = (u8)(value >> 16);
    bytes[3] = (u8)(value >> 24);
}

static void AppendU32 (TArray<u8> * out, u32 value) {
    WriteU32(out->GrowBy(4), value);
}

//============================================================================
// Header chunk
//============================================================================
bool MapHeaderRead (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                    const wchar_t * deps, MsProgress * progress, Map * map) {
    // A short or foreign header says nothing of its own: the driver names
    // the chunk as corrupt.
    if (!data || bytes < MAP_HEADER_BYTES)
        return false;
    const u8 * header = static_cast<const u8 *>(data);
    if (ReadU32(header) != MAP_HEADER_SIGNATURE)
        return false;
    u32 version = ReadU32(header + 4);
    if (version != MAP_HEADER_VERSION) {
        LogPrint(LOG_ERROR, "Map incorrect header version (found %u, expected %u)", version, MAP_HEADER_VERSION);
        return false;
    }
    return true;
}

//============================================================================
// Dependency lists
//============================================================================
static void LogInvalidName (const wchar_t * name) {
    wchar_t * display = FileDisplayName(name);
    LogPrintW(LOG_ERROR, L"MapPath: Invalid filename '%s'", display);
    MemFree(display);
}

bool MapPathRead (unsigned bytes, const void * data, TArray<wchar_t> * out) {
    ASSERT_TEXT(bytes, "dataLength");
    ASSERT_TEXT(data, "data");
    ASSERT_TEXT(out, "filenames");
    const u8 * cursor = static_cast<const u8 *>(data);
    const u8 * end    = cursor + bytes;
    if (bytes < MAP_PATH_HEADER_BYTES) {
        LogPrint(LOG_ERROR, "MapPath: Invalid size");
        return false;
    }
    u32 signature = ReadU32(cursor);
    if (signature != MAP_PATH_SIGNATURE && signature != MAP_PATH_SIGNATURE_OLD) {
        LogPrint(LOG_ERROR, "MapPath: Invalid signature (expected %x, found %x)", MAP_PATH_SIGNATURE, signature);
        return false;
    }
    unsigned version = cursor[4];
    if (version != MAP_PATH_VERSION) {
        LogPrint(LOG_ERROR, "MapPath: Invalid version (found %u, expected %u)", version, MAP_PATH_VERSION);
        return false;
    }
    cursor += MAP_PATH_HEADER_BYTES;

    // The names are not aligned within the chunk: copy them out unit by
    // unit. A name must end with its NUL before the chunk does.
    unsigned entry = out->Count();
    while (cursor < end) {
        unsigned start = out->Count();
        bool     ended = false;
        while (end - cursor >= 2) {
            wchar_t unit = (wchar_t)(cursor[0] | cursor[1] << 8);
            cursor += 2;
            out->Add(unit);
            if (!unit) {
                ended = true;
                break;
            }
        }
        unsigned chars = out->Count() - start - (ended ? 1 : 0);
        if (!ended || !chars || chars > MAP_PATH_MAX_CHARS) {
            // A name cut off by the chunk's end is shown as far as it goes.
            if (!ended)
                out->Add(0);
            LogInvalidName(out->Data() + start);
            out->SetCount(entry);
            return false;
        }
    }
    return true;
}

bool MapPathWrite (const wchar_t * list, TArray<u8> * out) {
    ASSERT(list);
    ASSERT(out);
    AppendU32(out, MAP_PATH_SIGNATURE);
    out->Add(MAP_PATH_VERSION);
    for (const wchar_t * name = list; *name; name += StrLen(name) + 1) {
        unsigned chars = StrLen(name);
        if (chars > MAP_PATH_MAX_CHARS) {
            LogInvalidName(name);
            ASSERT_TEXT(false, "pathValid");
        }
        for (unsigned i = 0; i <= chars; ++i) {
            out->Add((u8)name[i]);
            out->Add((u8)(name[i] >> 8));
        }
    }
    return true;
}

//============================================================================
// Tagged sections
//============================================================================
bool MsChunkReadAny (unsigned stage, const u8 ** cursor, const u8 * end, unsigned * tag, unsigned * bytes) {
    ASSERT(cursor && *cursor && end);
    ASSERT(tag);
    if (stage == MAP_STAGE_STRIP) {
        ASSERT_TEXT(!bytes, "bytes == NULL");
        if (end - *cursor < 1)
            return false;
        *tag = **cursor;
        *cursor += 1;
        return true;
    }
    if (end - *cursor < MS_CHUNK_HEADER_BYTES)
        return false;
    const u8 * header = *cursor;
    *cursor += MS_CHUNK_HEADER_BYTES;
    *tag         = header[0];
    u32 length   = ReadU32(header + 1);
    if (bytes)
        *bytes = length;
    return (u64)length <= (u64)(end - *cursor);
}

bool MsChunkRead (unsigned stage, const u8 ** cursor, const u8 * end, unsigned tag, unsigned * bytes) {
    ASSERT_TEXT(tag < 256, "tag < 256");
    ASSERT(cursor && *cursor && end);
    if (stage == MAP_STAGE_STRIP) {
        ASSERT_TEXT(!bytes, "bytes == NULL");
        if (end - *cursor < 1)
            return false;
        unsigned found = **cursor;
        *cursor += 1;
        return found == tag;
    }
    if (end - *cursor < MS_CHUNK_HEADER_BYTES)
        return false;
    const u8 * header = *cursor;
    *cursor += MS_CHUNK_HEADER_BYTES;
    if (header[0] != tag)
        return false;
    u32 length = ReadU32(header + 1);
    if (bytes)
        *bytes = length;
    return (u64)length <= (u64)(end - *cursor);
}

bool MsChunkSkip (unsigned stage, const u8 ** cursor, const u8 * end) {
    ASSERT_TEXT(stage != MAP_STAGE_STRIP, "stage != MAP_STAGE_STRIP");
    ASSERT(cursor && *cursor && end);
    if (end - *cursor < MS_CHUNK_HEADER_BYTES)
        return false;
    u32 length = ReadU32(*cursor + 1);
    *cursor += MS_CHUNK_HEADER_BYTES;
    // A length past the end leaves the cursor at the end rather than
    // pointing beyond the buffer.
    if ((u64)length > (u64)(end - *cursor)) {
        *cursor = end;
        return false;
    }
    *cursor += length;
    return true;
}

void MsChunkWriteTag (unsigned stage, unsigned tag, unsigned bytes, unsigned * lengthPos, TArray<u8> * out) {
    ASSERT_TEXT(tag < 256, "tag < 256");
    ASSERT(out);
    out->Add((u8)tag);
    if (stage == MAP_STAGE_STRIP)
        return;
    if (lengthPos)
        *lengthPos = out->Count();
    AppendU32(out, bytes);
}

void MsChunkPatchLength (unsigned stage, unsigned lengthPos, TArray<u8> * out) {
    ASSERT_TEXT(stage != MAP_STAGE_STRIP, "stage != MAP_STAGE_STRIP");
    ASSERT(out);
    ASSERT(lengthPos + 4 <= out->Count());
    WriteU32(out->Data() + lengthPos, out->Count() - (lengthPos + 4));
}
