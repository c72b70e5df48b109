// OccludersInt: the occluder set's records, shared by its files and its tests.
#pragma once

#include "Engine/Map/Occluders/Occluders.h"

struct Occluder {
    u32          id = 0;
    TArray<Vec3> points { 21 };
    Vec3         centre = { 0, 0, 0 };     // the mean of the points
    HGrModel     debugModel = nullptr;
};

// A node of the ball tree: each side holds a pivot and, below it, a child
// whose centres all lie within the side's radius of the pivot's centre.
struct OccluderNode {
    Occluder *     pivot[2]  = { nullptr, nullptr };
    float          radius[2] = { 0, 0 };
    OccluderNode * child[2]  = { nullptr, nullptr };
};

struct OccluderSet {
    TArray<Occluder *> occluders { 64 };    // in file order
    OccluderNode       root;
    u32                dirty = 1;           // the tree misses occluders added since it was built
    u32                debug = 0;
};

// Builds the tree again when occluders were added since it was last built.
void OccludersRebuildTree (OccluderSet * occluders);
// Frees the nodes below the root and leaves the root empty.
void OccludersFreeTree (OccluderSet * occluders);
