// ZonesTestFixture: the zones tests' shared steps: the map's parameters, the import and the bloat over written chunks, and the log they leave.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTestBackend.h"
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

// Level-0 grass (definition 1, each slot's far corner) over one square
// zone, its variants named in the model list with the given size codes.
inline ZnWChunk GrassChunk (const std::vector<std::u16string> & names, const std::vector<std::array<u32, 2>> & list,
                            float x0, float y0, float x1, float y1) {
    ZnWChunk chunk;
    ZnWDef   def;
    def.id = 1;
    ZnWModel grass;
    grass.size      = 5;
    grass.pattern   = 4;
    grass.names     = names;
    def.models      = { grass };
    chunk.defs      = { def };
    chunk.modelList = list;
    chunk.zones     = { ZnWChunk::Square(1, x0, y0, x1, y1) };
    return chunk;
}

// The Bloated bytes of a Stripped chunk, or "<failed>".
inline std::string Bloat (const std::string & chunk) {
    TArray<u8> out;
    if (!ZnDataBloat(Params(), (unsigned)chunk.size(), chunk.data(), &out))
        return "<failed>";
    return std::string((const char *)out.Data(), out.Count());
}

// The default device the clusters ask for its capabilities: the null
// back-end behind a recording one, which answers metric 19 as the test sets
// it (0 unless set: the clusters take their plain material).
class ZonesTestDevice {
public:
    ZonesTestDevice () {
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        if (!m_device)
            return;
        GrDeviceSetDefault(m_device);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceValidate(m_device);
    }
    ~ZonesTestDevice () {
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
    }
    ZonesTestDevice (const ZonesTestDevice &)             = delete;
    ZonesTestDevice & operator= (const ZonesTestDevice &) = delete;

    void Metric (u32 metric, u32 value) {
        typedef void (*SetMetric)(u32, u32, u32, u32, bool);
        ((SetMetric)backend.upcalls->entry[GR_UPCALL_SET_MODE_METRIC])(GrDeviceLookup(m_device)->m_id,
                                                                       GR_MODE_WINDOWED, metric, value, false);
    }

    GrTestBackend::Backend backend;
    HGrDevice              m_device = nullptr;
};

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

    ZonesTestDevice      m_gr;
    std::vector<CZones *> m_made;
    std::wstring          m_deps;     // names stay while the zones hold their pointers
    std::string           m_bloated;
    CTestLogCapture       m_log;
};

} // namespace ZonesTest
