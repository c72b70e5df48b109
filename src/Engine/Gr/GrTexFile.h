// GrTexFile: texture files shared by name and mip setting while their data lives, with the list of those still
// being read; 2-D and cube textures each keep one table of their own.
#pragma once

#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Types.h"

// One per distinct file name and mip key: in the table while its data may be shared by name, and on the
// pending list until its image has been read.
template <class Data>
struct TGrTextureFile {
    wchar_t *   m_name;
    u32         m_mipKey;       // 0 with GR_TEXTURE_NO_MIP_LEVELS, else 1
    u32         m_lastTry;      // the loader's frame (or sub-frame) of the last attempt
    Data *      m_data;         // not counted: the data deletes its entry
    HFile       m_file;         // open while a read is under way
    THashLink   m_hashLink;
    TLink       m_pendingLink;

    bool IsPending () const { return m_pendingLink.IsLinked(); }
};

// What one read step of a texture file came to.
enum EGrTextureRead {
    GR_TEXTURE_READ_WAIT,    // nothing to read yet (or no longer pending): try again later
    GR_TEXTURE_READ_MISSING, // no such file, and no archive may bring it
    GR_TEXTURE_READ_DONE,    // the file's bytes are read, for FileReadRelease
};

template <class Data>
class TGrTextureFiles {
public:
    typedef TGrTextureFile<Data>                 Entry;
    typedef HASH_DECL(Entry, m_hashLink)         Table;
    typedef LIST_DECL(Entry, m_pendingLink)      PendingList;

    TGrTextureFiles () { m_table.HashSetSlotCount(8); }

    Table &       FileTable () { return m_table; }
    PendingList & Pending () { return m_pending; }

    Entry * Find (const wchar_t * name, u32 mipKey) {
        return (Entry *)m_table.FindIf(Hash(name, mipKey), [name, mipKey](void * node) {
            const Entry * entry = (const Entry *)node;
            return entry->m_mipKey == mipKey && !StrCmpI(entry->m_name, name);
        });
    }

    // A new entry waits at the end of the pending list.
    Entry * Create (const wchar_t * name, u32 mipKey, Data * data, u32 now) {
        Entry * entry    = new Entry;
        entry->m_name    = StrDup(name);
        entry->m_mipKey  = mipKey;
        entry->m_lastTry = now;
        entry->m_data    = data;
        entry->m_file    = nullptr;
        m_table.HashAdd(entry, Hash(name, mipKey));
        m_pending.LinkTail(entry);
        return entry;
    }

    // Opens the entry's file on the first step (the entry then waits at the end of the pending list) and reads
    // it once it has bytes, or at once when blocking.
    EGrTextureRead ReadStep (Entry * entry, bool blocking, u32 * byteCounter, const void ** data, unsigned * bytes) {
        if (!entry->IsPending())
            return GR_TEXTURE_READ_WAIT;
        if (!entry->m_file) {
            entry->m_file = FileOpen(entry->m_name, FILE_OPEN_READ, nullptr);
            if (!entry->m_file) {
                // An archive may receive the file later: keep asking.
                if (ExtractArchiveFileId(entry->m_name))
                    return GR_TEXTURE_READ_WAIT;
                return GR_TEXTURE_READ_MISSING;
            }
            m_pending.LinkTail(entry);
        }
        if (!blocking && !FileGetSize(entry->m_file))
            return GR_TEXTURE_READ_WAIT;
        *bytes = 0;
        *data  = FileRead(entry->m_file, bytes);
        if (byteCounter)
            *byteCounter += *bytes;
        return GR_TEXTURE_READ_DONE;
    }

    static void CloseRead (Entry * entry) {
        if (entry->m_file) {
            HandleClose(entry->m_file);
            entry->m_file = nullptr;
        }
    }

    void Delete (Entry * entry) {
        CloseRead(entry);
        if (entry->m_hashLink.IsLinked())
            m_table.HashRemove(entry);
        entry->m_pendingLink.Unlink();
        MemFree(entry->m_name);
        delete entry;
    }

private:
    static u32 Hash (const wchar_t * name, u32 mipKey) {
        // Names match without case, so the hash must not see case either.
        return StrHashI(name) ^ mipKey;
    }

    Table       m_table;
    PendingList m_pending;
};
