#pragma once
// Where a flying craft is drawn.

namespace zerl {

struct FlightPose {
    float x = 0;  // cells
    float y = 0;
    float lift = 0;            // 0 on the ground, 1 airborne
    float headingDegrees = 0;  // 0 north, growing clockwise
};

}  // namespace zerl
