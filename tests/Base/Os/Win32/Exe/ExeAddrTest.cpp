// ExeAddrTest: tests of network addresses, the host table and host-name look-up.
// Parsing and printing, the record's bytes, host-table matching, look-ups on the "ExeLookup" thread and cancelling.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "TestUtil.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

std::wstring AddrText (const ExeAddr & addr) {
    wchar_t text[EXE_ADDR_STRING_CHARS];
    ExeAddrToString(&addr, text, arrsize(text), EXE_ADDR_FORMAT_IP_PORT);
    return text;
}

} // namespace

//============================================================================
// Parsing and printing
//============================================================================
TEST(ExeAddrFromString, ParsesAndRefusesAsTheFormSays) {
    struct Case {
        const wchar_t * text;
        unsigned        defaultPort;
        const wchar_t * expected;   // null: refused
    };
    static const Case cases[] = {
        { L"10.1", 6112, L"10.1.0.0:6112" },               // missing trailing numbers are 0
        { L"1.2.3", 80, L"1.2.3.0:80" },
        { L"1.2.3.4.5", 6112, nullptr },                   // five numbers
        { L"0", 6112, nullptr },                           // the address 0
        { L"0.0.0.0:80", 6112, nullptr },
        { L"127.0.0.1:0", 6112, nullptr },                 // port 0 after the colon
        { L"0x7f.0.0.1:80", 6112, L"127.0.0.1:80" },       // C base prefixes
        { L"010.0.0.1", 6112, L"8.0.0.1:6112" },
        { L"1.2.3.4:0x50", 6112, L"1.2.3.4:80" },
        { L" \t\r\n127.0.0.1", 6112, L"127.0.0.1:6112" },  // leading white space
        { L"127.0.0.1 \t", 6112, L"127.0.0.1:6112" },
        { L"255.255.255.255:65535", 1, L"255.255.255.255:65535" },
        { L"256.0.0.1", 6112, nullptr },                   // a number above 255
        { L"1.2.3.0400", 6112, nullptr },
        { L"1.2.3.99999999999999999999", 6112, nullptr },  // long enough to overflow a word
        { L"1.2.3.4:65536", 6112, nullptr },
        { L"1.2.3.4:99999999999999999999", 6112, nullptr },
        { L"1.2.3.4", 0, nullptr },                        // the default port too must be 1..65535
        { L"1.2.3.4", 65536, nullptr },
        { L"1.2.3.4:", 6112, nullptr },                    // a colon with no number
        { L"1.2.3.4:x", 6112, nullptr },
        { L"1.2.3.4:80 junk", 6112, nullptr },             // words after the address
        { L"1.2.3.4 5", 6112, nullptr },
        { L"1.2.3.4x", 6112, nullptr },
        { L"1..2", 6112, nullptr },                        // each number starts with a digit
        { L"1.2.", 6112, nullptr },
        { L".1.2.3", 6112, nullptr },
        { L"+1.2.3.4", 6112, nullptr },
        { L"0x.1.2.3", 6112, nullptr },
        { L"08.1.2.3", 6112, nullptr },                    // not an octal digit
        { L"auth.valdren.com", 6112, nullptr },
        { L"", 6112, nullptr },
    };
    for (const Case & c : cases) {
        ExeAddr addr;
        MemSet(&addr, 0xCC, sizeof(addr));
        bool parsed = ExeAddrFromString(&addr, c.text, c.defaultPort);
        SCOPED_TRACE(testing::Message() << "text \"" << std::string(c.text, c.text + StrLen(c.text)) << "\"");
        if (!c.expected) {
            EXPECT_FALSE(parsed);
            static const ExeAddr zero = {};
            EXPECT_EQ(0, memcmp(&addr, &zero, sizeof(addr))) << "a refused text leaves the address zeroed";
            continue;
        }
        ASSERT_TRUE(parsed);
        EXPECT_EQ(EXE_ADDR_FAMILY_INET, addr.family);
        EXPECT_EQ(std::wstring(c.expected), AddrText(addr));
    }
}

TEST(ExeAddrFromString, RecordHoldsPortAndAddressInNetworkOrder) {
    ExeAddr addr;
    ASSERT_TRUE(ExeAddrFromString(&addr, L"127.0.0.1:6112", 80));
    static const u8 expected[24] = { 0x02, 0x00, 0x17, 0xE0, 0x7F, 0x00, 0x00, 0x01 };
    EXPECT_EQ(0, memcmp(&addr, expected, sizeof(expected)));
    EXPECT_EQ(6112u, ExeAddrGetPort(&addr));
}

TEST(ExeAddrFromString, NullArgumentsAreFatal) {
    ExeAddr addr;
    EXPECT_ASSERTION(ExeAddrFromString(nullptr, L"1.2.3.4", 80), "addr");
    EXPECT_ASSERTION(ExeAddrFromString(&addr, nullptr, 80), "str");
}

TEST(ExeAddrToString, WritesBothFormatsWithinTheirSize) {
    ExeAddr addr;
    ASSERT_TRUE(ExeAddrFromString(&addr, L"192.168.10.200:443", 80));
    wchar_t text[EXE_ADDR_STRING_CHARS];
    ExeAddrToString(&addr, text, arrsize(text), EXE_ADDR_FORMAT_IP);
    EXPECT_STREQ(L"192.168.10.200", text);

    ASSERT_TRUE(ExeAddrFromString(&addr, L"255.255.255.255:65535", 80));
    ExeAddrToString(&addr, text, arrsize(text), EXE_ADDR_FORMAT_IP_PORT);
    EXPECT_STREQ(L"255.255.255.255:65535", text);
    // A short buffer cuts and terminates.
    wchar_t small[6];
    ExeAddrToString(&addr, small, arrsize(small), EXE_ADDR_FORMAT_IP_PORT);
    EXPECT_STREQ(L"255.2", small);

    EXPECT_ASSERTION(ExeAddrToString(&addr, text, arrsize(text), 2), "format < arrsize(s_fmts)");
    EXPECT_ASSERTION(ExeAddrToString(&addr, nullptr, 0, EXE_ADDR_FORMAT_IP), "str");
}

TEST(ExeAddrCompare, OrdersByStoredAddressThenStoredPort) {
    ExeAddr a, b, c;
    ASSERT_TRUE(ExeAddrFromString(&a, L"10.0.0.1:80", 1));
    ASSERT_TRUE(ExeAddrFromString(&b, L"10.0.0.1:81", 1));
    ASSERT_TRUE(ExeAddrFromString(&c, L"10.0.0.2:80", 1));
    EXPECT_EQ(0, ExeAddrCompare(&a, &a));
    // Ports compare as stored: 80 and 81 differ in the second byte, stored high.
    EXPECT_EQ((int)a.port - (int)b.port, ExeAddrCompare(&a, &b));
    EXPECT_LT(ExeAddrCompare(&a, &b), 0);
    // Addresses compare as the stored word: on this little-endian machine the
    // last dotted number is the most significant byte of it.
    EXPECT_EQ(-1, ExeAddrCompare(&a, &c));
    EXPECT_EQ(1, ExeAddrCompare(&c, &b));
    ExeAddr d;
    ASSERT_TRUE(ExeAddrFromString(&d, L"11.0.0.1:80", 1));
    // 10.0.0.2 stores as 0x0200000A, 11.0.0.1 as 0x0100000B: not the dotted order.
    EXPECT_EQ(1, ExeAddrCompare(&c, &d));

    EXPECT_TRUE(ExeAddrIpEqual(&a, &b));
    EXPECT_FALSE(ExeAddrIpEqual(&a, &c));
    ExeAddrSetPort(&a, 0xABCD);
    EXPECT_EQ(0xABCDu, ExeAddrGetPort(&a));
    EXPECT_EQ(0, memcmp(&a.port, "\xAB\xCD", 2));
}

//============================================================================
// The host table
//============================================================================
TEST(ExeAddrHostTable, MatchesNamesWildcardsAndSkipsMalformedEntries) {
    static const wchar_t table[] =
        L" auth1.valdren.com = 127.0.0.2 ;;"
        L"bad entry;"
        L"port.example=1.2.3.4:80;"
        L"*.valdren.net.=127.0.0.3;"
        L"fqdn.example.=0x7f.0.0.4;"
        L"zero.example=0.0.0.0;"
        L"auth1.valdren.com=127.0.0.9;";
    struct Case {
        const char * name;
        const char * expected;   // null: not in the table
    };
    static const Case cases[] = {
        { "auth1.valdren.com", "127.0.0.2" },
        { "AUTH1.Valdren.COM.", "127.0.0.2" },     // no case, no final dot; the first entry wins
        { "file7.valdren.net", "127.0.0.3" },
        { "a.b.valdren.net.", "127.0.0.3" },
        { "valdren.net", nullptr },                // a wildcard needs a label in front
        { "xvaldren.net", nullptr },
        { "fqdn.example", "127.0.0.4" },
        { "port.example", nullptr },               // malformed entries never match
        { "zero.example", nullptr },
        { "bad entry", nullptr },
        { "auth1.valdren.co", nullptr },
        { "", nullptr },
        { ".", nullptr },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        u32 found = ExeAddrHostTableFind(table, c.name);
        if (!c.expected) {
            EXPECT_EQ(0u, found);
            continue;
        }
        ExeAddr addr = {};
        addr.address = found;
        wchar_t text[EXE_ADDR_STRING_CHARS];
        ExeAddrToString(&addr, text, arrsize(text), EXE_ADDR_FORMAT_IP);
        EXPECT_EQ(std::string(c.expected), std::string(text, text + StrLen(text)));
    }
    EXPECT_EQ(0u, ExeAddrHostTableFind(nullptr, "auth1.valdren.com"));
    EXPECT_EQ(0u, ExeAddrHostTableFind(L"", "auth1.valdren.com"));
}

TEST(ExeAddrHostTable, CheckLogsEachMalformedEntryAsAnError) {
    CTestLogCapture capture;
    EXPECT_TRUE(ExeAddrHostTableCheck(L"a.example=1.2.3.4; ;*.b.example=5.6.7.8;"));
    EXPECT_TRUE(ExeAddrHostTableCheck(L""));
    EXPECT_EQ(0, capture.Count(L"host table"));
    EXPECT_FALSE(ExeAddrHostTableCheck(L"a.example=1.2.3.4;noequals;b=300.1.1.1;=1.2.3.4;c d=1.2.3.4"));
    EXPECT_EQ(4, capture.Count(L"host table entry refused"));
    EXPECT_EQ(1, capture.Count(L"'b=300.1.1.1'"));
    for (const wchar_t * text : { L"'noequals'", L"'=1.2.3.4'", L"'c d=1.2.3.4'" })
        EXPECT_EQ(1, capture.Count(text));
}

TEST(ExeAddrHostTable, TooLongATableIsRefusedWhole) {
    CTestLogCapture capture;
    std::wstring table = L"long.example=127.0.0.7;";
    while (table.size() < EXE_HOST_TABLE_CHARS)
        table += L"x.example=127.0.0.8;";
    ExeAddrSetHostTable(table.c_str());
    EXPECT_EQ(1, capture.Count(L"host table refused"));
    ExeAddrSetHostTable(L"");
}

//============================================================================
// Look-ups
//============================================================================
namespace {

struct LookupResult {
    std::wstring         name;
    std::wstring         thread;
    std::vector<ExeAddr> addrs;
};

// Collects what the look-up procedures deliver; signals once `expected` have come.
struct LookupCollector {
    std::mutex                lock;
    std::vector<LookupResult> results;
    unsigned                  expected = 0;
    HANDLE                    done     = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    ~LookupCollector () { CloseHandle(done); }

    bool Wait () { return WaitForSingleObject(done, 20000) == WAIT_OBJECT_0; }
};

std::wstring CurrentThreadName () {
    struct Find {
        DWORD        id;
        std::wstring name;
    } find = { GetCurrentThreadId(), L"" };
    ExeThreadRegistryLock();
    ExeThreadForEach(
        [](void * param, ExeThreadRec * rec) {
            Find * f = (Find *)param;
            if (GetThreadId((HANDLE)rec->thread) == f->id)
                f->name = rec->name;
        },
        &find);
    ExeThreadRegistryUnlock();
    return find.name;
}

void CollectLookup (void * param, const wchar_t * name, unsigned addrCount, const ExeAddr addrs[]) {
    LookupCollector * collector = (LookupCollector *)param;
    LookupResult      result;
    result.name   = name;
    result.thread = CurrentThreadName();
    result.addrs.assign(addrs, addrs + addrCount);
    std::lock_guard<std::mutex> lock(collector->lock);
    collector->results.push_back(result);
    if (collector->results.size() == collector->expected)
        SetEvent(collector->done);
}

// A second procedure, so that cancelling one can be told from the other.
void CollectLookupOther (void * param, const wchar_t * name, unsigned addrCount, const ExeAddr addrs[]) {
    CollectLookup(param, name, addrCount, addrs);
}

// Holds the look-up thread until released, so that look-ups stay pending.
struct LookupGate {
    HANDLE entered  = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~LookupGate () {
        CloseHandle(entered);
        CloseHandle(released);
    }
};

void HoldLookupThread (void * param, const wchar_t *, unsigned, const ExeAddr *) {
    LookupGate * gate = (LookupGate *)param;
    SetEvent(gate->entered);
    WaitForSingleObject(gate->released, 20000);
}

class ExeAddrLookupTest : public ::testing::Test {
protected:
    void SetUp () override {
        ExeAddrSetHostTable(L"auth1.valdren.com=127.0.0.2;*.valdren.net=127.0.0.3");
    }
    void TearDown () override { ExeAddrSetHostTable(L""); }
};

std::wstring LookupAddrText (const ExeAddr & addr) {
    return AddrText(addr);
}

} // namespace

TEST_F(ExeAddrLookupTest, ResolvesOnTheLookupThreadWithThePortOfTheName) {
    int pendingBefore = ExeGetIoPerfCounter(IOPERF_LOOKUPS_PENDING);
    int startedBefore = ExeGetIoPerfCounter(IOPERF_LOOKUPS_STARTED);

    struct Case {
        const wchar_t * name;
        unsigned        defaultPort;
        const wchar_t * expected;   // null: no addresses
    };
    static const Case cases[] = {
        { L"127.0.0.1:6112", 80, L"127.0.0.1:6112" },        // the suffix sets the port
        { L"10.20.30.40", 443, L"10.20.30.40:443" },         // a dotted name resolves to itself
        { L"10.20.30.41:0", 443, L"10.20.30.41:443" },       // port 0 keeps the default
        { L"AUTH1.valdren.com.", 6112, L"127.0.0.2:6112" },  // the host table
        { L"file7.valdren.net:6113", 6112, L"127.0.0.3:6113" },
        { L":6112", 80, nullptr },                           // no name
        { L"", 80, nullptr },
        { L"auth1.valdren.com:70000", 80, nullptr },         // a port out of range
    };
    LookupCollector collector;
    collector.expected = arrsize(cases);
    std::vector<u32> cancelIds;
    for (const Case & c : cases) {
        u32 cancelId = 0;
        ExeAddrLookup(&cancelId, CollectLookup, c.name, c.defaultPort, &collector);
        cancelIds.push_back(cancelId);
    }
    ASSERT_TRUE(collector.Wait());

    for (size_t i = 0; i < cancelIds.size(); ++i) {
        EXPECT_EQ(1u, cancelIds[i] & 1) << "cancel ids are odd";
        if (i) {
            EXPECT_EQ(cancelIds[i - 1] + 2, cancelIds[i]);
        }
    }
    std::lock_guard<std::mutex> lock(collector.lock);
    ASSERT_EQ(arrsize(cases), collector.results.size());
    for (const Case & c : cases) {
        const LookupResult * result = nullptr;
        for (const LookupResult & r : collector.results)
            if (r.name == c.name)
                result = &r;
        ASSERT_TRUE(result) << "no call for a name as asked";
        EXPECT_EQ(L"ExeLookup", result->thread);
        if (!c.expected) {
            EXPECT_TRUE(result->addrs.empty());
            continue;
        }
        ASSERT_EQ(1u, result->addrs.size());
        EXPECT_EQ(std::wstring(c.expected), LookupAddrText(result->addrs[0]));
        static const u8 zero[16] = {};
        EXPECT_EQ(0, memcmp(result->addrs[0].zero, zero, sizeof(zero)));
    }
    EXPECT_EQ(pendingBefore, ExeGetIoPerfCounter(IOPERF_LOOKUPS_PENDING));
    EXPECT_EQ(startedBefore + (int)arrsize(cases), ExeGetIoPerfCounter(IOPERF_LOOKUPS_STARTED));
}

TEST_F(ExeAddrLookupTest, CancelCallsEachPendingProcedureOnceWithNoAddresses) {
    LookupGate gate;
    LookupCollector held;
    ExeAddrLookup(nullptr, HoldLookupThread, L"auth1.valdren.com", 80, &gate);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(gate.entered, 20000));

    // The thread is held: these stay pending, some with the system's resolver,
    // some answered by the host table.
    LookupCollector cancelled;
    cancelled.expected = 4;
    LookupCollector kept;
    kept.expected = 2;
    u32 ids[4];
    ExeAddrLookup(&ids[0], CollectLookup, L"127.0.0.1", 80, &cancelled);
    ExeAddrLookup(&ids[1], CollectLookup, L"auth1.valdren.com", 80, &cancelled);
    ExeAddrLookup(&ids[2], CollectLookup, L"a.valdren.net", 80, &cancelled);
    ExeAddrLookup(&ids[3], CollectLookupOther, L"127.0.0.5", 80, &kept);
    u32 otherId;
    ExeAddrLookup(&otherId, CollectLookupOther, L"b.valdren.net", 80, &kept);
    u32 singleId;
    ExeAddrLookup(&singleId, CollectLookupOther, L"c.valdren.net", 80, &cancelled);

    ExeAddrLookupCancel(CollectLookup, 0);
    ExeAddrLookupCancel(CollectLookupOther, singleId);
    // Cancelling again, or a procedure with nothing pending, changes nothing.
    ExeAddrLookupCancel(CollectLookup, 0);
    ExeAddrLookupCancel(CollectLookupOther, ids[0]);
    SetEvent(gate.released);

    ASSERT_TRUE(cancelled.Wait());
    ASSERT_TRUE(kept.Wait());
    // Anything delivered twice would have come by now, behind the others.
    LookupCollector last;
    last.expected = 1;
    ExeAddrLookup(nullptr, CollectLookup, L"auth1.valdren.com", 80, &last);
    ASSERT_TRUE(last.Wait());

    std::lock_guard<std::mutex> lock1(cancelled.lock);
    std::lock_guard<std::mutex> lock2(kept.lock);
    EXPECT_EQ(4u, cancelled.results.size());
    for (const LookupResult & r : cancelled.results)
        EXPECT_TRUE(r.addrs.empty()) << std::string(r.name.begin(), r.name.end());
    ASSERT_EQ(2u, kept.results.size());
    for (const LookupResult & r : kept.results)
        EXPECT_EQ(1u, r.addrs.size()) << std::string(r.name.begin(), r.name.end());
    std::lock_guard<std::mutex> lock3(last.lock);
    EXPECT_EQ(1u, last.results.size());
}

// This process's look-up window: other test processes running at the same
// time (the network client's tests, the program itself) have their own.
static HWND OwnLookupWindow () {
    for (HWND window = nullptr;;) {
        window = FindWindowExW(HWND_MESSAGE, window, L"IoLookupWnd", L"IoLookupWnd");
        if (!window)
            return nullptr;
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid == GetCurrentProcessId())
            return window;
    }
}

TEST_F(ExeAddrLookupTest, ThreadEndFailsWhatIsPendingAndLookupsStartAgain) {
    LookupGate gate;
    ExeAddrLookup(nullptr, HoldLookupThread, L"auth1.valdren.com", 80, &gate);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(gate.entered, 20000));

    // The quit message goes to the held thread's window ahead of the two
    // completions, so the thread ends with both still pending.
    HWND window = OwnLookupWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(PostMessageW(window, WM_APP, 0, 0));
    LookupCollector collector;
    collector.expected = 2;
    ExeAddrLookup(nullptr, CollectLookup, L"a.valdren.net", 80, &collector);
    ExeAddrLookup(nullptr, CollectLookup, L"127.0.0.1", 80, &collector);
    SetEvent(gate.released);
    ASSERT_TRUE(collector.Wait());
    ExeAddrLookupShutdown(EXE_SHUTDOWN_TIMEOUT_MS);
    EXPECT_FALSE(OwnLookupWindow());
    {
        std::lock_guard<std::mutex> lock(collector.lock);
        ASSERT_EQ(2u, collector.results.size());
        for (const LookupResult & r : collector.results) {
            EXPECT_TRUE(r.addrs.empty());
            EXPECT_EQ(L"ExeLookup", r.thread);
        }
    }

    LookupCollector again;
    again.expected = 1;
    ExeAddrLookup(nullptr, CollectLookup, L"a.valdren.net", 80, &again);
    ASSERT_TRUE(again.Wait());
    std::lock_guard<std::mutex> lock(again.lock);
    ASSERT_EQ(1u, again.results[0].addrs.size());
    EXPECT_EQ(L"127.0.0.3:80", LookupAddrText(again.results[0].addrs[0]));
}

TEST(ExeAddrLookupSetting, HostTableComesFromTheEnvironmentUnlessSet) {
    // A fresh process: its first look-up reads the setting.
    EXPECT_EXIT(
        {
            SetEnvironmentVariableW(EXE_HOST_TABLE_ENV, L"bad;*.svc.example=127.0.0.9");
            LookupCollector collector;
            collector.expected = 1;
            ExeAddrLookup(nullptr, CollectLookup, L"auth.svc.example:7000", 80, &collector);
            if (!collector.Wait())
                exit(2);
            std::lock_guard<std::mutex> lock(collector.lock);
            if (collector.results[0].addrs.size() != 1)
                exit(3);
            exit(LookupAddrText(collector.results[0].addrs[0]) == L"127.0.0.9:7000" ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            SetEnvironmentVariableW(EXE_HOST_TABLE_ENV, L"*.svc.example=127.0.0.9");
            ExeAddrSetHostTable(L"auth.svc.example=127.0.0.10");
            LookupCollector collector;
            collector.expected = 1;
            ExeAddrLookup(nullptr, CollectLookup, L"auth.svc.example", 80, &collector);
            if (!collector.Wait())
                exit(2);
            std::lock_guard<std::mutex> lock(collector.lock);
            exit(collector.results[0].addrs.size() == 1 &&
                         LookupAddrText(collector.results[0].addrs[0]) == L"127.0.0.10:80"
                     ? 0
                     : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ExeAddrLookupArgs, NullProcedureOrNameIsFatal) {
    LookupCollector collector;
    EXPECT_ASSERTION(ExeAddrLookup(nullptr, nullptr, L"a", 80, &collector), "lookupProc");
    EXPECT_ASSERTION(ExeAddrLookup(nullptr, CollectLookup, nullptr, 80, &collector), "name");
}
