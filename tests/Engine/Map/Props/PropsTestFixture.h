// PropsTestFixture: the props tests' shared steps: name lists, prop model files on disk, the import and the bloat over written chunks.
#pragma once

#include "Engine/Map/Props/PropsInt.h"

#include "PropsChunkWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace PropsTest {

typedef PropWOutline Outline;

inline std::wstring Wide (const std::u16string & text) {
    return std::wstring(text.begin(), text.end());
}

inline MapParams Params () {
    MapParams params;
    memset(&params, 0, sizeof(params));
    params.x0 = -6144;
    params.y0 = -6144;
    params.x1 = 6144;
    params.y1 = 6144;
    return params;
}

inline PrProps * Import (const std::string & chunk, const std::wstring & names, unsigned keep) {
    return PrDataImport(Params(), (unsigned)chunk.size(), chunk.data(), names.empty() ? nullptr : names.c_str(), keep);
}

// The Bloated bytes, or "<failed>".
inline std::string Bloat (const std::string & chunk, const std::wstring & names) {
    TArray<u8> out;
    if (!PrDataBloat(Params(), (unsigned)chunk.size(), chunk.data(), names.empty() ? nullptr : names.c_str(), nullptr,
                     &out))
        return "<failed>";
    return std::string((const char *)out.Data(), out.Count());
}

// Prop model files in a scratch folder of the working folder.
class PropsFixture : public ::testing::Test {
protected:
    void SetUp () override { m_folder = TestScratchFolder(L"PropsModels"); }
    void TearDown () override { TestRemoveTree(m_folder); }

    // Writes the model file and gives its name.
    std::u16string Model (const char * name, const std::vector<PropWOutline> & outline,
                          const std::vector<std::pair<u32, float>> * list) {
        std::wstring path = m_folder + L"\\" + std::wstring(name, name + strlen(name));
        const std::string bytes = PropWModel(outline, list);
        FILE * out = _wfopen(path.c_str(), L"wb");
        EXPECT_TRUE(out);
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        return std::u16string(path.begin(), path.end());
    }
    std::wstring Names (const std::vector<std::u16string> & names) { return Wide(PropWNames(names)); }

    // The Stripped chunk bloated and imported again with its build data.
    PrProps * BloatAndImport (const PropWChunk & chunk, const std::wstring & names) {
        m_bloated = Bloat(chunk.Build(), names);
        EXPECT_NE(m_bloated, "<failed>");
        return m_bloated == "<failed>" ? nullptr : Import(m_bloated, names, 1);
    }

    std::wstring m_folder;
    std::string  m_bloated;
};

} // namespace PropsTest
