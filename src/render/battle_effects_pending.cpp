// The effects painters replace this file; until then their calls draw nothing.

#include "render/graphics.h"

namespace zerl {

void Graphics::drawGroundDecals(const Game&, float, float, float, float) {}
void Graphics::drawBattleEffects(const Game&, float, float, float, float) {}
void Graphics::drawEffectSprite(std::string_view, float, float, float, float, float, int) {}
void Graphics::drawTreadMarks(const Entity&, SDL_FRect, float) {}
void Graphics::drawSandworm(const Game&, const Entity&, SDL_FRect, float) {}
void Graphics::drawVehicleDust(const Game&, const Entity&, SDL_FRect, float) {}

}  // namespace zerl
