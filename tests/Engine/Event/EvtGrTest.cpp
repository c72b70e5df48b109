// EvtGrTest: the interactive context's hold on the graphics device, and the fix-up word lookup.
#include "EventTestDrive.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/EvtGr.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTestBackend.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace EvtGrTestNs {

//============================================================================
// The device hook
//============================================================================
static u64 EvtGrClock () {
    return 1000000000ull;
}

class EvtGrDeviceTest : public EventDriveTest {
protected:
    // The device's frame clock would read the context's time, which these bare turns never start.
    void SetUp () override {
        GrDeviceResetForTest();
        GrDeviceSetClockForTest(EvtGrClock);
    }
    void TearDown () override {
        EventDriveTest::TearDown();
        if (m_device) {
            // Graphics objects end on an interactive property context, whose clock must run.
            PropContext * prev    = PropContextGet();
            PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
            PropContextSet(context);
            TimeContextSet(EvtGrClock(), 1000);
            HandleClose(m_device);
            PropContextSet(prev);
            PropContextDestroy(context);
        }
        GrDeviceSetClockForTest(nullptr);
        GrDeviceResetForTest();
    }

    static i32 Refs (HGrDevice device) { return (i32)GrDeviceLookup(device)->m_refCount; }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
};

TEST_F(EvtGrDeviceTest, TheContextHoldsOneReferenceUntilItEnds) {
    i32 before = 0, held = 0;
    drive.Start();
    drive.InTurn([&] {
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        before = Refs(m_device);
        EventGrSetDevice(m_device);
        held = Refs(m_device);
    });
    EXPECT_EQ(held, before + 1);
    // The hook checked that the device works.
    EXPECT_NE(m_backend.Last(DDI_CMD_UPDATE_DEVICE), nullptr);
    drive.Quit();
    EXPECT_EQ(Refs(m_device), before);
}

TEST_F(EvtGrDeviceTest, SettingTwiceOrSettingNoneAsserts) {
    drive.Start();
    drive.InTurn([&] {
        EXPECT_ASSERTION(EventGrSetDevice(nullptr), "device");
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        EventGrSetDevice(m_device);
        i32 held = Refs(m_device);
        EXPECT_ASSERTION(EventGrSetDevice(m_device), "!s_grDevice");
        // The refused call took nothing.
        EXPECT_EQ(Refs(m_device), held);
    });
}

TEST_F(EvtGrDeviceTest, ADeviceThatDoesNotValidateStopsTheProcess) {
    drive.Start();
    // The back-end refuses every device update.
    m_backend.script = [this] (u32 deviceIndex, const DdiCommand * command) -> DdiResult {
        if (command->type == DDI_CMD_UPDATE_DEVICE)
            return DDI_UPDATE_REFUSED;
        return m_backend.Default(deviceIndex, command);
    };
    EXPECT_ASSERTION_DEATH(drive.InTurn([&] {
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        EventGrSetDevice(m_device);
    }),
                           "Failed to validate Gr device");
    m_backend.script = nullptr;
}

//============================================================================
// Fix-up words
//============================================================================
struct EvtGrFixupCase {
    u32 hash, language, position;
    // The expected entry, or language 0xFF for none.
    u32 wantLanguage, wantKind, wantPosition;
};

TEST(EvtGrFixup, LookupByHashLanguageAndPosition) {
    const u32                   none     = 0xFF;
    static const EvtGrFixupCase kCases[] = {
        // Four entries for 0x33A5EAC2: languages 5, 0, 2, 3, all kind 3 at position 0.
        { 0x33A5EAC2, 2, 0, 2, 3, 0 },
        { 0x33A5EAC2, 1, 0, none, 0, 0 },
        { 0x33A5EAC2, 18, 0, 5, 3, 0 }, // every language: the first of the hash
        { 0x33A5EAC2, 3, 2, 3, 3, 0 },  // either position
        { 0x33A5EAC2, 3, 1, none, 0, 0 },
        // An entry for every language answers any language.
        { 0x0477E01A, 7, 1, 18, 4, 1 },
        { 0x0477E01A, 7, 0, none, 0, 0 },
        // An entry for both positions answers either.
        { 0x16B35BF5, 3, 0, 3, 5, 2 },
        { 0x16B35BF5, 3, 1, 3, 5, 2 },
        // Two entries of one hash: the first that fits wins.
        { 0x9BB7CEB3, 3, 0, 3, 3, 0 },
        { 0x9BB7CEB3, 3, 1, 18, 4, 1 },
        // The ends of the table, and hashes between and outside its words.
        { 0x0477E01A, 18, 2, 18, 4, 1 },
        { 0xF86832CC, 2, 0, 2, 3, 0 },
        { 0xF86832CD, 18, 2, none, 0, 0 },
        { 0xFFFFFFFF, 18, 2, none, 0, 0 },
        { 0x00000000, 18, 2, none, 0, 0 },
        { 0x47988031, 18, 2, none, 0, 0 },
        { 0x47988080, 4, 1, 4, 5, 2 },
    };
    for (const EvtGrFixupCase & c : kCases) {
        const EventGrFixup * entry = EventGrFindEntry(c.hash, c.language, c.position);
        SCOPED_TRACE(testing::Message() << std::hex << c.hash << std::dec << " language " << c.language << " position "
                                        << c.position);
        if (c.wantLanguage == none) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->hash, c.hash);
        EXPECT_EQ(entry->language, c.wantLanguage);
        EXPECT_EQ(entry->kind, c.wantKind);
        EXPECT_EQ(entry->position, c.wantPosition);
    }
}

TEST(EvtGrFixup, TheThirdOfFourEntriesIsTheOneFound) {
    const EventGrFixup * first = EventGrFindEntry(0x33A5EAC2, 18, 0);
    const EventGrFixup * third = EventGrFindEntry(0x33A5EAC2, 2, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(third, first + 2);
}

} // namespace EvtGrTestNs
