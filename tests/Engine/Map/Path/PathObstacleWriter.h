// PathObstacleWriter: the tests' own writer of the obstacle grid section, byte by byte from its layout.
#pragma once

#include <stdint.h>
#include <string.h>
#include <vector>

struct TestObstacleCell {
    uint8_t  count;
    uint16_t first;
};

struct TestObstacle {
    float x, y, radius;
};

// u16 width, u16 height, u16 obstacle count, width x height cells of
// {u8 count, u16 first}, then the obstacles as three f32 each; little-endian,
// no padding. The counts are written as given, so that a test can make them lie.
inline std::vector<uint8_t> TestObstacleSection (uint16_t width, uint16_t height, uint16_t obstacleCount,
                                                 const std::vector<TestObstacleCell> & cells,
                                                 const std::vector<TestObstacle> & obstacles) {
    std::vector<uint8_t> out;
    auto u16 = [&] (uint16_t v) {
        out.push_back((uint8_t)v);
        out.push_back((uint8_t)(v >> 8));
    };
    auto f32 = [&] (float v) {
        uint8_t b[4];
        memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    };
    u16(width);
    u16(height);
    u16(obstacleCount);
    for (const TestObstacleCell & c : cells) {
        out.push_back(c.count);
        u16(c.first);
    }
    for (const TestObstacle & o : obstacles) {
        f32(o.x);
        f32(o.y);
        f32(o.radius);
    }
    return out;
}
