// PropsTestFixture: the props tests' shared steps: name lists, prop model files on disk, the import and the bloat over written chunks.
#pragma once

#include "Engine/Map/Props/PropsInt.h"

#include "PropsChunkWriter.h"
#include "TestUtil.h"
#include "../../Model/ModelFileWriter.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace PropsTest {

// A point of a model's outline as the model file stores it.
struct Outline {
    u32   id;
    u32   flags;
    u32   portal;
    u32   secondId;
    float x, y, z;
};

inline u32 FloatBits (float f) {
    u32 bits;
    memcpy(&bits, &f, 4);
    return bits;
}

// A model's collision data file: its outline and, unless null, its
// collision list of {key, value} entries.
inline std::string ModelBytes (const std::vector<Outline> & outline,
                               const std::vector<std::pair<u32, float>> * list) {
    namespace Cw = ModelFileWriter;
    std::vector<std::vector<uint32_t>> records;
    for (const Outline & o : outline)
        records.push_back({ o.id | o.flags << 8 | o.portal << 16 | o.secondId << 24, FloatBits(o.x), FloatBits(o.y),
                            FloatBits(o.z) });
    std::vector<Cw::Chunk> chunks;
    if (!records.empty())
        chunks.push_back(Cw::ListChunk(4004, 2, records));
    if (list) {
        std::vector<std::vector<uint32_t>> entries;
        for (const auto & e : *list)
            entries.push_back({ e.first, FloatBits(e.second), 0, 0 });
        chunks.push_back(Cw::ListChunk(4007, 1, entries));
    }
    return Cw::File(chunks);
}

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
    std::u16string Model (const char * name, const std::vector<Outline> & outline,
                          const std::vector<std::pair<u32, float>> * list) {
        std::wstring path = m_folder + L"\\" + std::wstring(name, name + strlen(name));
        const std::string bytes = ModelBytes(outline, list);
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
