#pragma once
// The mission objectives screen over the battle: the credit quota, the
// enemy structures still standing, or both. Its return key is in
// app/hit_rects.h.

#include <SDL3/SDL.h>

#include <string>
#include <vector>

#include "sim/game.h"

namespace zerl {

inline constexpr SDL_FRect objectivesArtRect{320, 58, 640, 604};
inline constexpr uint32_t clearedHouseGreen = 0x92DB67;

// Names of the houses on this screen, by House 0..5.
std::string objectivesHouseName(int house);

// One listed house of the destruction goal.
struct ObjectivesHouseLine {
    int house = 0;
    int remaining = 0;
    float y = 0;
};

// Where the goals sit: a credit goal exists with a quota, a destruction goal
// from the second mission on.
struct ObjectivesLayout {
    bool creditGoal = false;
    bool destructionGoal = false;
    float creditTop = 207;
    float creditHeight = 153;
    float destructionTop = 207;
    float destructionHeight = 188;
    std::vector<ObjectivesHouseLine> houses;
};
ObjectivesLayout objectivesLayout(const Game& game);

// Filled share of the quota bar, 0..1.
float quotaProgress(int credits, int quota);

}  // namespace zerl
