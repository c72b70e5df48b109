// PathRoomFixture: a square room with one door, standing in a yard, as a path map of bands.
#pragma once

#include "PathSearchMaps.h"

#include <vector>

// The yard is 500 x 500 from the origin. The room's walls are a ring 50
// thick: outside 100..400 each way, the floor inside 150..350. The door is
// the cell of the west wall at x 100..150, y 250..300; closed, it is wall.
//
// Bands from the south (runs are the open stretches of a band):
//   y   0..100  yard                      [0, 500]
//   y 100..150  south wall                [0, 100] [400, 500]
//   y 150..250  floor                     [0, 100] [150, 350] [400, 500]
//   y 250..300  door: open                [0, 350] [400, 500]
//               closed                    [0, 100] [150, 350] [400, 500]
//   y 300..350  floor                     [0, 100] [150, 350] [400, 500]
//   y 350..400  north wall                [0, 100] [400, 500]
//   y 400..500  yard                      [0, 500]
// No run meets more than two runs above or below, as in a trapezoidal map.
struct PathTestRoom {
    static constexpr float kYard       = 500.0f;
    static constexpr float kWallOut0   = 100.0f;   // the ring's outer faces
    static constexpr float kWallOut1   = 400.0f;
    static constexpr float kFloor0     = 150.0f;   // its inner faces
    static constexpr float kFloor1     = 350.0f;
    static constexpr float kDoorBottom = 250.0f;
    static constexpr float kDoorTop    = 300.0f;

    static std::vector<PathTestBand> Bands (bool doorOpen) {
        const PathTestRun yard   = { 0.0f, kYard };
        const PathTestRun west   = { 0.0f, kWallOut0 };
        const PathTestRun east   = { kWallOut1, kYard };
        const PathTestRun floor  = { kFloor0, kFloor1 };
        const PathTestRun across = { 0.0f, kFloor1 };   // west yard, door and floor in one
        std::vector<PathTestBand> bands = {
            { 0.0f, kWallOut0, { yard } },
            { kWallOut0, kFloor0, { west, east } },
            { kFloor0, kDoorBottom, { west, floor, east } },
            { kDoorBottom, kDoorTop, { across, east } },
            { kDoorTop, kFloor1, { west, floor, east } },
            { kFloor1, kWallOut1, { west, east } },
            { kWallOut1, kYard, { yard } },
        };
        if (!doorOpen)
            bands[3].runs = { west, floor, east };
        return bands;
    }

    // The door as a prop's path map of its own (plane 1, one cell) in the
    // closed room's doorway: portals join its west side to the yard's run
    // of the door band and its east side to the floor's.
    static void AddWithDoorMap (CPathTestMaps * maps) {
        maps->AddMap(Bands(false));
        maps->AddMap({ { kDoorBottom, kDoorTop, { { kWallOut0, kFloor0 } } } });
        const u32 yardRun  = 6;     // band 3, first run
        const u32 floorRun = 7;     // band 3, second run
        maps->AddPortal(PathTestPortal{ 0, yardRun, 1, 0 });
        maps->AddPortal(PathTestPortal{ 1, 0, 0, floorRun });
    }
};
