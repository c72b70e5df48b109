// DiagTestUtil: what the diagnostic tool's tests share: the stand-in tools, the endpoints and the saved log.
#pragma once

#include "Base/Rtl/Product.h"
#include "Net/DiagLib/DiagInt.h"
#include "Net/DiagLib/DiagLibForTest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A name that fails to resolve without asking any name server: the port is
// out of range, so the look-up refuses it before the system's resolver.
#define DIAG_TEST_UNRESOLVED "absent.valdren.net:70000"

inline std::wstring DiagTestFolder () {
    return TestCurrentFolder();
}

inline std::string DiagTestReadFile (const std::wstring & path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline size_t DiagTestCount (const std::string & text, const std::string & part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The saved log's form: no NUL, and every line feed after a carriage return
// and every carriage return before a line feed.
inline void DiagTestExpectFileForm (const std::string & log) {
    EXPECT_EQ(log.find('\0'), std::string::npos);
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i] == '\n') {
            ASSERT_TRUE(i && log[i - 1] == '\r') << "bare line feed at " << i;
        }
        if (log[i] == '\r') {
            ASSERT_TRUE(i + 1 < log.size() && log[i + 1] == '\n') << "bare carriage return at " << i;
        }
    }
}

// Puts the test's route-trace tool into the system folder under the names
// the system lacks, and takes them away again; keeps the tool's endpoints
// and restores them.
class DiagToolFixture : public ::testing::Test {
protected:
    void SetUp () override {
        for (unsigned i = 0; i < PRODUCT_ENDPOINTS; ++i)
            m_endpoints.push_back(ProductGetEndpoint(i));
        wchar_t module[MAX_PATH];
        GetModuleFileNameW(nullptr, module, MAX_PATH);
        std::wstring standIn = module;
        standIn              = standIn.substr(0, standIn.find_last_of(L"\\/") + 1) + L"VdTestDiagTool.exe";
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        for (const wchar_t * name : { L"tracert.exe", L"pathping.exe" }) {
            std::wstring target = std::wstring(system) + L"\\" + name;
            if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
                continue;
            ASSERT_TRUE(CopyFileW(standIn.c_str(), target.c_str(), TRUE)) << GetLastError();
            m_placed.push_back(target);
        }
    }
    void TearDown () override {
        for (const std::wstring & path : m_placed)
            DeleteFileW(path.c_str());
        for (unsigned i = 0; i < PRODUCT_ENDPOINTS; ++i)
            ProductSetEndpoint(i, m_endpoints[i].c_str());
        ExeAddrSetHostTable(nullptr);
        DiagSetConnectPortsForTest(0, 0);
        SetEnvironmentVariableA("VD_DIAG_TOOL_HOLD", nullptr);
        SetEnvironmentVariableA("VD_DIAG_TOOL_EXIT", nullptr);
    }

    // Every host of the tool fails at once, but the route-test host, which
    // the host table answers.
    void QuickHosts (const char * routeHost) {
        for (unsigned which : { PRODUCT_ENDPOINT_DIAG_ADDRESS, PRODUCT_ENDPOINT_DIAG_SERVER,
                                PRODUCT_ENDPOINT_DIAG_FILE_SERVER, PRODUCT_ENDPOINT_DIAG_AUTH_SERVER,
                                PRODUCT_ENDPOINT_DIAG_PORTAL })
            ProductSetEndpoint(which, DIAG_TEST_UNRESOLVED);
        ProductSetEndpoint(PRODUCT_ENDPOINT_DIAG_ROUTE, routeHost);
    }

    std::vector<std::string>  m_endpoints;
    std::vector<std::wstring> m_placed;
};
