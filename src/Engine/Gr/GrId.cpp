// GrId: the id managers of the back-end object kinds, and the per-device record of which ids a back-end holds.
#include "Engine/Gr/GrId.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

//============================================================================
// Id managers
//============================================================================
IdMgr::IdMgr () : m_refArray(64), m_freeArray(64) {
    // Id 0 is never handed out: a zero id always means "none".
    m_refArray.Add(nullptr);
}

// Objects with ids may be made during static initialisation, in any file:
// the managers are built on first use.
IdMgr * GrIdGetMgr (u32 type) {
    ASSERT(type < DDI_IDS);
    static IdMgr s_mgrs[DDI_IDS];
    return &s_mgrs[type];
}

u32 IdMgrAdd (IdMgr * mgr, CGrIdObject * object) {
    ASSERT(object);
    std::lock_guard<std::mutex> lock(mgr->m_lock);
    if (mgr->m_freeArray.Count()) {
        u32 id = mgr->m_freeArray.Pop();
        mgr->m_refArray[id] = object;
        return id;
    }
    return mgr->m_refArray.Add(object);
}

void IdMgrRemove (IdMgr * mgr, u32 id) {
    std::lock_guard<std::mutex> lock(mgr->m_lock);
    u32 index = id;
    ASSERT(index < mgr->m_refArray.Count());
    ASSERT_TEXT(mgr->m_refArray[index], "m_refArray[index]");
    mgr->m_refArray[index] = nullptr;
    mgr->m_freeArray.Add(id);
}

CGrIdObject * IdMgrGet (IdMgr * mgr, u32 id) {
    std::lock_guard<std::mutex> lock(mgr->m_lock);
    u32 index = id;
    ASSERT_TEXT(index < mgr->m_refArray.Count(), "index < m_refArray.Count()");
    ASSERT_TEXT(!index || mgr->m_refArray[index], "!index || m_refArray[index]");
    return mgr->m_refArray[index];
}

bool IdMgrIsValid (IdMgr * mgr, u32 id) {
    std::lock_guard<std::mutex> lock(mgr->m_lock);
    return id < mgr->m_refArray.Count() && mgr->m_refArray[id];
}

CGrIdObject * GrIdDeref (u32 type, u32 id) {
    IdMgr *       mgr = GrIdGetMgr(type);
    CGrIdObject * ptr = nullptr;
    {
        std::lock_guard<std::mutex> lock(mgr->m_lock);
        if (id < mgr->m_refArray.Count())
            ptr = mgr->m_refArray[id];
    }
    if (!ptr) {
        LogPrint(LOG_ERROR, "Dereferenced id object of type %u is null.\n", type);
        ASSERT(ptr);
    }
    ASSERT(ptr->m_type == type);
    return ptr;
}

CGrIdObject * GrIdFromHandle (HandleRec * handle, u32 accessKey, u32 type) {
    // Every handle under these keys holds an id object.
    CGrIdObject * ptr = static_cast<CGrIdObject *>(HandleGetObject(handle, accessKey));
    if (ptr && ptr->m_type != type) {
        LogPrint(LOG_ERROR, "Unexpected type on id object.  Expected %u, got %u.\n", type, ptr->m_type);
        ASSERT(ptr->m_type == type);
    }
    return ptr;
}

//============================================================================
// Id objects
//============================================================================
CGrIdObject::CGrIdObject (u32 type) : m_id(DDI_INVALID_ID), m_type(type) {
    ASSERT(type < DDI_IDS);
    m_id = IdMgrAdd(GrIdGetMgr(type), this);
}

CGrIdObject::~CGrIdObject () {
    ReleaseId();
}

void CGrIdObject::ReleaseId () {
    ASSERT((m_id != DDI_INVALID_ID) == (m_type < DDI_IDS));
    if (m_id == DDI_INVALID_ID)
        return;
    ASSERT(m_type < DDI_IDS);
    // Devices that built a copy destroy it before the id can name another object.
    GrIdRelease(m_type, m_id);
    IdMgrRemove(GrIdGetMgr(m_type), m_id);
    m_id   = DDI_INVALID_ID;
    m_type = DDI_IDS;
}

//============================================================================
// Per-device records. The graphics core and its back-ends run on one
// thread, so these take no lock.
//============================================================================
namespace {

struct DeviceIds {
    TArray<u32> bits[DDI_IDS];  // bit n: the back-end holds an object for id n of the kind
    TArray<u32> used;           // texture ids used since the last flush
};

TArray<DeviceIds> & Devices () {
    static TArray<DeviceIds> s_devices;
    return s_devices;
}

// Set once a device bit of the kind has been set: kinds that no back-end
// builds never make a release visit the devices.
bool s_kindBuilt[DDI_IDS];

DeviceIds & DeviceAt (u32 deviceIndex) {
    TArray<DeviceIds> & devices = Devices();
    if (deviceIndex >= devices.Count())
        devices.SetCount(deviceIndex + 1);
    return devices[deviceIndex];
}

// New words are zero.
void GrowWords (TArray<u32> * words, u32 count) {
    u32 old = words->Count();
    if (count <= old)
        return;
    words->SetCount(count);
    MemZero(words->Data() + old, (count - old) * sizeof(u32));
}

bool BitSet (const TArray<u32> & words, u32 id) {
    return id / 32 < words.Count() && (words[id / 32] & (1u << (id % 32)));
}

} // namespace

void GrIdSetDeviceBit (u32 deviceIndex, u32 type, u32 id) {
    ASSERT(type < DDI_IDS);
    TArray<u32> & words = DeviceAt(deviceIndex).bits[type];
    GrowWords(&words, id / 32 + 1);
    words[id / 32] |= 1u << (id % 32);
    s_kindBuilt[type] = true;
}

void GrIdRelease (u32 type, u32 id) {
    ASSERT(type < DDI_IDS);
    if (!s_kindBuilt[type])
        return;
    TArray<DeviceIds> & devices = Devices();
    // Device index 0 is never a device.
    for (u32 deviceIndex = devices.Count(); deviceIndex-- > 1;) {
        TArray<u32> & words = devices[deviceIndex].bits[type];
        if (!BitSet(words, id))
            continue;
        words[id / 32] &= ~(1u << (id % 32));
        DdiCmdDestroyObject * cmd = (DdiCmdDestroyObject *)GrDdiQueueAppend(deviceIndex, GR_QUEUE_DESTROY,
                                                                            sizeof(DdiCmdDestroyObject));
        cmd->hdr.type = DDI_CMD_DESTROY_OBJECT;
        cmd->kind     = type;
        cmd->id       = id;
    }
}

void GrIdMarkUsed (u32 deviceIndex, u32 count, const u32 * ids, u32 mask, float depth) {
    ASSERT(depth >= 0);
    TArray<u32> & used = DeviceAt(deviceIndex).used;
    for (u32 i = 0; i < count; ++i) {
        if (ids[i] == DDI_INVALID_ID)
            continue;
        if (count <= 31 && !(mask & (1u << i)))
            continue;
        GrowWords(&used, ids[i] / 32 + 1);
        used[ids[i] / 32] |= 1u << (ids[i] % 32);
    }
}

void GrIdSendUsed (u32 deviceIndex) {
    TArray<DeviceIds> & devices = Devices();
    if (deviceIndex >= devices.Count() || !devices[deviceIndex].used.Count())
        return;
    // The set keeps its length once grown: the command goes out at every
    // flush from then on, with all words zero in frames that use no texture.
    const TArray<u32> & used = devices[deviceIndex].used;
    u32 bytes = sizeof(DdiCmdTouchTextures) + used.Count() * sizeof(u32);
    DdiCmdTouchTextures * cmd = (DdiCmdTouchTextures *)GrDdiQueueAppend(deviceIndex, GR_QUEUE_RESOURCE, bytes);
    cmd->hdr.type  = DDI_CMD_TOUCH_TEXTURES;
    cmd->wordCount = used.Count();
    MemCopy(cmd + 1, used.Data(), used.Count() * sizeof(u32));
    // The word that rounds the record up to its alignment is not part of the set.
    MemZero((u8 *)cmd + bytes, DdiRecordSize(bytes) - bytes);
}

void GrIdClearUsed (u32 deviceIndex) {
    TArray<DeviceIds> & devices = Devices();
    if (deviceIndex < devices.Count())
        MemZero(devices[deviceIndex].used.Data(), devices[deviceIndex].used.Count() * sizeof(u32));
}

void GrIdSendTextureRect (u32 textureId, u32 left, u32 top, u32 right, u32 bottom) {
    if (!s_kindBuilt[DDI_ID_TEXTURE])
        return;
    TArray<DeviceIds> & devices = Devices();
    for (u32 deviceIndex = devices.Count(); deviceIndex-- > 1;) {
        if (!BitSet(devices[deviceIndex].bits[DDI_ID_TEXTURE], textureId))
            continue;
        DdiCmdUpdateTexture * cmd = (DdiCmdUpdateTexture *)GrDdiQueueAppend(deviceIndex, GR_QUEUE_RESOURCE,
                                                                            sizeof(DdiCmdUpdateTexture));
        cmd->hdr.type  = DDI_CMD_UPDATE_TEXTURE;
        cmd->textureId = textureId;
        cmd->left      = left;
        cmd->top       = top;
        cmd->right     = right;
        cmd->bottom    = bottom;
        cmd->pad       = 0;
    }
}

void GrIdReleaseDevice (u32 deviceIndex) {
    TArray<DeviceIds> & devices = Devices();
    if (deviceIndex >= devices.Count())
        return;
    for (TArray<u32> & words : devices[deviceIndex].bits)
        words.Free();
    devices[deviceIndex].used.Free();
}
