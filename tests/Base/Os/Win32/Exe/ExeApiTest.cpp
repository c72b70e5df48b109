// ExeApiTest: tests of the executive's interface.
// Run and quit, one-time set-up and the exit routine, wrapper checks, error mapping, counters, connection types.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeForTest.h"
#include "Base/Rtl/Log.h"
#include "TestUtil.h"

#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// A child that runs the executive must end even when ExeRun never returns.
void ExitIfHung () {
    std::thread([] {
        Sleep(30000);
        _exit(3);
    }).detach();
}

u32 QuitFromIdle (u32 nowMs, unsigned workerNumber) {
    // Removing itself inside its own round is allowed: the round runs from a copy.
    ExeIdleProcRemove(QuitFromIdle);
    ExeQuit();
    return EXE_IDLE_INFINITE;
}

u32 StayRegistered (u32 nowMs, unsigned workerNumber) {
    return EXE_IDLE_INFINITE;
}

bool NotifyA (NtSocket *, unsigned, void *, void **) { return true; }
bool NotifyB (NtSocket *, unsigned, void *, void **) { return true; }
bool NotifyC (NtSocket *, unsigned, void *, void **) { return true; }
void NotifyFile (NtFile *, unsigned, void *, void **) {}

} // namespace

//============================================================================
// Running and quitting
//============================================================================
TEST(ExeRun, ReturnsAfterQuitFromAnIdleProcedure) {
    EXPECT_EXIT(
        {
            ExitIfHung();
            ExeIdleProcAdd(QuitFromIdle);
            ExeRun();
            exit(ExeIdleProcCount() == 0 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ExeRun, ReturnsAfterQuitFromAnotherThread) {
    EXPECT_EXIT(
        {
            ExitIfHung();
            ExeInitOnce();
            std::thread quitter([] {
                Sleep(50);
                ExeQuit();
            });
            ExeRun();
            quitter.join();
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ExeInitOnce, RegistersTheExitRoutineOnce) {
    ExeInitOnce();
    ExeInitOnce();
    EXPECT_EQ(ExeIoExitRegistrationsForTest(), 1u);
}

TEST(ExeInitOnce, ExitRoutineRefusesLeftoverRegistrations) {
    EXPECT_ASSERTION_DEATH(
        {
            ExeConnHashAddForTest(5, 0, 0, NotifyA, CONNHASH_FLAGS_IGNORE);
            ExeInitOnce();
            exit(0);
        },
        "NotifyProc");
    EXPECT_ASSERTION_DEATH(
        {
            ExeIdleProcAdd(StayRegistered);
            exit(0);
        },
        "!s_idleProcs.Count()");
}

TEST(ExeSleep, SleepsOnAThreadThatMayWaitAndRefusesOneThatMayNot) {
    ExeInitOnce();
    ULONGLONG start = GetTickCount64();
    ExeSleep(50);
    // The tick count moves in steps of up to about 16 ms.
    EXPECT_GE(GetTickCount64() - start, 34u);

    ExeSetFailWaitCall(true);
    EXPECT_ASSERTION(ExeSleep(1), "AssertCanWait");
    ExeSetFailWaitCall(false);
}

//============================================================================
// Wrapper checks
//============================================================================
TEST(ExeIoFile, WrappersCheckTheirArguments) {
    unsigned error = 0;
    NtFile * file  = (NtFile *)&error;   // never reached through
    char     buffer[4];
    EXPECT_ASSERTION(ExeIoFileOpen(nullptr, NotifyFile, &error, 0, nullptr, nullptr, nullptr), "fullPath");
    EXPECT_ASSERTION(ExeIoFileOpen(L"relative.dat", NotifyFile, &error, 0, nullptr, nullptr, nullptr),
                     "!StrCmpI(fullPath, temp)");
    EXPECT_ASSERTION(ExeIoFileRead(nullptr, 0, buffer, 4, 0, nullptr), "file");
    EXPECT_ASSERTION(ExeIoFileWrite(file, 0, nullptr, 4, 0, nullptr), "buffer");
    EXPECT_ASSERTION(ExeIoFileRead(file, 0, buffer, 0, 0, nullptr), "bytes");
}

//============================================================================
// System errors
//============================================================================
TEST(ExeIoGetLastError, MapsSystemErrors) {
    const struct {
        DWORD    system;
        unsigned code;
    } cases[] = {
        { ERROR_SUCCESS, EXE_IO_SUCCESS },
        { ERROR_FILE_NOT_FOUND, EXE_IO_NOT_FOUND },
        { ERROR_PATH_NOT_FOUND, EXE_IO_BAD_PATH },
        { ERROR_BAD_NETPATH, EXE_IO_BAD_PATH },
        { ERROR_BAD_NET_NAME, EXE_IO_BAD_PATH },
        { ERROR_INVALID_NAME, EXE_IO_BAD_PATH },
        { ERROR_NETWORK_UNREACHABLE, EXE_IO_BAD_PATH },
        { ERROR_HOST_UNREACHABLE, EXE_IO_BAD_PATH },
        { ERROR_CANT_ACCESS_DOMAIN_INFO, EXE_IO_BAD_PATH },
        { ERROR_ACCESS_DENIED, EXE_IO_ACCESS_DENIED },
        { ERROR_FILE_EXISTS, EXE_IO_ACCESS_DENIED },
        { ERROR_ALREADY_EXISTS, EXE_IO_ACCESS_DENIED },
        { ERROR_SHARING_VIOLATION, EXE_IO_SHARING_VIOLATION },
    };
    LogQueue * reader = LogQueueCreate(0);
    for (const auto & c : cases) {
        SetLastError(c.system);
        EXPECT_EQ(ExeIoGetLastError(), c.code) << c.system;
    }
    int severity = -1;
    EXPECT_EQ(LogQueueRead(reader, &severity), nullptr) << "expected errors are not logged";

    SetLastError(ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ExeIoGetLastError(), (unsigned)EXE_IO_BAD_PATH);
    const wchar_t * line = LogQueueRead(reader, &severity);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::wstring(line), L"Unexpected Win32 error [0x57]");
    EXPECT_EQ(severity, LOG_PERF);
    LogQueueDestroy(reader);
}

//============================================================================
// Performance counters
//============================================================================
TEST(ExeIoPerf, LastCounterIsSixteen) {
    EXPECT_GE(ExeGetIoPerfCounter(IOPERF_UNKNOWN_CONN_TYPE), 0);
    EXPECT_EQ(NUM_IOPERF_COUNTERS, 17);
    EXPECT_ASSERTION(ExeGetIoPerfCounter(17), "id < NUM_IOPERF_COUNTERS");
}

//============================================================================
// Connection types
//============================================================================
namespace {

class ExeConnType : public ::testing::Test {
protected:
    void TearDown () override { ExeConnHashClearForTest(); }

    // Runs the look-up with garbage in the outputs.
    ExeSockNotifyProc Find (const std::vector<u8> & bytes) {
        m_headerSize = m_connType = 0xCCCC;
        m_key = m_value = 0xCCCCCCCC;
        return ExeIoFindConnType(bytes.data(), (unsigned)bytes.size(), &m_headerSize, &m_connType, &m_key, &m_value);
    }

    void ExpectRefused (const std::vector<u8> & bytes, const char * what) {
        int before = ExeGetIoPerfCounter(IOPERF_UNKNOWN_CONN_TYPE);
        EXPECT_EQ(Find(bytes), nullptr) << what;
        EXPECT_EQ(m_headerSize, 0u) << what;
        EXPECT_EQ(m_connType, 0u) << what;
        EXPECT_EQ(m_key, 0u) << what;
        EXPECT_EQ(m_value, 0u) << what;
        EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_UNKNOWN_CONN_TYPE), before + 1) << what;
    }

    unsigned m_headerSize = 0, m_connType = 0;
    u32      m_key = 0, m_value = 0;
};

// A long header {0, type, u16 size, u32 key, u32 value} padded to `count` bytes.
std::vector<u8> LongHeader (u8 type, u16 size, u32 key, u32 value, unsigned count) {
    std::vector<u8> bytes(count < 12 ? 12 : count, 0xEE);
    bytes[0] = 0;
    bytes[1] = type;
    bytes[2] = (u8)size;
    bytes[3] = (u8)(size >> 8);
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = (u8)(key >> (8 * i));
        bytes[8 + i] = (u8)(value >> (8 * i));
    }
    bytes.resize(count);
    return bytes;
}

} // namespace

TEST_F(ExeConnType, MalformedOrUnknownHeadersAreRefusedAndCounted) {
    // Entries that these headers would name if they were well formed.
    ExeConnHashAddForTest(9, 0, 0x55667788, NotifyA, CONNHASH_FLAGS_IGNORE);
    ExeConnHashAddForTest(7, 0, 0, NotifyB, CONNHASH_FLAGS_IGNORE);

    ExpectRefused({}, "nothing received");
    ExpectRefused(LongHeader(9, 12, 1, 0x55667788, 11), "long header of 11 bytes");
    ExpectRefused(LongHeader(9, 11, 1, 0x55667788, 12), "size field below 12");
    ExpectRefused(LongHeader(9, 13, 1, 0x55667788, 12), "size field above the count");
    ExpectRefused(LongHeader(9, 0x100, 1, 0x55667788, 200), "size field far above the count");
    ExpectRefused({ 8, 1, 2 }, "unknown one-byte type");
    ExpectRefused(LongHeader(9, 12, 1, 0x55667789, 12), "unknown value");
    // A first byte 0 is never a one-byte header, even with fewer than 12 bytes.
    ExpectRefused({ 0, 7 }, "short long header");
}

TEST_F(ExeConnType, KnownHeadersNameTheirNotifyProcedure) {
    ExeConnHashAddForTest(7, 0, 0, NotifyA, CONNHASH_FLAGS_IGNORE);
    ExeConnHashAddForTest(9, 0x11223344, 0x55667788, NotifyB, CONNHASH_FLAGS_IGNORE);
    ExeConnHashAddForTest(9, 0, 0x0000ABCD, NotifyC, CONNHASH_FLAGS_IGNORE);
    int before = ExeGetIoPerfCounter(IOPERF_UNKNOWN_CONN_TYPE);

    EXPECT_EQ(Find({ 7, 0xAA, 0xBB }), NotifyA);
    EXPECT_EQ(m_headerSize, 1u);
    EXPECT_EQ(m_connType, 7u);
    EXPECT_EQ(m_key, 0u);
    EXPECT_EQ(m_value, 0u);

    // The header may be longer than its fixed part and the data may go on after it.
    EXPECT_EQ(Find(LongHeader(9, 16, 0x11223344, 0x55667788, 20)), NotifyB);
    EXPECT_EQ(m_headerSize, 16u);
    EXPECT_EQ(m_connType, 9u);
    EXPECT_EQ(m_key, 0x11223344u);
    EXPECT_EQ(m_value, 0x55667788u);

    // An entry's key 0 matches any key; a set key must be equal.
    EXPECT_EQ(Find(LongHeader(9, 12, 0xDEADBEEF, 0x0000ABCD, 12)), NotifyC);
    EXPECT_EQ(m_key, 0xDEADBEEFu);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_UNKNOWN_CONN_TYPE), before);
    ExpectRefused(LongHeader(9, 12, 0x11223345, 0x55667788, 12), "key differs");
}

TEST_F(ExeConnType, EntriesMustBeIgnoreEntries) {
    EXPECT_ASSERTION(
        {
            ExeConnHashAddForTest(7, 0, 0, NotifyA, 0);
            Find({ 7 });
        },
        "flags & CONNHASH_FLAGS_IGNORE");
}
