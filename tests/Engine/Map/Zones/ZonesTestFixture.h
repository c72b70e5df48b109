// ZonesTestFixture: the zones tests' shared steps: the map's parameters, the import and the bloat over written chunks, and the log they leave.
#pragma once

#include "Engine/Map/Map.h"
#include "Engine/Map/Zones/ZnInt.h"
#include "Engine/Map/Zones/ZonesForTest.h"

#include "ZonesWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

namespace ZonesTest {

// A square map about the origin.
inline MapParams Params (float half = 6144) {
    MapParams params;
    memset(&params, 0, sizeof(params));
    params.x0 = -half;
    params.y0 = -half;
    params.x1 = half;
    params.y1 = half;
    return params;
}

inline std::wstring Wide (const std::u16string & text) {
    return std::wstring(text.begin(), text.end());
}

// The Bloated bytes of a Stripped chunk, or "<failed>".
inline std::string Bloat (const std::string & chunk) {
    TArray<u8> out;
    if (!ZnDataBloat(Params(), (unsigned)chunk.size(), chunk.data(), &out))
        return "<failed>";
    return std::string((const char *)out.Data(), out.Count());
}

class ZonesFixture : public ::testing::Test {
protected:
    void TearDown () override {
        for (CZones * zones : m_made)
            ZnDestroy(zones);
        ZnSetDensity(1);
    }

    CZones * Import (const std::string & bytes, const std::u16string & deps) {
        m_deps          = Wide(deps);
        CZones * zones  = ZnCreateFromBloat(Params(), 0, (unsigned)bytes.size(), bytes.empty() ? nullptr : bytes.data(),
                                            m_deps.c_str());
        if (zones)
            m_made.push_back(zones);
        return zones;
    }
    CZones * Import (const ZnWChunk & chunk) { return Import(chunk.Build(), chunk.Deps()); }
    // Stripped, bloated, then imported with the chunk's names.
    CZones * BloatAndImport (const ZnWChunk & chunk) {
        m_bloated = Bloat(chunk.Build());
        if (m_bloated == "<failed>")
            return nullptr;
        return Import(m_bloated, chunk.Deps());
    }

    std::vector<CZones *> m_made;
    std::wstring          m_deps;     // names stay while the zones hold their pointers
    std::string           m_bloated;
    CTestLogCapture       m_log;
};

} // namespace ZonesTest
