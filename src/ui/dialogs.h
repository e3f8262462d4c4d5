#pragma once
// The password entry, the confirmation dialog (also the quit prompt) and the
// save-load list: their texts, row looks and the rectangles that only the
// painters need; the keys' rectangles are the click handler's
// (app/hit_rects.h).

#include <SDL3/SDL_rect.h>

#include <array>
#include <cstdint>
#include <string>

#include "app/hit_rects.h"
#include "data/save_store.h"
#include "render/graphics.h"

namespace zerl {

enum class ConfirmAction : int;
enum class ScreenState : int;

// Password entry: ten letter boxes over the keys.
inline constexpr int passwordLength = 10;
inline constexpr SDL_FRect passwordFieldRect{290, 147, 700, 95};
constexpr SDL_FRect passwordBoxRect(int i) { return {327 + 63 * static_cast<float>(i), 155, 60, 78}; }
// "A".."Z", then "<".
std::string passwordKeyLabel(int j);
// What box i shows: the i-th typed letter, "_" past the end of the input.
std::string passwordBoxText(const std::string& input, int i);

// Confirmation dialog.
inline constexpr SDL_FRect confirmPanelRect{376, 252, 528, 216};

struct ConfirmText {
    std::string title;
    std::string confirmLabel;
    std::string message;
};

// The quit prompt takes precedence over the pending action; overBattle
// picks its warning.
ConfirmText confirmDialogText(ConfirmAction action, bool quitPrompt, bool overBattle, int selectedSlot);

// The screen a dialog lies over, followed back through Confirm, SaveLoad and
// Password to the screen they were opened from.
ScreenState screenUnderDialog(ScreenState screen, ScreenState beforeConfirm, ScreenState beforeSaveLoad,
                              ScreenState beforePassword);
// Battle, BuildConsole, Pause or Objectives.
bool isBattleSideScreen(ScreenState s);

// Save-load list: row colours by house 0..2.
inline constexpr std::array<uint32_t, 3> slotHouseColors{0xFF805D, 0x73C1FF, 0x79E8A4};

struct SlotRowLook {
    bool usable = false;   // Valid, or any slot while saving
    bool hovered = false;  // under the pointer and not on its delete key
    KeycapStyle keycap = KeycapStyle::Dark;
    uint32_t rgb = 0;
    bool hasDeleteKey = false;
};

// pointerX/Y (-1, -1) when the pointer is outside the window.
SlotRowLook slotRowLook(const SaveSlot& slot, int index, bool saveMode, int selectedSlot, float pointerX,
                        float pointerY);

// Hours, minutes and seconds at 20 ticks a second, "00:05:07".
std::string formatPlayTime(uint64_t ticks);
// Decimal with a leading "0" below 10.
std::string twoDigits(unsigned value);

}  // namespace zerl
