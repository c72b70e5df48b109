// DnVdRun: runs Vd.exe in a scratch folder against the tests' file servers: the servers' data set, the folder's archive and the host table the program is started with.
#pragma once

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Services/Profile.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/Const.h"
#include "../Net/Cli/PeerControl.h"
#include "TestUtil.h"

#include <map>
#include <string>
#include <vector>
#include <windows.h>

// The dependency table's own file id in the served set; the start-up files'
// base ids map to file ids above VD_RUN_FILE_BASE.
#define VD_RUN_TABLE_FILE 0x6001u
#define VD_RUN_FILE_BASE  0x5000u
// The composite data file the game start reads, served under this file id as
// a dependency of the first start-up file.
#define VD_RUN_COMPOSITE_FILE 0x6002u

struct VdRunPeer {
    PeerControl peer;
    std::string server0;
    unsigned    port = 0;

    // False when the tests run without the file-server peer.
    bool Open () {
        if (!PeerControlOpen(&peer, "VD_FILE_PEER"))
            return false;
        if (Cmd("RESET") != "OK")
            return false;
        std::vector<std::string> words = PeerSplit(Cmd("SERVERS"));
        if (words.size() != 4)
            return false;
        server0 = words[1];
        port    = ExeAddrGetPort(&peer.clientAddr);
        return true;
    }
    void Close () { PeerControlClose(&peer); }

    std::string Cmd (const std::string & line) { return PeerCommand(&peer, line); }

    // Every server announces the build and the table; the table maps each
    // start-up base id (and the extra base ids) to a file of its own, all served.
    void Serve (unsigned build, const std::vector<u32> & extraBaseIds = {}) {
        for (unsigned s = 0; s < 3; ++s)
            Cmd("SETINFO " + std::to_string(s) + " " + std::to_string(build) + " " +
                std::to_string(VD_RUN_TABLE_FILE) + " 0 0");
        std::vector<u32> table = { 0, VD_RUN_TABLE_FILE, 0x1001, 0 };
        for (u32 baseId : BaseIds(extraBaseIds)) {
            u32 fileId = VD_RUN_FILE_BASE + (baseId & 0xFFF);
            table.insert(table.end(), { fileId, baseId });
            if (baseId == BaseIds({})[0])
                table.push_back(COMPOSITE_FILE_ID);
            table.push_back(0);
            Put(fileId, Content(fileId));
        }
        ServeCompositeData(&table);
        Put(VD_RUN_TABLE_FILE, std::string((const char *)table.data(), table.size() * sizeof(u32)));
    }

    // The composite data file's row of the table, and the file: the smallest
    // whole one (no race tables, the placeholder entry alone).
    void ServeCompositeData (std::vector<u32> * table) {
        table->insert(table->end(), { VD_RUN_COMPOSITE_FILE, COMPOSITE_FILE_ID, 0 });
        Put(VD_RUN_COMPOSITE_FILE, std::string(5, '\0'));
    }

    void Put (u32 fileId, const std::string & bytes) {
        Cmd("PUT " + std::to_string(fileId) + " " + PeerBytes(bytes.data(), (unsigned)bytes.size()));
    }

    static std::vector<u32> BaseIds (const std::vector<u32> & extra) {
        unsigned    count = 0;
        const u32 * ids   = ConstManifestGet(CONST_MANIFEST_STARTUP, &count);
        std::vector<u32> all(ids, ids + count);
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

    static std::string Content (u32 fileId) {
        std::string content(200 + (fileId & 0xFF), '\0');
        for (size_t i = 0; i < content.size(); ++i)
            content[i] = (char)((fileId * 31 + i * 3) & 0xFF);
        return content;
    }
};

// The program's environment: the file servers' names lead to the first
// server (or to refusedAddress), every other name of the product's domains
// to loopback, as the start-up tests' host table does.
inline void VdRunSetHostTable (const std::string & fileServer) {
    std::wstring table;
    for (unsigned n = 1; n <= 12; ++n)
        table += L"File" + std::to_wstring(n) + L".valdren.com=" + std::wstring(fileServer.begin(), fileServer.end()) +
                 L";";
    table += L"*.valdren.com=127.0.0.1;*.valdren.net=127.0.0.1";
    SetEnvironmentVariableW(EXE_HOST_TABLE_ENV, table.c_str());
}

// The folder's archive, made before the program starts, holding the file
// servers' port as a port change would have saved it (and, when not 0, the
// file client's connect limit in milliseconds); with snapshot, an empty
// read-only snapshot beside it (a set-up copy: no install mode).
inline bool VdRunPrepareFolder (const std::wstring & folder, unsigned port, bool snapshot,
                                unsigned connectLimitMs = 0) {
    unsigned error   = 0;
    HArchive archive = FileArchiveOpen((folder + L"\\Vd.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error,
                                       nullptr);
    if (!archive)
        return false;
    FileArchiveSetDefault(archive);
    wchar_t path[3];
    MakeArchiveFilePath(1, path);
    HProfile profile = ProfileCreate();
    ProfileSetUnsigned(profile, L"File", L"ClientPort", port, 0);
    if (connectLimitMs)
        ProfileSetUnsigned(profile, L"File", L"ConnectLimit", connectLimitMs, 0);
    bool saved = ProfileSave(profile, path);
    HandleClose(profile);
    FileArchiveSetFlushMode(archive, 1);
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
    if (!saved || !snapshot)
        return saved;
    HArchive empty = FileArchiveOpen((folder + L"\\Vd.snapshot").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error,
                                     nullptr);
    if (!empty)
        return false;
    FileArchiveSetFlushMode(empty, 1);
    HandleClose(empty);
    return true;
}

// The files of the folder's archive among the ids, after the program ended.
inline std::vector<u32> VdRunStoredIds (const std::wstring & folder, const std::vector<u32> & ids) {
    std::vector<u32> stored;
    unsigned         error   = 0;
    HArchive         archive = FileArchiveOpen((folder + L"\\Vd.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_SHARE_READ,
                                               &error, nullptr);
    if (!archive)
        return stored;
    for (u32 id : ids) {
        if (FileArchiveFileExists(archive, id, 0))
            stored.push_back(id);
    }
    HandleClose(archive);
    return stored;
}

// Stores the bytes in the folder's archive as the file client stores a
// download (stream 0 of the file id, the base id linked to it), kept plain so
// that they can be found in the file; false when the archive refuses them.
inline bool VdRunStoreFile (const std::wstring & folder, u32 baseId, u32 fileId, const std::string & bytes) {
    unsigned error   = 0;
    HArchive archive = FileArchiveOpen((folder + L"\\Vd.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error,
                                       nullptr);
    if (!archive)
        return false;
    ExeFileArchive * store  = FileArchiveGetStore(archive);
    ExeFileStream *  opened = nullptr;
    bool ok = ExeFileWrite(store, fileId, 0, bytes.data(), (unsigned)bytes.size(), EXE_FILE_WRITE_UNCOMPRESSED,
                           &opened);
    ExeFileClose(store, fileId, 0, &opened);
    ok = ok && ExeFileArchiveLink(store, baseId, fileId);
    FileArchiveSetFlushMode(archive, 1);
    HandleClose(archive);
    return ok;
}

// The content of a file of the folder's archive after the program ended;
// empty when it is absent or fails its check.
inline std::string VdRunReadFile (const std::wstring & folder, u32 fileId) {
    std::string content;
    unsigned    error   = 0;
    HArchive    archive = FileArchiveOpen((folder + L"\\Vd.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_SHARE_READ,
                                          &error, nullptr);
    if (!archive)
        return content;
    if (HFile file = FileOpenArchive(archive, fileId, 0, FILE_OPEN_READ, &error)) {
        unsigned     bytes = 0;
        const void * data  = FileRead(file, &bytes);
        if (data) {
            content.assign((const char *)data, bytes);
            FileReadRelease(file, data);
        }
        HandleClose(file);
    }
    HandleClose(archive);
    return content;
}
