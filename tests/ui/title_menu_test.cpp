/*
 * Pins the layout and look of the title, house choice and pause menus, plus the lookup of battle
 * track names. Layout and lookup are checked by calling the functions directly. The drawing tests
 * take an App from the fixture, set saves, pointer or music on it, clear the renderer, draw one
 * menu and read pixels back. surfaceOf turns such a pixel into a keycap kind, so state must be set
 * before the draw and pixels read after it.
 */
#include "ui/title_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app_fixture.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::AppTest;

// Keys stand 192 apart around x 640, so a key's centre is 640 + (k - (n - 1) / 2) * 192: key 0 of
// 6 gives 640 - 2.5 * 192 = 160. Without a save the item number is k + 1, because item 0,
// Continue, is left out.
TEST(TitleMenu, KeysAreCentredOnTheCanvas) {
    struct Case {
        int n;
        int k;
        float centre;
        int item;
    };
    const Case cases[] = {
        // Without a save: five keys from NewGame, the third centred exactly.
        {5, 0, 256, 1}, {5, 1, 448, 2}, {5, 2, 640, 3}, {5, 3, 832, 4}, {5, 4, 1024, 5},
        // With a save: six keys from Continue, two either side of the centre.
        {6, 0, 160, 0}, {6, 2, 544, 2}, {6, 3, 736, 3}, {6, 5, 1120, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.n << " keys, key " << c.k);
        const SDL_FRect r = titleMenuKeyRect(c.k, c.n);
        EXPECT_FLOAT_EQ(r.x + r.w / 2, c.centre);
        EXPECT_FLOAT_EQ(r.y, 640);
        EXPECT_EQ(titleMenuItemAt(c.k, c.n), c.item);
    }
    // The centres alone would accept any key width. A left edge of 164 under a centre of 256 fixes
    // it at 184.
    EXPECT_FLOAT_EQ(titleMenuKeyRect(0, 5).x, 164);
    EXPECT_EQ(titleMenuKeyCount(false), 5);
    EXPECT_EQ(titleMenuKeyCount(true), 6);
}

using testing::canvasPixel;

using testing::near;

// Keycap surfaces at mid height: Primary gold, Hover brown, Normal slate, Dark near black.
enum class Surface { None, Primary, Hover, Normal, Dark };
// Expects 0xRRGGBB. None means black or a colour that matches no keycap, such as a label pixel, so
// a sample must avoid text.
Surface surfaceOf(uint32_t rgb) {
    if (rgb == 0) return Surface::None;
    if (near(rgb, 0xEFAD4B, 16)) return Surface::Primary;
    if (near(rgb, 0x4F341E, 16)) return Surface::Hover;
    if (near(rgb, 0x2A3039, 12)) return Surface::Normal;
    if (near(rgb, 0x151B22, 10)) return Surface::Dark;
    return Surface::None;
}

class MenuPixels : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // SDL renderers start with blending off, and translucent fills would then overwrite what
        // lies beneath and shift the sampled colours. The base SetUp runs first because it
        // provides the renderer.
        if (renderer) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    void clear() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    // The keycap surface near the right end of a key, clear of its label.
    Surface keyAt(const SDL_FRect& r, float inset = 12) {
        // Key 0 of 5 spans x 164 to 348, so the default inset samples x 336.
        return surfaceOf(canvasPixel(renderer, static_cast<int>(r.x + r.w - inset), static_cast<int>(r.y + r.h / 2)));
    }
    // The keys of an n-key title menu, as drawn.
    std::vector<Surface> titleKeys(int n) {
        std::vector<Surface> keys;
        for (int k = 0; k < n; ++k) keys.push_back(keyAt(titleMenuKeyRect(k, n)));
        return keys;
    }
};

TEST_F(MenuPixels, WithoutAValidSaveTheTitleShowsFiveKeys) {
    App& a = makeApp();
    testing::TempFolder folder;
    struct Case {
        const char* name;
        const char* slotBytes;  // null: no file
    };
    const Case cases[] = {{"no save", nullptr}, {"only a damaged slot", "this is no save"}};
    // Both cases share one folder, and a written slot stays there, so the case without a file has
    // to come first. The slot is written before setFolder because its state is checked straight
    // after that call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.slotBytes) folder.write("saves/slot1.sav", c.slotBytes);
        a.saves.setFolder(folder.path() / "saves");
        ASSERT_EQ(a.saves.slots[0].state, c.slotBytes ? SlotState::Unreadable : SlotState::Empty);
        clear();
        a.drawTitleMenu();
        EXPECT_EQ(titleKeys(5), (std::vector<Surface>{Surface::Primary, Surface::Normal, Surface::Normal,
                                                      Surface::Normal, Surface::Normal}));
        // Nothing where a sixth key would start the row.
        EXPECT_EQ(keyAt(titleMenuKeyRect(0, 6)), Surface::None);
    }
}

TEST_F(MenuPixels, AValidSaveBringsContinueFirst) {
    App& a = makeApp();
    testing::TempFolder folder;
    a.saves.setFolder(folder.path() / "saves");
    a.game.loadScenario(1, 1);
    // newest() must name slot 2 without another setFolder, so save itself has to update the slots
    // that the menu reads.
    ASSERT_TRUE(a.saves.save(2, a.game, View{0, 0, 104, 0}));
    ASSERT_EQ(a.saves.newest(), 2);
    clear();
    a.drawTitleMenu();
    EXPECT_EQ(titleKeys(6), (std::vector<Surface>{Surface::Primary, Surface::Normal, Surface::Normal, Surface::Normal,
                                                  Surface::Normal, Surface::Normal}));
}

TEST_F(MenuPixels, TheHoveredHouseColumnLightsItsKeycap) {
    App& a = makeApp();
    struct Case {
        const char* name;
        float x, y;
        int column;  // -1 none
    };
    // Columns start at 148 and repeat every 342. Column 1 therefore begins at 490, and x 458 falls
    // in the gap before it. The picture lights the keycap as well as the key itself does.
    const Case cases[] = {
        {"pointer away", -1, -1, -1},
        {"on the picture", 148 + 342 + 150, 300, 1},
        {"on the name key", 148 + 684 + 10, 520, 2},
        {"just below the column", 148 + 150, 533, -1},
        {"between columns", 148 + 310, 300, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.pointerX = c.x;
        a.pointerY = c.y;
        clear();
        a.drawHouseChoice();
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(keyAt(houseKeycapRect(col)), col == c.column ? Surface::Hover : Surface::Normal) << col;
    }
}

TEST(PauseMenu, TheTrackNameComesFromTheBattleTracks) {
    const std::string missing = testing::missingGameFile();
    if (!missing.empty()) GTEST_SKIP() << "the build has not made " << missing << " yet";
    Audio audio(testing::gameFolder / "audio");
    // Names sit one place after their track number, hence the + 1.
    for (int i = 0; i < battleTrackCount; ++i)
        EXPECT_EQ(battleTrackName(audio, i), audio.trackNames[static_cast<size_t>(audio.battleTracks[static_cast<size_t>(i)] + 1)]);
    EXPECT_FALSE(battleTrackName(audio, 0).empty());
    EXPECT_TRUE(battleTrackName(audio, -1).empty());
    EXPECT_TRUE(battleTrackName(audio, battleTrackCount).empty());
    // Changed last, since the loop above indexes the names through this same table.
    audio.battleTracks[1] = trackCount;  // a table that names no such track
    EXPECT_TRUE(battleTrackName(audio, 1).empty());
}

// How many pixels of the rect lie near the colour.
int pixelsNear(SDL_Renderer* renderer, const SDL_FRect& r, uint32_t rgb, int tolerance) {
    const SDL_Rect area{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
    SDL_Surface* shot = SDL_RenderReadPixels(renderer, &area);
    // A failed read gives -1, which the callers' "> 0" tests count as colour not found, so the
    // expectation that wants the colour fails.
    if (!shot) return -1;
    int n = 0;
    for (int y = 0; y < shot->h; ++y) {
        for (int x = 0; x < shot->w; ++x) {
            Uint8 red = 0, green = 0, blue = 0, alpha = 0;
            SDL_ReadSurfacePixel(shot, x, y, &red, &green, &blue, &alpha);
            n += near((static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue, rgb, tolerance);
        }
    }
    // SDL hands the caller a new surface on each read, so it is freed here.
    SDL_DestroySurface(shot);
    return n;
}

TEST_F(MenuPixels, WithMusicOffTheTrackNameGreysButStaysAndItsKeysStayEnabled) {
    App& a = makeApp();
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music ? "music on" : "music off");
        a.audio.musicEnabled = music;
        clear();
        a.drawPauseMenu();
        const SDL_FRect nameBand{pauseTrackNameRect.x, pauseTrackNameRect.y + 18, pauseTrackNameRect.w, 20};
        // Each colour must appear in one state and be absent in the other, so a name drawn in both
        // colours, or not drawn, fails.
        EXPECT_EQ(pixelsNear(renderer, nameBand, 0xFFD57A, 24) > 0, music);
        EXPECT_EQ(pixelsNear(renderer, nameBand, 0x938E89, 16) > 0, !music);
        // Normal rather than Dark is the sign of an enabled key, as disabled buttons get the Dark
        // keycap.
        EXPECT_EQ(keyAt(pausePreviousTrackRect, 55), Surface::Normal);
        EXPECT_EQ(keyAt(pauseNextTrackRect, 55), Surface::Normal);
        EXPECT_EQ(keyAt(pauseResumeRect), Surface::Primary);
    }
}

}  // namespace
}  // namespace zerl
