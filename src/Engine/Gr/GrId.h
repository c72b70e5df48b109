// GrId: id objects, the per-kind id managers, and which ids each device's back-end holds.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"

#include <mutex>

//============================================================================
// CGrIdObject: the base of every graphics object that a back-end knows by
// number. The handle table counts its references (CRefObj); the constructor
// takes an id of the object's kind and the destructor gives it back, after
// telling every device that built a copy of the object to destroy it.
//============================================================================
class CGrIdObject : public CRefObj {
public:
    explicit CGrIdObject (u32 type);
    virtual ~CGrIdObject ();

    u32 m_id;       // DDI_INVALID_ID once released
    u32 m_type;     // kind below DDI_IDS; DDI_IDS once released

    // Gives the id back early (the destructor then has nothing to do).
    void ReleaseId ();
};

//============================================================================
// Id managers: one per kind. Id 0 is never handed out; the most recently
// freed id is reused first. Every operation takes the manager's lock, so
// objects may be made and destroyed on any thread.
//============================================================================
class IdMgr {
public:
    IdMgr ();
    TArray<CGrIdObject *> m_refArray;   // entry i: the object with id i, or null
    TArray<u32>           m_freeArray;  // freed ids, the last freed at the end
    std::mutex            m_lock;
};

IdMgr *       GrIdGetMgr (u32 type);    // asserts "type < DDI_IDS"
u32           IdMgrAdd (IdMgr * mgr, CGrIdObject * object);
void          IdMgrRemove (IdMgr * mgr, u32 id);
CGrIdObject * IdMgrGet (IdMgr * mgr, u32 id);  // null for id 0
bool          IdMgrIsValid (IdMgr * mgr, u32 id);

// The object of a kind behind an id, as the upcalls resolve it: an id not
// in use logs "Dereferenced id object of type %u is null." and is fatal
// ("ptr"); an object of another kind is fatal ("ptr->m_type == type").
CGrIdObject * GrIdDeref (u32 type, u32 id);

// The object behind a handle of the graphics core, checked by access key
// and then by kind: null when the handle does not resolve; another kind
// logs "Unexpected type on id object.  Expected %u, got %u." and is fatal.
CGrIdObject * GrIdFromHandle (HandleRec * handle, u32 accessKey, u32 type);

//============================================================================
// Which ids each device's back-end has built an object for, and the
// commands that follow from it.
//============================================================================
// Called by a back-end once it has built its object for the id (upcall 18).
void GrIdSetDeviceBit (u32 deviceIndex, u32 type, u32 id);
// Appends DDI_CMD_DESTROY_OBJECT to queue 0 of every device that holds the id.
void GrIdRelease (u32 type, u32 id);
// Marks texture ids used in the next frame of a device: all of them when
// count is above 31, else those whose bit i of mask is set.
void GrIdMarkUsed (u32 deviceIndex, u32 count, const u32 * ids, u32 mask, float depth);
// At the start of every flush: DDI_CMD_TOUCH_TEXTURES with the used set.
void GrIdSendUsed (u32 deviceIndex);
// At the end of every flush.
void GrIdClearUsed (u32 deviceIndex);
// DDI_CMD_UPDATE_TEXTURE to every device that holds the texture.
void GrIdSendTextureRect (u32 textureId, u32 left, u32 top, u32 right, u32 bottom);
// When a device is destroyed.
void GrIdReleaseDevice (u32 deviceIndex);
