// ModelFileFormat: the model file's chunk-file types and its small chunks (name lists, the interface picture, record lists, animated nodes, class flags), read from downloaded bytes and written for the expanded files.
#include "Engine/Model/ModelFileInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Model/Model.h"

static u32 ReadWord (const u8 * p) {
    u32 word;
    MemCopy(&word, p, sizeof(word));
    return word;
}

static void AppendWord (TArray<u8> * out, u32 word) {
    MemCopy(out->GrowBy(sizeof(word)), &word, sizeof(word));
}

static void AppendBytes (TArray<u8> * out, const void * data, unsigned bytes) {
    if (bytes)
        MemCopy(out->GrowBy(bytes), data, bytes);
}

static bool Refused (u32 id, const char * why) {
    LogPrint(LOG_ERROR, "Model: chunk %u refused (%s)", id, why);
    return false;
}

//============================================================================
// The file
//============================================================================
unsigned ModelFileType (const wchar_t * fileName, const void * data, unsigned bytes) {
    const unsigned type = data ? RiffIsValid(data, bytes) : 0;
    if (type == MDL_FILE_TYPE || type == MDL_FILE_TYPE_PICTURED)
        return type;
    wchar_t * name = FileDisplayName(fileName);
    LogPrint(LOG_ERROR, "Model: invalid model file '%S'", name);
    MemFree(name);
    return 0;
}

HRiff ModelFileOpen (const wchar_t * fileName, const void * data, unsigned bytes, unsigned flags) {
    if (!ModelFileType(fileName, data, bytes))
        return nullptr;
    return RiffOpenData(flags | RIFF_OPEN_IN_PLACE, bytes, data);
}

//============================================================================
// Name lists
//============================================================================
// The byte just past the terminator of the name at pos, or 0 when the name
// runs past the end.
static u64 NameEnd (const u8 * data, u64 pos, u64 end) {
    for (; end - pos >= sizeof(u16); pos += sizeof(u16)) {
        u16 c;
        MemCopy(&c, data + pos, sizeof(c));
        if (!c)
            return pos + sizeof(u16);
    }
    return 0;
}

bool ModelNameListRead (u32 id, const void * chunk, unsigned bytes, ModelNameList * list) {
    list->count = 0;
    list->names = nullptr;
    if (!chunk)
        return true;
    const u8 * data = (const u8 *)chunk;
    if (bytes < sizeof(u32))
        return Refused(id, "shorter than its count");
    const u32 count = ReadWord(data);
    if (!count)
        return true;
    // Every name is at least its terminator: the chunk bounds the count
    // before the names are walked.
    if ((u64)count * sizeof(u16) > (u64)bytes - sizeof(u32))
        return Refused(id, "more names than the chunk holds");
    u64 pos = sizeof(u32);
    for (u32 i = 0; i < count; ++i) {
        pos = NameEnd(data, pos, bytes);
        if (!pos)
            return Refused(id, "a name runs past the end");
    }
    // One block: the pointers, then the names as they stand.
    const u64 nameBytes = pos - sizeof(u32);
    const u64 ptrBytes  = (u64)count * sizeof(wchar_t *);
    u8 *      block     = (u8 *)MemAlloc((size_t)(ptrBytes + nameBytes), 0, __FILE__, __LINE__);
    wchar_t ** names    = (wchar_t **)block;
    wchar_t *  text     = (wchar_t *)(block + ptrBytes);
    MemCopy(text, data + sizeof(u32), (size_t)nameBytes);
    for (u32 i = 0; i < count; ++i) {
        names[i] = text;
        while (*text)
            ++text;
        ++text;
    }
    list->count = count;
    list->names = names;
    return true;
}

void ModelNameListFree (ModelNameList * list) {
    MemFree(list->names);
    list->count = 0;
    list->names = nullptr;
}

bool ModelStoredNameList (u32 id, const void * chunk, unsigned bytes, const void ** list, unsigned * listBytes) {
    *list      = nullptr;
    *listBytes = 0;
    if (!chunk)
        return true;
    if (bytes < sizeof(u32) || ReadWord((const u8 *)chunk) != MDL_NAME_LIST_VERSION)
        return Refused(id, "version");
    *list      = (const u8 *)chunk + sizeof(u32);
    *listBytes = bytes - sizeof(u32);
    return true;
}

bool ModelStoredNameListRead (u32 id, const void * chunk, unsigned bytes, ModelNameList * list) {
    const void * names;
    unsigned     nameBytes;
    if (!ModelStoredNameList(id, chunk, bytes, &names, &nameBytes)) {
        list->count = 0;
        list->names = nullptr;
        return false;
    }
    // A stored list of the version alone names nothing.
    return ModelNameListRead(id, nameBytes ? names : nullptr, nameBytes, list);
}

bool ModelStoredNameListExpand (u32 id, const void * chunk, unsigned bytes, TArray<u8> * out) {
    const void * names;
    unsigned     nameBytes;
    if (!ModelStoredNameList(id, chunk, bytes, &names, &nameBytes))
        return false;
    AppendBytes(out, names, nameBytes);
    return true;
}

//============================================================================
// Interface pictures
//============================================================================
// Version, a word of its own, a word that must be 1, the image's offset.
static const unsigned UI_IMAGE_HEAD_BYTES = 16;

bool ModelUiImageFind (const void * chunk, unsigned bytes, const void ** image, unsigned * imageBytes) {
    *image      = nullptr;
    *imageBytes = 0;
    if (!chunk)
        return false;
    const u8 * data = (const u8 *)chunk;
    if (bytes < UI_IMAGE_HEAD_BYTES)
        return Refused(MDL_CHUNK_UI_IMAGE, "shorter than its head");
    if (ReadWord(data) != MDL_UI_IMAGE_VERSION || ReadWord(data + 8) != 1)
        return Refused(MDL_CHUNK_UI_IMAGE, "version");
    const u32 offset = ReadWord(data + 12);
    if (offset < UI_IMAGE_HEAD_BYTES || offset > bytes)
        return Refused(MDL_CHUNK_UI_IMAGE, "image offset");
    *image      = data + offset;
    *imageBytes = bytes - offset;
    return true;
}

//============================================================================
// Record lists
//============================================================================
bool ModelRecordListFind (u32 id, u32 version, const void * chunk, unsigned bytes, const void ** records,
                          u32 * count) {
    *records = nullptr;
    *count   = 0;
    if (!chunk)
        return true;
    const u8 * data = (const u8 *)chunk;
    if (bytes < 2 * sizeof(u32) || ReadWord(data) != version)
        return Refused(id, "version");
    const u32 n = ReadWord(data + 4);
    if ((u64)n * MDL_LIST_RECORD_BYTES > (u64)bytes - 2 * sizeof(u32))
        return Refused(id, "more records than the chunk holds");
    *records = data + 2 * sizeof(u32);
    *count   = n;
    return true;
}

void ModelRecordListWrite (TArray<u8> * out, u32 version, u32 count, const void * records) {
    ASSERT(count <= 0xffffffffu / MDL_LIST_RECORD_BYTES);
    AppendWord(out, version);
    AppendWord(out, count);
    AppendBytes(out, records, count * MDL_LIST_RECORD_BYTES);
}

//============================================================================
// Animated nodes
//============================================================================
// Bytes of a key value: three floats of position, a quaternion, one float of scale.
static const u32 s_nodeValueBytes[3] = { 12, 16, 4 };

// The ticks of a key time in seconds, or false when they do not fit.
static bool TimeTicks (const u8 * p, i32 * ticks) {
    float seconds;
    MemCopy(&seconds, p, sizeof(seconds));
    const float t = seconds * (float)MODEL_TICKS_PER_SECOND;
    // The largest float below 2^31 bounds both sides; NaN fails too.
    if (!(t >= -2147483520.0f && t <= 2147483520.0f))
        return false;
    *ticks = (i32)t;
    return true;
}

// Walks every record, checking it is whole; with convert the times are
// turned into ticks as they are passed.
static bool WalkNodes (u8 * data, unsigned bytes, u32 count, bool convert) {
    u64 pos = 2 * sizeof(u32);
    for (u32 r = 0; r < count; ++r) {
        if ((u64)bytes - pos < MDL_NODE_HEAD_BYTES)
            return Refused(MDL_CHUNK_NODES, "a record runs past the end");
        const u8 * head = data + pos;
        pos += MDL_NODE_HEAD_BYTES;
        for (u32 k = 0; k < 3; ++k) {
            const u32 n         = ReadWord(head + 36 + 4 * k);
            const u64 timeBytes = (u64)n * sizeof(u32);
            if (timeBytes + (u64)n * s_nodeValueBytes[k] > (u64)bytes - pos)
                return Refused(MDL_CHUNK_NODES, "keys run past the end");
            for (u64 t = pos; t < pos + timeBytes; t += sizeof(u32)) {
                i32 ticks;
                if (!TimeTicks(data + t, &ticks))
                    return Refused(MDL_CHUNK_NODES, "a key time out of range");
                if (convert)
                    MemCopy(data + t, &ticks, sizeof(ticks));
            }
            pos += timeBytes + (u64)n * s_nodeValueBytes[k];
        }
    }
    if (pos != bytes)
        return Refused(MDL_CHUNK_NODES, "the records do not end at the chunk's end");
    return true;
}

bool ModelNodesConvert (void * chunk, unsigned bytes, u32 * count) {
    *count = 0;
    if (!chunk)
        return true;
    u8 * data = (u8 *)chunk;
    if (bytes < sizeof(u32) || ReadWord(data) != MDL_NODES_VERSION)
        return Refused(MDL_CHUNK_NODES, "version");
    if (bytes < 2 * sizeof(u32))
        return Refused(MDL_CHUNK_NODES, "shorter than its count");
    const u32 n = ReadWord(data + 4);
    // Checked whole before any time changes, so a refused chunk is left as it was.
    if ((u64)n * MDL_NODE_HEAD_BYTES > (u64)bytes - 2 * sizeof(u32))
        return Refused(MDL_CHUNK_NODES, "more records than the chunk holds");
    if (!WalkNodes(data, bytes, n, false))
        return false;
    WalkNodes(data, bytes, n, true);
    *count = n;
    return true;
}

bool ModelStoredNodesExpand (const void * chunk, unsigned bytes, TArray<u8> * out) {
    if (!chunk)
        return true;
    if (bytes < sizeof(u32) || ReadWord((const u8 *)chunk) != MDL_NODES_VERSION)
        return Refused(MDL_PACKED_NODES, "version");
    AppendBytes(out, chunk, bytes);
    return true;
}

//============================================================================
// Class flags
//============================================================================
bool ModelClassFlagsRead (const void * chunk, unsigned bytes, u32 * headerFlags, u32 * skelFlags) {
    if (!chunk)
        return false;
    const u8 * data = (const u8 *)chunk;
    if (bytes < MDL_CLASS_FLAGS_BYTES || ReadWord(data) != MDL_CLASS_FLAGS_VERSION)
        return Refused(MDL_CHUNK_CLASS_FLAGS, "version");
    *headerFlags = ReadWord(data + 4);
    *skelFlags   = ReadWord(data + 8);
    return true;
}

void ModelClassFlagsWrite (TArray<u8> * out, u32 headerFlags, u32 skelFlags) {
    AppendWord(out, MDL_CLASS_FLAGS_VERSION);
    AppendWord(out, headerFlags);
    AppendWord(out, skelFlags);
}
