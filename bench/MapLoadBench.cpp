// MapLoadBench: loading a 4 MB Bloated map from the archive against a plain read of the same stream.
#include "Bench.h"
#include "BenchArchive.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Map/Map.h"

#include "../tests/Engine/Map/MapFileWriter.h"

#include <string>
#include <windows.h>

namespace {

const FileId   MAP_FILE_ID = 0x4D41;
const unsigned MAP_BYTES   = 4u << 20;

// A whole client map whose terrain carries the bulk, in bytes that do not
// compress, so that the archive stores them as they are.
std::string BigMap () {
    MapWFile    file = MapWClientFile(2);
    std::string terrain(MAP_BYTES, '\0');
    u32         x = 12345;
    for (char & c : terrain) {
        x = x * 1664525 + 1013904223;
        c = (char)(x >> 24);
    }
    file.Put(MapWId(2, 2), terrain);
    return file.Bytes();
}

} // namespace

int main () {
    BenchArchive scratch(L"VdMapLoadBench", FILE_OPEN_WRITE);
    if (!scratch.archive)
        return 1;
    std::string map  = BigMap();
    HFile       file = FileOpenArchive(nullptr, MAP_FILE_ID, 1, FILE_OPEN_WRITE, nullptr);
    FileWrite(file, map.data(), (unsigned)map.size());
    HandleClose(file);

    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    wchar_t name[3];
    MakeArchiveFilePath(MAP_FILE_ID, name);
    printf("Map: %.1f MB Bloated client map in stream 1\n", map.size() / 1e6);

    // The archive's file cache warms with the first reads: the two are timed
    // in turns and each keeps its best.
    double read = 1e30, load = 1e30;
    for (int round = 0; round < 3; ++round) {
        double r = BenchTime([] {
            HFile        stream = FileOpenArchive(nullptr, MAP_FILE_ID, 1, FILE_OPEN_READ, nullptr);
            unsigned     bytes  = 0;
            const void * data   = FileRead(stream, &bytes);
            BenchKeep(bytes);
            FileReadRelease(stream, data);
            HandleClose(stream);
        }, 5);
        double l = BenchTimeAfter([] { MapDestroy(); }, [&] { MapLoad(name, nullptr, nullptr); }, 5);
        read     = r < read ? r : read;
        load     = l < load ? l : load;
    }
    BenchReport("MapLoad (4 MB Bloated map)", load, "FileOpenArchive + FileRead", read, 1);
    MapDestroy();

    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
