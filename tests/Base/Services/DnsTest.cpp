// DnsTest: tests of server host names: numbers, sub-numbers and the flags.
#include "Base/Services/Dns.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <string>

namespace {

std::wstring Name (unsigned base, const wchar_t * prefix, unsigned number, unsigned sub, unsigned flags,
                   unsigned chars = 128) {
    wchar_t  buffer[128];
    unsigned written = DnsNameBuild(base, prefix, number, sub, chars, buffer, flags);
    EXPECT_EQ(written, std::wstring(buffer).size());
    return buffer;
}

} // namespace

TEST(Dns, NameTable) {
    struct {
        unsigned        base;
        const wchar_t * prefix;
        unsigned        number;
        unsigned        sub;
        unsigned        flags;
        const wchar_t * name;
    } const cases[] = {
        { 0, L"a", 3, 1, 0, L"a3.valdren.com" },
        { 0, L"a", 3, 2, 0, L"a3.2.valdren.com" },
        { 0, L"Auth", 1, 1, DNS_NAME_FQDN, L"Auth1.valdren.com." },
        { 0, L"File", 12, 1, DNS_NAME_SUB_NUMBER, L"File12.1.valdren.com" },
        { 1, L"File", 7, 0, DNS_NAME_FQDN | DNS_NAME_SUB_NUMBER, L"File7.0.valdren.net." },
        { 1, L"", 0, 99, 0, L"0.99.valdren.net" },
        // Sub-numbers take at most three characters with their dot.
        { 0, L"Auth", 1, 123, 0, L"Auth1.12.valdren.com" },
    };
    for (const auto & c : cases)
        EXPECT_EQ(Name(c.base, c.prefix, c.number, c.sub, c.flags), c.name);
}

TEST(Dns, CutToTheBuffer) {
    EXPECT_EQ(Name(0, L"Auth", 1, 1, 0, 8), L"Auth1.v");
}

TEST(Dns, UnknownBase) {
    wchar_t buffer[64];
    EXPECT_ASSERTION(DnsNameBuild(2, L"a", 1, 1, arrsize(buffer), buffer, 0),
                     "(unsigned)dnsBase < arrsize(s_dnsBaseNames)");
}
