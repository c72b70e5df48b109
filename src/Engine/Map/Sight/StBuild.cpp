// StBuild: the sight data built from the props and groundcover: solids and their vertices per model, the placements' footprints in a two-dimensional kd tree, and the three byte arrays written from it.
#include "Engine/Map/Sight/StInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Model/Model.h"

#include <math.h>

// A triple of planes this close to dependent meets in no usable point.
static const double ST_VERTEX_DETERMINANT = 0.01;
// How far outside a plane a vertex may lie and still count as the solid's.
static const double ST_VERTEX_SLACK       = 0.01;
// A node holding this many placements splits for the next small one.
static const unsigned ST_NODE_SPLIT_COUNT = 5;

namespace {

struct BuildSolid {
    u32           flags;
    TArray<Plane> planes;
};

struct BuildModel {
    THashLink             link;
    const wchar_t *       name;             // the first source's
    TArray<BuildSolid *>  solids;
    TArray<Vec3>          vertices;         // model space; empty: the model blocks nothing
    u32                   byteOffset = ~0u;

    const wchar_t * GetString () const { return name; }
    ~BuildModel () {
        for (BuildSolid * solid : solids)
            delete solid;
    }
};

struct BuildPlacement {
    BuildModel * model;
    float        matrix[3][4];      // model to world
    float        footprint[4];      // x0, y0, x1, y1
    i32          id;
    u32          index = ~0u;
};

struct BuildNode {
    float                     rect[4];
    unsigned                  axis;     // 0 x, 1 y
    unsigned                  depth;
    float                     split;
    BuildNode *               children[2] = { nullptr, nullptr };
    TArray<BuildPlacement *>  list;
    u32                       byteOffset = ~0u;

    ~BuildNode () {
        delete children[0];
        delete children[1];
    }
};

struct Build {
    THash<BuildModel>         models { (u32)offsetof(BuildModel, link) };
    TArray<BuildModel *>      modelList;
    TArray<BuildPlacement *>  placements;
    BuildNode *               root = nullptr;

    Build () { models.HashSetSlotCount(8); }
    ~Build () {
        delete root;
        for (BuildPlacement * placement : placements)
            delete placement;
        models.HashClear();
        for (BuildModel * model : modelList)
            delete model;
    }
};

} // namespace

//============================================================================
// Models
//============================================================================
static void ReadSolids (BuildModel * model) {
    HFile file = ModelLoadCollision(model->name, nullptr);
    if (!file)
        return;
    TArray<u8>    flags;
    TArray<u32>   counts;
    TArray<Plane> planes;
    ModelGetCollisionPlanes(file, &flags, &counts, &planes);
    HandleClose(file);
    ASSERT_TEXT(flags.Count() == counts.Count(), "flags.Count() == planeCounts.Count()");
    u64 first = 0;
    for (unsigned i = 0; i < flags.Count(); ++i) {
        if (first + counts[i] > planes.Count()) {
            LogPrint(LOG_ERROR, "Sight: model '%S' lists more planes than it holds", model->name);
            break;
        }
        BuildSolid * solid = new BuildSolid;
        solid->flags       = flags[i] & ST_SOLID_FLAGS;
        solid->planes.Append(planes.Data() + first, counts[i]);
        first += counts[i];
        model->solids.Add(solid);
    }
}

static double Dot (const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static void Cross (const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The corners of the solid: points where three planes meet that no plane
// has outside it. False when there is none.
static bool AddSolidVertices (const BuildSolid & solid, TArray<Vec3> * out) {
    const unsigned count = solid.planes.Count();
    if (count > ST_SOLID_MAX_PLANES)
        return false;
    bool found = false;
    for (unsigned i = 0; i < count; ++i) {
        const Plane & pi = solid.planes[i];
        const double  ni[3] = { pi.nx, pi.ny, pi.nz };
        for (unsigned j = i + 1; j < count; ++j) {
            const Plane & pj = solid.planes[j];
            const double  nj[3] = { pj.nx, pj.ny, pj.nz };
            for (unsigned k = j + 1; k < count; ++k) {
                const Plane & pk = solid.planes[k];
                const double  nk[3] = { pk.nx, pk.ny, pk.nz };
                double jk[3], ki[3], ij[3];
                Cross(nj, nk, jk);
                const double det = Dot(ni, jk);
                if (det >= -ST_VERTEX_DETERMINANT && det <= ST_VERTEX_DETERMINANT)
                    continue;
                Cross(nk, ni, ki);
                Cross(ni, nj, ij);
                double p[3];
                for (unsigned c = 0; c < 3; ++c)
                    p[c] = -(pi.d * jk[c] + pj.d * ki[c] + pk.d * ij[c]) / det;
                bool inside = true;
                for (const Plane & plane : solid.planes) {
                    if (plane.nx * p[0] + plane.ny * p[1] + plane.nz * p[2] + plane.d > ST_VERTEX_SLACK) {
                        inside = false;
                        break;
                    }
                }
                if (inside) {
                    out->Add(Vec3 { (float)p[0], (float)p[1], (float)p[2] });
                    found = true;
                }
            }
        }
    }
    return found;
}

static void FindVertices (BuildModel * model) {
    if (!model->solids.Count())
        return;
    for (const BuildSolid * solid : model->solids) {
        if (solid->planes.Count() > ST_SOLID_MAX_PLANES)
            LogPrint(LOG_ERROR, "Sight: a solid of model '%S' has %u planes; the model blocks nothing", model->name,
                     solid->planes.Count());
        if (!AddSolidVertices(*solid, &model->vertices)) {
            model->vertices.Free();
            return;
        }
    }
}

static BuildModel * FindModel (Build * build, const wchar_t * name) {
    BuildModel * model = build->models.HashFindStrI(name);
    if (model)
        return model;
    model       = new BuildModel;
    model->name = name;
    build->models.HashAdd(model, StrHashI(name));
    build->modelList.Add(model);
    ReadSolids(model);
    FindVertices(model);
    return model;
}

//============================================================================
// The tree
//============================================================================
static float Area (const float rect[4]) {
    return (rect[2] - rect[0]) * (rect[3] - rect[1]);
}

static BuildNode * NewNode (const float rect[4], unsigned axis, unsigned depth) {
    BuildNode * node = new BuildNode;
    for (unsigned i = 0; i < 4; ++i)
        node->rect[i] = rect[i];
    node->axis  = axis;
    node->depth = depth;
    node->split = axis ? (rect[1] + rect[3]) * 0.5f : (rect[0] + rect[2]) * 0.5f;
    return node;
}

static void Insert (BuildNode * node, BuildPlacement * placement);

static void GoDown (BuildNode * node, BuildPlacement * placement) {
    const float low  = placement->footprint[node->axis];
    const float high = placement->footprint[node->axis + 2];
    if (node->split <= low)
        Insert(node->children[1], placement);
    else if (node->split >= high)
        Insert(node->children[0], placement);
    else {
        Insert(node->children[0], placement);
        Insert(node->children[1], placement);
    }
}

static void Split (BuildNode * node) {
    float low[4]  = { node->rect[0], node->rect[1], node->rect[2], node->rect[3] };
    float high[4] = { node->rect[0], node->rect[1], node->rect[2], node->rect[3] };
    low[node->axis + 2] = node->split;
    high[node->axis]    = node->split;
    node->children[0]   = NewNode(low, node->axis ^ 1, node->depth + 1);
    node->children[1]   = NewNode(high, node->axis ^ 1, node->depth + 1);
    TArray<BuildPlacement *> held;
    held.Append(node->list);
    node->list.Free();
    for (BuildPlacement * placement : held)
        GoDown(node, placement);
}

static void Insert (BuildNode * node, BuildPlacement * placement) {
    const bool crowded = node->children[0] || node->list.Count() >= ST_NODE_SPLIT_COUNT;
    if (crowded && node->depth < ST_TREE_MAX_DEPTH && Area(placement->footprint) <= Area(node->rect) * 0.25f) {
        if (!node->children[0])
            Split(node);
        GoDown(node, placement);
    }
    else
        node->list.Add(placement);
}

//============================================================================
// Placements
//============================================================================
static void Footprint (const BuildModel & model, const float m[3][4], float out[4]) {
    out[0] = out[1] = INFINITY;
    out[2] = out[3] = -INFINITY;
    for (const Vec3 & v : model.vertices) {
        const float x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3];
        const float y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3];
        out[0] = x < out[0] ? x : out[0];
        out[1] = y < out[1] ? y : out[1];
        out[2] = x > out[2] ? x : out[2];
        out[3] = y > out[3] ? y : out[3];
    }
}

void StMatrixInvert (const float in[3][4], float out[3][4]) {
    const float a = in[0][0], b = in[0][1], c = in[0][2];
    const float d = in[1][0], e = in[1][1], f = in[1][2];
    const float g = in[2][0], h = in[2][1], i = in[2][2];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (det <= 0.00000001f) {
        MemCopy(out, in, sizeof(float) * 12);
        return;
    }
    const float r = 1.0f / det;
    float       m[3][3] = {
        { (e * i - f * h) * r, (c * h - b * i) * r, (b * f - c * e) * r },
        { (f * g - d * i) * r, (a * i - c * g) * r, (c * d - a * f) * r },
        { (d * h - e * g) * r, (b * g - a * h) * r, (a * e - b * d) * r },
    };
    for (unsigned row = 0; row < 3; ++row) {
        for (unsigned col = 0; col < 3; ++col)
            out[row][col] = m[row][col];
        out[row][3] = -(m[row][0] * in[0][3] + m[row][1] * in[1][3] + m[row][2] * in[2][3]);
    }
}

//============================================================================
// Writing: depth first, the second child's subtree before the first's
//============================================================================
static void AppendU32 (TArray<u8> * out, u32 value) {
    MemCopy(out->GrowBy(4), &value, 4);
}

static void PutU32 (TArray<u8> * out, u32 at, u32 value) {
    MemCopy(out->Data() + at, &value, 4);
}

static void WriteModel (BuildModel * model, TArray<u8> * out) {
    ASSERT_TEXT(model->solids.Count(), "model.solids.Count()");
    model->byteOffset = out->Count();
    AppendU32(out, model->solids.Count());
    u32 solidAt = model->byteOffset + ST_MODEL_HEAD_BYTES + 4 * model->solids.Count();
    for (const BuildSolid * solid : model->solids) {
        AppendU32(out, solidAt);
        solidAt += ST_SOLID_HEAD_BYTES + ST_PLANE_BYTES * solid->planes.Count();
    }
    for (const BuildSolid * solid : model->solids) {
        ASSERT_TEXT(solid->planes.Count(), "solid.planes.Count()");
        AppendU32(out, solid->flags);
        AppendU32(out, solid->planes.Count());
        MemCopy(out->GrowBy(ST_PLANE_BYTES * solid->planes.Count()), solid->planes.Data(),
                ST_PLANE_BYTES * solid->planes.Count());
    }
}

static void WriteModels (BuildNode * node, TArray<u8> * out) {
    for (BuildPlacement * placement : node->list)
        if (placement->model->byteOffset == ~0u)
            WriteModel(placement->model, out);
    for (int c = 1; c >= 0; --c)
        if (node->children[c])
            WriteModels(node->children[c], out);
}

static void WritePlacements (BuildNode * node, TArray<StPlacement> * out) {
    for (BuildPlacement * placement : node->list) {
        if (placement->index != ~0u)
            continue;
        ASSERT_TEXT(placement->model->byteOffset != (unsigned)-1, "placement.model->byteOffset != (unsigned)-1");
        placement->index     = out->Count();
        StPlacement * record = out->GrowBy(1);
        record->model        = placement->model->byteOffset;
        StMatrixInvert(placement->matrix, record->matrix);
        record->id = placement->id;
    }
    for (int c = 1; c >= 0; --c)
        if (node->children[c])
            WritePlacements(node->children[c], out);
}

static void WriteNodes (BuildNode * node, TArray<u8> * out) {
    ASSERT_TEXT(node->byteOffset == (unsigned)-1, "node->byteOffset == (unsigned)-1");
    node->byteOffset = out->Count();
    AppendU32(out, 0);
    AppendU32(out, 0);
    float split = node->split;
    u32   bits;
    MemCopy(&bits, &split, 4);
    AppendU32(out, bits);
    AppendU32(out, node->list.Count());
    for (const BuildPlacement * placement : node->list) {
        ASSERT_TEXT(placement->index != (unsigned)-1, "node.models[i]->index != (unsigned)-1");
        AppendU32(out, placement->index);
    }
    for (int c = 1; c >= 0; --c)
        if (node->children[c])
            WriteNodes(node->children[c], out);
}

static void LinkNodes (const BuildNode * node, TArray<u8> * out) {
    for (unsigned c = 0; c < 2; ++c) {
        if (!node->children[c])
            continue;
        PutU32(out, node->byteOffset + 4 * c, node->children[c]->byteOffset);
        LinkNodes(node->children[c], out);
    }
}

void StBuild (const float rect[4], const TArray<StSource> & sources, TArray<u8> * tree,
              TArray<StPlacement> * placements, TArray<u8> * models) {
    ASSERT(tree && placements && models);
    Build build;
    build.root = NewNode(rect, 0, 0);
    for (const StSource & source : sources) {
        BuildModel * model = FindModel(&build, source.model);
        if (!model->vertices.Count())
            continue;
        BuildPlacement * placement = new BuildPlacement;
        placement->model           = model;
        placement->id              = source.id;
        MathMatrixFromAxes(source.position, source.forward, source.up, source.scale, placement->matrix[0],
                           placement->matrix[1], placement->matrix[2]);
        Footprint(*model, placement->matrix, placement->footprint);
        build.placements.Add(placement);
        Insert(build.root, placement);
    }
    tree->SetCount(0);
    placements->SetCount(0);
    models->SetCount(0);
    WriteModels(build.root, models);
    WritePlacements(build.root, placements);
    WriteNodes(build.root, tree);
    LinkNodes(build.root, tree);
}
