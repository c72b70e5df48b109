// MsgProp: the message layer's slot of the property context, a table of connections by player id.
#include "Net/Msg/MsgConnInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Prop.h"

#define MSG_PROP_CHUNK 64

static void * MsgPropCreate () {
    MsgProp * prop = new MsgProp;
    prop->msgConns.SetChunk(MSG_PROP_CHUNK);
    return prop;
}

static void MsgPropDestroy (void * object) {
    delete (MsgProp *)object;
}

namespace {
// Every property context gets the slot from its creation on.
struct CMsgPropRegistration {
    CMsgPropRegistration () {
        PropRegisterCreateProc(PROP_SLOT_MSG, MsgPropCreate);
        PropRegisterDestroyProc(PROP_SLOT_MSG, MsgPropDestroy);
    }
};
static CMsgPropRegistration s_registration;
} // namespace

void MsgPropRemoveConn (MsgConn * conn, unsigned playerId) {
    MsgProp * prop = (MsgProp *)PropGet(PROP_SLOT_MSG);
    ASSERT(prop);
    MsgConn * msgConn = conn;
    ASSERT(playerId < prop->msgConns.Count());
    ASSERT(prop->msgConns[playerId] == msgConn);
    prop->msgConns[playerId] = nullptr;
}
