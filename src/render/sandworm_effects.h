#pragma once
// Where something touches the sand: the numbers that time the sandworm's
// surfacing and strike, the tread marks of crushed infantry and the dust of
// moving and harvesting vehicles.

namespace zerl {

struct Entity;

// (3 - 2q) q², for q already within 0..1.
float smoothstep01(float q);

// The tread marks over a crushed soldier this many ticks after the crush:
// full until 180 ticks, gone at 240.
float treadMarkAlpha(float age);

// How far a sandworm has surfaced at the time T (tick plus fraction): under
// the sand while its cooldown runs until 34 ticks after its bite, then
// fading in over 6 ticks; 1 without a cooldown.
float sandwormSurfacing(const Entity& worm, float time);

// The phases of a worm strike at an age counted from the bite (negative
// while the worm rises).
struct WormStrikePhases {
    float rise = 0;     // 0 .. 1 over the 6 ticks before the bite
    float retreat = 0;  // 0 .. 1 from 9 to 16 ticks after it
    float fade = 0;     // 1 .. 0 from 16 to 28 ticks, or over 8 ticks for a miss
    float open = 0;     // the maw: 1 open, 0 shut
};
WormStrikePhases wormStrikePhases(float age, bool killed);

}  // namespace zerl
