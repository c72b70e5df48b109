// MsgChannel: the process-wide registry of message channels and the validation of message definitions.
#include "Net/Msg/Msg.h"

#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <stddef.h>
#include <string.h>

// Growth chunks of the two tables.
#define SEND_TABLE_CHUNK 32
#define RECV_TABLE_CHUNK 21

// The channel's virtual destructor makes it a type whose member offsets the
// language leaves to the compiler; GCC gives them for a class without
// virtual bases, which is all the list needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
typedef LIST_DECL(MsgChannel, m_link) ChannelList;
#pragma GCC diagnostic pop

// The unit names the definition checks are written in.
typedef u32     dword;
typedef wchar_t wchar;

//============================================================================
// Registry and its lock
//
// Components register their tables from static initialisers, which may run
// before this file's own; the list is therefore created on first use and
// the lock is taken only once its initialiser has run (before main nothing
// runs concurrently).
//============================================================================
static ChannelList * s_channels;
static OsCritSect    s_lock;
static bool          s_lockReady;

namespace {

class CRegistryLock {
public:
    CRegistryLock () : m_held(s_lockReady) {
        if (m_held)
            OsCritSectEnter(&s_lock);
    }
    ~CRegistryLock () {
        if (m_held)
            OsCritSectLeave(&s_lock);
    }
    CRegistryLock (const CRegistryLock &)             = delete;
    CRegistryLock & operator= (const CRegistryLock &) = delete;
private:
    bool m_held;
};

static void ReleaseLocked (MsgChannel * channel) {
    ASSERT(channel->m_refCount > 0);
    if (!--channel->m_refCount)
        delete channel;
}

// Creates the lock before main and tears the registry down at process end.
class CRegistryLife {
public:
    CRegistryLife () {
        OsCritSectInit(&s_lock);
        s_lockReady = true;
    }
    ~CRegistryLife () {
        {
            CRegistryLock lock;
            if (s_channels) {
                while (MsgChannel * channel = s_channels->Head()) {
                    s_channels->Unlink(channel);
                    ReleaseLocked(channel);
                }
                delete s_channels;
                s_channels = nullptr;
            }
        }
        s_lockReady = false;
        OsCritSectDelete(&s_lock);
    }
};

static CRegistryLife s_registryLife;

} // namespace

static MsgChannel * FindLocked (u32 channelId, uintptr_t tag) {
    if (!s_channels)
        return nullptr;
    for (MsgChannel * channel = s_channels->Head(); channel; channel = s_channels->Next(channel)) {
        if (channel->m_channelId == channelId && channel->m_tag == tag)
            return channel;
    }
    return nullptr;
}

//============================================================================
// MsgChannel
//============================================================================
MsgChannel::MsgChannel (u32 channelId, uintptr_t tag)
    : m_refCount(0),
      m_channelId(channelId),
      m_tag(tag),
      m_largestRecvBytes(0),
      m_sendMsgs(SEND_TABLE_CHUNK),
      m_recvMsgs(RECV_TABLE_CHUNK) {
}

MsgChannel::~MsgChannel () {
    ASSERT(!m_refCount);
    // The link's and the tables' own destructors unlink and free them.
}

//============================================================================
// Definitions
//============================================================================
bool MsgRecvDispatchForTest (const MsgRecvDef * defs, unsigned count, const void * record) {
    u32 id;
    memcpy(&id, record, sizeof(id));
    for (unsigned i = 0; i < count; ++i) {
        if (defs[i].fields[0] == id)
            return defs[i].dispatch(record, nullptr);
    }
    return false;
}

unsigned MsgDefGetRecordBytes (const u32 * cmds, unsigned count, unsigned maxFieldBytes) {
    ASSERT(count);
    ASSERT(cmds);

    // Sizes in 64 bits: COUNT << INDEX and COUNT x item must not wrap past a limit.
    u64 size                 = sizeof(u32);
    u64 lastFieldMaxVarBytes = 0;   // capacity announced by a kind-11 field, not yet used
    u64 structCmdStartBytes  = 0;   // record offset where the struct part starts
    u32 structMaxCount       = 0;
    for (unsigned i = 1; i < count; ++i) {
        u32 kind = MSG_FIELD_KIND_GET(cmds[i]);
        // Only the variable data a count announced may follow that count.
        if (kind != MSG_FIELD_VAR_DATA && kind != MSG_FIELD_VAR_DATA_B)
            ASSERT(!lastFieldMaxVarBytes);
        switch (kind) {
            case MSG_FIELD_U32:
            case MSG_FIELD_WORDS1:
                size += 4;
                break;

            case MSG_FIELD_WORDS2:
                size += 8;
                break;

            case MSG_FIELD_WORDS3:
                size += 12;
                break;

            case MSG_FIELD_INT:
            case MSG_FIELD_INT_B: {
                u32 cmdBytes = MSG_FIELD_COUNT_GET(cmds[i]);
                ASSERT(cmdBytes && (cmdBytes <= maxFieldBytes));
                ASSERT(cmdBytes <= sizeof(dword));
                size += 4;
            } break;

            case MSG_FIELD_DATA:
            case MSG_FIELD_DATA_B: {
                u32 cmdBytes = MSG_FIELD_COUNT_GET(cmds[i]);
                ASSERT(cmdBytes && (cmdBytes <= maxFieldBytes));
                size += cmdBytes;
            } break;

            case MSG_FIELD_VAR_COUNT: {
                u64 currFieldMaxVarBytes = (u64)MSG_FIELD_COUNT_GET(cmds[i]) << MSG_FIELD_INDEX_GET(cmds[i]);
                ASSERT(currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes));
                size += 4;
                lastFieldMaxVarBytes = currFieldMaxVarBytes;
            } break;

            case MSG_FIELD_VAR_DATA:
            case MSG_FIELD_VAR_DATA_B:
                ASSERT(lastFieldMaxVarBytes && (lastFieldMaxVarBytes <= maxFieldBytes));
                size += lastFieldMaxVarBytes;
                lastFieldMaxVarBytes = 0;
                break;

            case MSG_FIELD_STRING: {
                u32 strChars = MSG_FIELD_COUNT_GET(cmds[i]);
                ASSERT(strChars && (strChars <= maxFieldBytes / sizeof(wchar)));
                // An even count keeps the fields after a string on 4-byte offsets.
                ASSERT(! (strChars & (sizeof(dword) / sizeof(wchar) - 1)));
                ASSERT_TEXT((1u << MSG_FIELD_INDEX_GET(cmds[i])) == sizeof(wchar),
                            "1 << MSG_FIELD_INDEX_GET(cmds[i]) == sizeof(wchar)");
                size += (u64)strChars * sizeof(wchar);
            } break;

            case MSG_FIELD_STRUCT:
                ASSERT(!structCmdStartBytes);
                structMaxCount = MSG_FIELD_COUNT_GET(cmds[i]);
                ASSERT(structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT));
                size += 4;
                structCmdStartBytes = size;
                break;

            DEFAULT_FATAL(cmds[i]);
        }
    }
    ASSERT(!lastFieldMaxVarBytes);

    if (structCmdStartBytes) {
        u64 structItemBytes = size - structCmdStartBytes;
        ASSERT(structItemBytes);
        // The record carries COUNT items; the extra one is room in the receive area.
        size += structMaxCount * structItemBytes;
    }
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : (unsigned)size;
}

// The field-size limit of a definition: large for every tagged channel or a
// channel id with bit 7 set; otherwise sent fields stay small and received
// ones may be large.
static unsigned SendFieldLimit (const MsgChannel * channel) {
    bool large = channel->m_tag || (channel->m_channelId & 0x80);
    return large ? MSG_MAX_FIELD_BYTES_LARGE : MSG_MAX_FIELD_BYTES_SMALL;
}

static unsigned RecvFieldLimit (const MsgChannel * channel) {
    bool small = channel->m_tag && !(channel->m_channelId & 0x80);
    return small ? MSG_MAX_FIELD_BYTES_SMALL : MSG_MAX_FIELD_BYTES_LARGE;
}

// Grows a table to hold every id of the definitions; new entries are unused.
template <class T>
static void GrowTable (TArray<T> * table, const T msgs[], unsigned count) {
    u32 largestId = 0;
    for (unsigned i = 0; i < count; ++i) {
        ASSERT(msgs[i].count);
        ASSERT(msgs[i].fields);
        if (msgs[i].fields[0] > largestId)
            largestId = msgs[i].fields[0];
    }
    // Ids are 16 bits on the wire.
    ASSERT(largestId <= 0xFFFF);
    unsigned oldCount = table->Count();
    if (oldCount < largestId + 1) {
        table->SetCount(largestId + 1);
        memset(table->Element(oldCount), 0, (size_t)(largestId + 1 - oldCount) * sizeof(T));
    }
}

static void AddSendDefs (MsgChannel * channel, const MsgSendDef msgs[], unsigned count) {
    GrowTable(&channel->m_sendMsgs, msgs, count);
    unsigned maxFieldBytes = SendFieldLimit(channel);
    for (unsigned i = 0; i < count; ++i) {
        const MsgSendDef * src = msgs + i;
        ASSERT(src->fields[0] < channel->m_sendMsgs.Count());
        MsgSendDef * dst = channel->m_sendMsgs.Element(src->fields[0]);
        ASSERT(!dst->count);
        *dst = *src;
        unsigned bytes = MsgDefGetRecordBytes(src->fields, src->count, maxFieldBytes);
        ASSERT(bytes <= MSG_MAX_BUFFER_SIZE);
    }
}

static void AddRecvDefs (MsgChannel * channel, const MsgRecvDef msgs[], unsigned count) {
    GrowTable(&channel->m_recvMsgs, msgs, count);
    unsigned maxFieldBytes = RecvFieldLimit(channel);
    for (unsigned i = 0; i < count; ++i) {
        const MsgRecvDef * src = msgs + i;
        ASSERT(src->fields[0] < channel->m_recvMsgs.Count());
        MsgRecvDef * dst = channel->m_recvMsgs.Element(src->fields[0]);
        ASSERT(!dst->count);
        ASSERT(src->dispatch);
        *dst = *src;
        unsigned bytes = MsgDefGetRecordBytes(src->fields, src->count, maxFieldBytes);
        ASSERT(bytes <= MSG_MAX_BUFFER_SIZE);
        if (bytes > channel->m_largestRecvBytes)
            channel->m_largestRecvBytes = bytes;
    }
}

//============================================================================
// Interface
//============================================================================
void MsgChannelRegister (u32 channelId, uintptr_t tag, const MsgSendDef sendDefs[], unsigned sendCount,
                         const MsgRecvDef recvDefs[], unsigned recvCount) {
    ASSERT(sendDefs || !sendCount);
    ASSERT(recvDefs || !recvCount);
    CRegistryLock lock;
    MsgChannel * channel = FindLocked(channelId, tag);
    if (!channel) {
        if (!s_channels)
            s_channels = new ChannelList;
        channel             = new MsgChannel(channelId, tag);
        channel->m_refCount = 1;   // the registry's
        s_channels->LinkTail(channel);
    }
    if (sendCount)
        AddSendDefs(channel, sendDefs, sendCount);
    if (recvCount)
        AddRecvDefs(channel, recvDefs, recvCount);
    // A connection sizes its receive area from the channel when it opens.
    ASSERT(channel->GetRefCount() == 1);
}

void MsgChannelUnregister (u32 channelId, uintptr_t tag) {
    CRegistryLock lock;
    MsgChannel * channel = FindLocked(channelId, tag);
    if (!channel)
        return;
    s_channels->Unlink(channel);
    ReleaseLocked(channel);
}

MsgChannel * MsgChannelAcquire (u32 channelId, uintptr_t tag, unsigned * largestRecvBytes) {
    CRegistryLock lock;
    MsgChannel * channel = FindLocked(channelId, tag);
    if (channel)
        ++channel->m_refCount;
    if (largestRecvBytes)
        *largestRecvBytes = channel ? channel->m_largestRecvBytes : 0;
    return channel;
}

void MsgChannelRelease (MsgChannel * channel) {
    ASSERT(channel);
    CRegistryLock lock;
    ReleaseLocked(channel);
}

const MsgSendDef * MsgChannelGetSendDef (const MsgChannel * channel, unsigned messageId) {
    ASSERT(channel);
    ASSERT(messageId < channel->m_sendMsgs.Count());
    const MsgSendDef * sendMsg = channel->m_sendMsgs.Element(messageId);
    ASSERT(sendMsg->count);
    return sendMsg;
}

const MsgRecvDef * MsgChannelGetRecvDef (const MsgChannel * channel, unsigned messageId) {
    ASSERT(channel);
    if (messageId >= channel->m_recvMsgs.Count())
        return nullptr;
    const MsgRecvDef * recvMsg = channel->m_recvMsgs.Element(messageId);
    return recvMsg->count ? recvMsg : nullptr;
}
