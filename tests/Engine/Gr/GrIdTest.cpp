// GrIdTest: id managers, id objects and their lookups by id and by handle.
#include "Engine/Gr/GrId.h"
#include "TestUtil.h"

namespace GrIdTestNs {

// An id object of a kind chosen by the test.
class CIdProbe : public CGrIdObject {
public:
    explicit CIdProbe (u32 type) : CGrIdObject(type) {}
};

TEST(GrIdMgr, IdsStartAtOneAndReuseTheLastFreed) {
    IdMgr         mgr;
    CGrIdObject * any = (CGrIdObject *)&mgr;     // only stored, never used
    u32 ids[6];
    for (u32 i = 1; i < 6; ++i)
        ids[i] = IdMgrAdd(&mgr, any);
    for (u32 i = 1; i < 6; ++i)
        EXPECT_EQ(ids[i], i);
    IdMgrRemove(&mgr, 3);
    IdMgrRemove(&mgr, 5);
    EXPECT_FALSE(IdMgrIsValid(&mgr, 3));
    EXPECT_TRUE(IdMgrIsValid(&mgr, 4));
    EXPECT_EQ(IdMgrAdd(&mgr, any), 5u);
    EXPECT_EQ(IdMgrAdd(&mgr, any), 3u);
    EXPECT_EQ(IdMgrAdd(&mgr, any), 6u);
    EXPECT_EQ(IdMgrGet(&mgr, 0), nullptr);      // id 0 is never an object
    EXPECT_FALSE(IdMgrIsValid(&mgr, 0));
    EXPECT_FALSE(IdMgrIsValid(&mgr, 99));
}

TEST(GrIdMgr, MisuseIsFatal) {
    IdMgr         mgr;
    CGrIdObject * any = (CGrIdObject *)&mgr;
    u32           id  = IdMgrAdd(&mgr, any);
    IdMgrRemove(&mgr, id);
    EXPECT_ASSERTION(IdMgrRemove(&mgr, id), "m_refArray[index]");
    EXPECT_ASSERTION(IdMgrGet(&mgr, id), "!index || m_refArray[index]");
    EXPECT_ASSERTION(IdMgrGet(&mgr, 50), "index < m_refArray.Count()");
    EXPECT_ASSERTION(IdMgrAdd(&mgr, nullptr), "object");
    EXPECT_ASSERTION(GrIdGetMgr(DDI_IDS), "type < DDI_IDS");
}

TEST(GrIdObject, TakesAnIdAndGivesItBack) {
    // Kind 5 (models): no back-end builds copies, so a release queues nothing.
    CIdProbe * a = new CIdProbe(DDI_ID_MODEL);
    CIdProbe * b = new CIdProbe(DDI_ID_MODEL);
    EXPECT_NE(a->m_id, b->m_id);
    EXPECT_EQ(a->m_type, (u32)DDI_ID_MODEL);
    EXPECT_EQ(GrIdDeref(DDI_ID_MODEL, a->m_id), a);
    u32 freed = a->m_id;
    delete a;
    EXPECT_FALSE(IdMgrIsValid(GrIdGetMgr(DDI_ID_MODEL), freed));
    CIdProbe * c = new CIdProbe(DDI_ID_MODEL);
    EXPECT_EQ(c->m_id, freed);                  // the freed id comes back first
    c->ReleaseId();
    EXPECT_EQ(c->m_id, DDI_INVALID_ID);
    EXPECT_EQ(c->m_type, (u32)DDI_IDS);
    delete c;
    EXPECT_ASSERTION(GrIdDeref(DDI_ID_MODEL, freed), "ptr");
    EXPECT_ASSERTION(GrIdDeref(DDI_ID_SHADER, 0), "ptr");
    delete b;
}

TEST(GrIdObject, HandlesResolveByKeyThenKind) {
    const u32  key   = HANDLE_KEY('t', 'e', 's', 't');
    CIdProbe * probe = new CIdProbe(DDI_ID_TRANSFORM_STATE);
    HandleRec * handle = HandleCreate(probe, "HTest", key, nullptr, nullptr);
    EXPECT_EQ(GrIdFromHandle(handle, key, DDI_ID_TRANSFORM_STATE), probe);
    EXPECT_EQ(GrIdFromHandle(nullptr, key, DDI_ID_TRANSFORM_STATE), nullptr);
    EXPECT_ASSERTION(GrIdFromHandle(handle, key, DDI_ID_MODEL), "ptr->m_type == type");
    HandleClose(handle);
}

} // namespace GrIdTestNs
