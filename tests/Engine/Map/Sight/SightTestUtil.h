// SightTestUtil: the sight tests' shared helpers: layers from chunks and builds, the tree read back, prop model files on disk and an independent clipping of a line against every placement.
#pragma once

#include "Engine/Map/Sight/StInt.h"

#include "Base/Rtl/Mem.h"
#include "Engine/Map/Map.h"
#include "Engine/Model/ModelFileWriter.h"
#include "SightChunkWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdio.h>
#include <string>
#include <vector>

namespace SightTest {

namespace Sw = SightChunkWriter;

inline const u32 kGuid[4] = { 1, 2, 3, 4 };

inline MapParams Params (float x0, float y0, float x1, float y1) {
    MapParams params {};
    params.x0 = x0;
    params.y0 = y0;
    params.x1 = x1;
    params.y1 = y1;
    return params;
}

inline StSight * Import (const std::string & chunk) {
    return StCreateFromBloat(kGuid, Params(0, 0, 1000, 1000), (unsigned)chunk.size(), chunk.data());
}

// The Bloated chunk of a build over the rectangle.
inline std::string BuildChunk (const float rect[4], const TArray<StSource> & sources) {
    TArray<u8>          tree;
    TArray<StPlacement> placements;
    TArray<u8>          models;
    StBuild(rect, sources, &tree, &placements, &models);
    return Sw::Chunk(std::string((const char *)tree.Data(), tree.Count()),
                     std::string((const char *)placements.Data(), placements.Bytes()),
                     std::string((const char *)models.Data(), models.Count()));
}

// A node of the tree bytes, read back.
struct ReadNode {
    u32              offset;
    u32              first;
    u32              second;
    float            split;
    std::vector<u32> placements;
};

inline u32 ReadWord (const u8 * p) {
    u32 value;
    memcpy(&value, p, 4);
    return value;
}

// Every node reachable from the root, depth first, the second child first.
inline std::vector<ReadNode> ReadTree (const TArray<u8> & tree) {
    std::vector<ReadNode> nodes;
    std::vector<u32>      pending = { 0 };
    while (!pending.empty() && tree.Count()) {
        const u32 at = pending.back();
        pending.pop_back();
        const u8 * p = tree.Data() + at;
        ReadNode   node { at, ReadWord(p), ReadWord(p + 4), 0, {} };
        memcpy(&node.split, p + 8, 4);
        for (u32 i = 0; i < ReadWord(p + 12); ++i)
            node.placements.push_back(ReadWord(p + 16 + 4 * i));
        nodes.push_back(node);
        if (node.first)
            pending.push_back(node.first);
        if (node.second)
            pending.push_back(node.second);
    }
    return nodes;
}

// Model files of collision hulls, written where the test runs.
class ModelFolder {
public:
    ModelFolder (const wchar_t * name) : m_folder(TestScratchFolder(name)) {}
    ~ModelFolder () { TestRemoveTree(m_folder); }

    std::wstring Write (const wchar_t * name, const std::vector<ModelFileWriter::Hull> & hulls) {
        const std::wstring path  = m_folder + L"\\" + name;
        const std::string  bytes = ModelFileWriter::File({ ModelFileWriter::HullChunk(hulls) });
        FILE *             out   = _wfopen(path.c_str(), L"wb");
        EXPECT_TRUE(out);
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        return path;
    }

private:
    std::wstring m_folder;
};

inline StSource Source (const std::wstring & model, float x, float y, float z, i32 id = -1, float scale = 1) {
    return StSource { model.c_str(), Vec3 { x, y, z }, Vec3 { 0, 1, 0 }, Vec3 { 0, 0, -1 }, scale, id };
}

//============================================================================
// The line clipped against every solid of every placement, without the tree
//============================================================================
inline Vec3 ToLocal (const float m[3][4], const Vec3 & p) {
    return Vec3 { m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                  m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                  m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3] };
}

// A thin line enters a convex solid where it crosses the last plane it comes
// in through, unless it leaves through another plane first or starts inside.
// A thick one clips against the planes grown by r, and only the planes it
// moves toward cut it; starting inside them stops it at once.
inline bool ClipSolid (const std::vector<Plane> & planes, const Vec3 & a, const Vec3 & b, float r, float * t) {
    const float eps = 0.00000001f;
    float       in = -1, out = 1;
    bool        aOut = false, bOut = false;
    for (Plane p : planes) {
        p.d -= r;
        const float da = p.nx * a.x + p.ny * a.y + p.nz * a.z + p.d;
        const float db = p.nx * b.x + p.ny * b.y + p.nz * b.z + p.d;
        if (da > 0 && db > 0)
            return false;
        aOut = aOut || da > 0;
        bOut = bOut || db > 0;
        if (da < 0 && db < 0)
            continue;
        if (r > 0 && p.nx * (b.x - a.x) + p.ny * (b.y - a.y) + p.nz * (b.z - a.z) >= 0)
            continue;
        if (da > db)
            in = std::max(in, (da - eps) / (da - db));
        else
            out = std::min(out, (da + eps) / (da - db));
    }
    if (!aOut) {
        *t = 0;
        return r > 0;
    }
    if ((in >= out && bOut) || in <= -1)
        return false;
    *t = std::max(in, 0.0f);
    return true;
}

// The solids of a placement's model as the layer's data holds them.
inline std::vector<std::pair<u32, std::vector<Plane>>> Solids (const StData * data, u32 model) {
    std::vector<std::pair<u32, std::vector<Plane>>> solids;
    const u8 * base = data->models.Data();
    for (u32 s = 0; s < ReadWord(base + model); ++s) {
        const u8 *         solid = base + ReadWord(base + model + 4 + 4 * s);
        std::vector<Plane> planes(ReadWord(solid + 4));
        memcpy(planes.data(), solid + 8, planes.size() * sizeof(Plane));
        solids.emplace_back(ReadWord(solid), planes);
    }
    return solids;
}

// Every placement's every counting solid; the smallest contact, or 1. The
// solids are read from the layer's bytes once per model.
class BruteForce {
public:
    explicit BruteForce (const StSight * sight) : m_sight(sight) {
        const StData * data = sight->data;
        for (unsigned i = 0; i < data->placements.Count(); ++i) {
            const u32 model = data->placements[i].model;
            if (!m_models.count(model))
                m_models[model] = Solids(data, model);
        }
    }

    float Line (const Vec3 & a, const Vec3 & b, u32 mask, float r) const {
        const StData * data = m_sight->data;
        float          best = 1;
        mask                = mask ? mask : 8;
        for (unsigned i = 0; i < data->placements.Count(); ++i) {
            const StPlacement & placement = data->placements[i];
            const u32           state     = m_sight->states[i];
            const Vec3          la        = ToLocal(placement.matrix, a);
            const Vec3          lb        = ToLocal(placement.matrix, b);
            for (const auto & solid : m_models.at(placement.model)) {
                if (!(solid.first & mask & 12) || ((solid.first & 1) && state != 1) ||
                    ((solid.first & 2) && state != 2))
                    continue;
                float t;
                if (ClipSolid(solid.second, la, lb, r, &t) && t < best)
                    best = t;
            }
        }
        return best;
    }

private:
    const StSight *                                                    m_sight;
    std::map<u32, std::vector<std::pair<u32, std::vector<Plane>>>>    m_models;
};

} // namespace SightTest
