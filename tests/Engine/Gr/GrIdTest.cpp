// GrIdTest: id managers, id objects and their lookups by id and by handle.
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrId.h"
#include "GrTestBackend.h"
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

// Devices on the recording back-end: which of them hear of an id.
class GrIdDevices : public ::testing::Test {
protected:
    void SetUp () override { GrDeviceResetForTest(); }
    void TearDown () override {
        for (HGrDevice device : m_devices)
            HandleClose(device);
        GrDeviceResetForTest();
    }
    u32 Create () {
        HGrDevice device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        EXPECT_NE(device, nullptr);
        m_devices.push_back(device);
        return GrDeviceLookup(device)->m_id;
    }
    HGrDevice Handle (u32 deviceIndex) {
        for (HGrDevice device : m_devices)
            if (GrDeviceLookup(device)->m_id == deviceIndex)
                return device;
        return nullptr;
    }
    // The records of one type a device received in its next flush.
    std::vector<const DdiCommand *> Flushed (u32 deviceIndex, u32 type) {
        m_backend.Clear();
        GrDeviceFlush(Handle(deviceIndex));
        std::vector<const DdiCommand *> out;
        for (const GrTestBackend::Call & call : m_backend.calls)
            if (call.deviceIndex == deviceIndex)
                for (const DdiCommand * command : call.Records())
                    if (command->type == type)
                        out.push_back(command);
        return out;
    }

    GrTestBackend::Backend m_backend;
    std::vector<HGrDevice> m_devices;
};

TEST_F(GrIdDevices, DestructionGoesToTheDevicesThatBuiltTheObject) {
    u32 a = Create(), b = Create(), c = Create();
    CIdProbe * texture = new CIdProbe(DDI_ID_TEXTURE);
    u32        id      = texture->m_id;
    GrIdSetDeviceBit(a, DDI_ID_TEXTURE, id);
    GrIdSetDeviceBit(c, DDI_ID_TEXTURE, id);
    delete texture;
    for (u32 device : { a, c }) {
        std::vector<const DdiCommand *> destroyed = Flushed(device, DDI_CMD_DESTROY_OBJECT);
        ASSERT_EQ(destroyed.size(), 1u) << "device " << device;
        const DdiCmdDestroyObject * cmd = (const DdiCmdDestroyObject *)destroyed[0];
        EXPECT_EQ(cmd->hdr.size, 16u);
        EXPECT_EQ(cmd->kind, (u32)DDI_ID_TEXTURE);
        EXPECT_EQ(cmd->id, id);
    }
    EXPECT_TRUE(Flushed(b, DDI_CMD_DESTROY_OBJECT).empty());
    // The bit went with the command: a second release of the id sends nothing.
    GrIdRelease(DDI_ID_TEXTURE, id);
    EXPECT_TRUE(Flushed(a, DDI_CMD_DESTROY_OBJECT).empty());
}

// The used-texture words of a device's next flush.
std::vector<u32> GrIdUsedWords (const std::vector<const DdiCommand *> & touched) {
    EXPECT_EQ(touched.size(), 1u);
    if (touched.size() != 1)
        return {};
    const DdiCmdTouchTextures * cmd   = (const DdiCmdTouchTextures *)touched[0];
    const u32 *                 words = (const u32 *)(cmd + 1);
    EXPECT_EQ(cmd->hdr.size, DdiRecordSize(12 + 4 * cmd->wordCount));
    return std::vector<u32>(words, words + cmd->wordCount);
}

TEST_F(GrIdDevices, UsedTexturesFollowTheMaskAndStayAWholeSet) {
    u32 device = Create();
    EXPECT_TRUE(Flushed(device, DDI_CMD_TOUCH_TEXTURES).empty()) << "nothing used yet";

    // Forty ids: every one is marked whatever the mask.
    u32 forty[40];
    for (u32 i = 0; i < 40; ++i)
        forty[i] = i + 1;
    GrIdMarkUsed(device, 40, forty, 0, 0.0f);
    std::vector<u32> words = GrIdUsedWords(Flushed(device, DDI_CMD_TOUCH_TEXTURES));
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], 0xFFFFFFFEu);
    EXPECT_EQ(words[1], 0x1FFu);

    // Three ids under the mask 0b101, and an invalid id skipped.
    const u32 three[] = { 70, 71, 72 };
    GrIdMarkUsed(device, 3, three, 0x5, 0.0f);
    const u32 none[] = { DDI_INVALID_ID };
    GrIdMarkUsed(device, 1, none, 0x1, 0.0f);
    words = GrIdUsedWords(Flushed(device, DDI_CMD_TOUCH_TEXTURES));
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], (1u << (70 - 64)) | (1u << (72 - 64)));

    // The set keeps its three words: every later flush sends them, all zero.
    words = GrIdUsedWords(Flushed(device, DDI_CMD_TOUCH_TEXTURES));
    EXPECT_EQ(words, std::vector<u32>(3, 0u));
    EXPECT_ASSERTION(GrIdMarkUsed(device, 3, three, 1, -1.0f), "depth >= 0");
}

TEST_F(GrIdDevices, RectanglesGoToTheDevicesThatHoldTheTexture) {
    u32 a = Create(), b = Create();
    CIdProbe * texture = new CIdProbe(DDI_ID_TEXTURE);
    GrIdSetDeviceBit(b, DDI_ID_TEXTURE, texture->m_id);
    GrIdSendTextureRect(texture->m_id, 1, 2, 3, 4);
    EXPECT_TRUE(Flushed(a, DDI_CMD_UPDATE_TEXTURE).empty());
    std::vector<const DdiCommand *> updates = Flushed(b, DDI_CMD_UPDATE_TEXTURE);
    ASSERT_EQ(updates.size(), 1u);
    const DdiCmdUpdateTexture * cmd = (const DdiCmdUpdateTexture *)updates[0];
    EXPECT_EQ(cmd->textureId, texture->m_id);
    EXPECT_EQ(cmd->left + cmd->top * 10 + cmd->right * 100 + cmd->bottom * 1000, 4321u);
    delete texture;
}

} // namespace GrIdTestNs
