#include "ui/briefing.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace zerl {
namespace {

// Forty numbers and 27 owner words: house h holds sector h + 1 more each level.
std::string regionsText(const std::string& badWord = {}) {
    std::string text;
    for (int i = 0; i < campaignSectorCount; ++i) text += std::to_string(i * 20) + " 10 18 30\n";
    for (int level = 1; level <= 9; ++level) {
        for (int house = 0; house < 3; ++house) {
            std::string word(campaignSectorCount, 'N');
            for (int s = 0; s < level; ++s) word[static_cast<size_t>(s)] = "RBG"[house];
            if (level == 9) word[9] = 'P';
            text += (level == 9 && house == 2 && !badWord.empty() ? badWord : word) + " ";
        }
        text += "\n";
    }
    return text;
}

Briefing briefingFrom(const std::string& text) {
    testing::TempFolder folder;
    return Briefing(folder.write("regions.dat", text));
}

TEST(CampaignMapTest, ReadsSectorsAndOwners) {
    const Briefing b = briefingFrom(regionsText() + "extra tokens are ignored");
    EXPECT_FLOAT_EQ(b.map.sectors[3].x, 60);
    EXPECT_FLOAT_EQ(b.map.sectors[3].h, 30);
    EXPECT_EQ(b.map.ownerAt(1, 1, 0), 'B');
    EXPECT_EQ(b.map.ownerAt(1, 1, 1), 'N');
    EXPECT_EQ(b.map.ownerAt(9, 0, 9), 'P');
    EXPECT_EQ(b.house, 0);
    EXPECT_EQ(b.mission, 1);
}

TEST(CampaignMapTest, MalformedFilesAreRefused) {
    const std::string good = regionsText();
    const std::string cases[] = {
        good.substr(0, good.find('\n')),  // too few numbers
        regionsText("RBGNPRBGN"),        // a word of 9 letters
        regionsText("RBGNPRBGNPR"),      // 11 letters
        regionsText("RBGNPRBGNX"),       // a letter outside RBGNP
        "10 x 20",
    };
    for (const std::string& text : cases) {
        try {
            briefingFrom(text);
            ADD_FAILURE() << "accepted: " << text.substr(0, 40);
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid campaign map");
        }
    }
    // A missing file is the reader's own error.
    testing::TempFolder folder;
    EXPECT_THROW(Briefing(folder.path() / "regions.dat"), std::runtime_error);
}

TEST(BriefingTextTest, CutsPagesAtSentenceMarks) {
    Briefing b = briefingFrom(regionsText());
    struct Case {
        std::string text;
        std::vector<std::string> pages;
    };
    const std::vector<Case> cases = {
        {"", {""}},
        {"Без точки", {"Без точки"}},
        {"Первая фраза. Вторая!.. Ещё?", {"Первая фраза.", " Вторая!..", " Ещё?"}},
        {"Фраза. А.", {"Фраза. А."}},        // 3 code points join the page before
        {"Фраза. Да.", {"Фраза.", " Да."}},  // 4 with the leading space stand alone
        {"Да. Фраза.", {"Да.", " Фраза."}},    // a short first piece is the first page
    };
    for (const Case& c : cases) {
        b.setText(1, 2, c.text, false);
        EXPECT_EQ(b.pages, c.pages) << c.text;
    }
}

TEST(BriefingTextTest, TypesFinishesAndTurnsPages) {
    Briefing b = briefingFrom(regionsText());
    b.setText(2, 3, "Абвгд. Ежзий.", true);  // pages of 6 and 7 code points
    EXPECT_EQ(b.house, 2);
    EXPECT_TRUE(b.advice);
    ASSERT_EQ(b.pages.size(), 2u);
    EXPECT_EQ(b.pageLength(), 12);
    for (int i = 0; i < 12; ++i) b.tick();
    EXPECT_EQ(b.typed, 12);  // typed out
    EXPECT_FALSE(b.isFinished());
    for (int i = 0; i < 53; ++i) b.tick();
    EXPECT_EQ(b.page, 0);
    b.tick();  // typed reaches 6 + 60
    EXPECT_EQ(b.page, 1);
    EXPECT_EQ(b.typed, 0);
    b.advance();  // finishes the typing
    EXPECT_EQ(b.typed, 13);
    EXPECT_TRUE(b.isFinished());
    b.advance();  // nothing after the last page
    EXPECT_EQ(b.page, 1);
    const int ticks = b.ticks;
    b.tick();
    EXPECT_EQ(b.typed, 13);
    EXPECT_EQ(b.ticks, ticks + 1);
}

TEST(BriefingTextTest, SkipGoesToTheEndOfTheLastPage) {
    Briefing b = briefingFrom(regionsText());
    b.setText(0, 1, "Один раз. Два раза. Три раза.", false);
    b.skipToEnd();
    EXPECT_EQ(b.page, 2);
    EXPECT_TRUE(b.isFinished());
    EXPECT_EQ(b.ticks, 24);
}

TEST(BriefingZoomTest, TargetIsTheSectorTheMissionWins) {
    Briefing b = briefingFrom(regionsText());
    b.setText(1, 3, "x", false);
    EXPECT_EQ(b.zoomTargetSector(), 3);  // held from level 4 on
    b.mission = 9;
    EXPECT_EQ(b.zoomTargetSector(), 9);  // the P sector
    b.house = 5;
    EXPECT_EQ(b.zoomTargetSector(), -1);
}

TEST(BriefingMapTest, LevelShownAndItsFlash) {
    Briefing b = briefingFrom(regionsText());
    struct Case {
        int mission;
        int result;
        bool advice;
        int ticks;
        int level;
        int flash;
    };
    const Case cases[] = {
        {1, 0, false, 0, 1, 0},      // mission 1 shows level 1 at once
        {2, 0, false, 0, 1, 4},      // the level before, under a faint flash
        {2, 0, false, 11, 1, 202},
        {2, 0, false, 12, 2, 220},   // the new level at the flash's peak
        {2, 0, false, 23, 2, 22},
        {2, 0, false, 24, 2, 0},
        {2, 0, true, 0, 2, 0},       // advice pages keep the level
        {3, -1, false, 0, 3, 0},     // a defeat keeps the mission's own level
        {3, 1, false, 5, 3, 94},     // a victory changes to level 4
        {3, 1, false, 12, 4, 220},
        {9, 1, false, 0, 9, 0},      // the final map
    };
    for (const Case& c : cases) {
        b.setText(1, c.mission, "Текст.", c.advice);
        b.ticks = c.ticks;
        const Briefing::MapStage stage = b.mapStage(c.result);
        EXPECT_EQ(stage.level, c.level) << c.mission << " " << c.result << " " << c.ticks;
        EXPECT_EQ(stage.flashAlpha, c.flash) << c.mission << " " << c.result << " " << c.ticks;
    }
}

TEST(BriefingTextTest, LinesHoldWholeWordsUpTo66CodePoints) {
    const std::string word10 = "Квессарцам";  // 10 code points
    std::string page;
    for (int i = 0; i < 7; ++i) page += word10 + (i == 6 ? "" : "  ");
    // Six words with their spaces are 65 code points; a seventh would make 75.
    const std::vector<std::string> lines = briefingLines(page);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(codePoints(lines[0]), 65);  // the five single spaces between six words
    EXPECT_EQ(lines[1], word10);
    EXPECT_TRUE(briefingLines(" \t ").empty());

    // The spaces already in the line count: eleven 5-letter words make 65, a
    // twelfth would need 65 + 5 = 70.
    std::string shortWords;
    for (int i = 0; i < 13; ++i) shortWords += std::string(i == 0 ? "" : " ") + "Спайс";
    const std::vector<std::string> packed = briefingLines(shortWords);
    ASSERT_EQ(packed.size(), 2u);
    EXPECT_EQ(codePoints(packed[0]), 65);
    EXPECT_EQ(codePoints(packed[1]), 11);
    // A line of 61 code points still takes a word of 5.
    const std::vector<std::string> exact = briefingLines(std::string(61, 'a') + " bcdef");
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(briefingLines(std::string(62, 'a') + " bcdef").size(), 2u);
}

TEST(BriefingTextTest, TypewriterRevealsLineByLine) {
    const std::vector<std::string> lines = {"Абв где", "жз"};
    struct Case {
        int typed;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {0, {"", ""}},
        {6, {"", ""}},
        {7, {"А", ""}},
        {13, {"Абв где", ""}},
        {14, {"Абв где", ""}},  // the line break costs one code point
        {15, {"Абв где", "ж"}},
        {40, {"Абв где", "жз"}},
    };
    for (const Case& c : cases) EXPECT_EQ(revealedLines(lines, c.typed), c.shown) << c.typed;
}

TEST(BriefingMentorTest, MouthMovesOnlyWhileTyping) {
    const int length = 30;
    EXPECT_EQ(mentorMouthFrame(5, length), 0);
    EXPECT_EQ(mentorMouthFrame(6, length), mentorMouthFrames[3]);  // 0: the face's own mouth
    EXPECT_EQ(mentorMouthFrame(8, length), 3);
    EXPECT_EQ(mentorMouthFrame(29, length), mentorMouthFrames[14 % 12]);
    EXPECT_EQ(mentorMouthFrame(30, length), 0);  // finished
    EXPECT_EQ(mentorMouthFrame(24 + 2, 100), mentorMouthFrames[1]);  // the table repeats every 24
    for (const int ticks : {57, 58, 57 + 83}) EXPECT_TRUE(mentorEyesClosed(ticks)) << ticks;
    for (const int ticks : {0, 56, 59, 83}) EXPECT_FALSE(mentorEyesClosed(ticks)) << ticks;
}

TEST(BriefingZoomTest, ZoomSlideFallAndFade) {
    struct Case {
        float d;
        float zoom;
        float originX;
        int fade;
    };
    const Case cases[] = {
        {0, 0, 210, 0}, {5, 0, 165.5f, 0}, {10, 0, 121, 0}, {49, 0, 121, 0},
        {57.5f, 0.5f, 121, 0}, {66, 1, 121, 51}, {70, 1, 121, 255}, {75, 1, 121, 255},
    };
    for (const Case& c : cases) {
        const ZoomInFrame f = zoomInFrame(c.d);
        EXPECT_NEAR(f.zoom, c.zoom, 1e-5) << c.d;
        EXPECT_NEAR(f.originX, c.originX, 1e-4) << c.d;
        EXPECT_EQ(f.fadeAlpha, c.fade) << c.d;
    }
    EXPECT_NEAR(zoomInFrame(10).originY, 128, 1e-4);
    // Sector 9 falls first, from d = 10; sector 0 waits 22.5 more.
    EXPECT_EQ(zoomInDrop(9, 10), 0);
    EXPECT_FLOAT_EQ(zoomInDrop(9, 12), 9);
    EXPECT_EQ(zoomInDrop(0, 32.5f), 0);
    EXPECT_FLOAT_EQ(zoomInDrop(0, 33.5f), 2.25f);
}

TEST(BriefingMapTest, SectorPlacement) {
    const SDL_FRect r = placedSector({10, 20, 30, 40});
    EXPECT_FLOAT_EQ(r.x, 249);
    EXPECT_FLOAT_EQ(r.y, 231);
    EXPECT_FLOAT_EQ(r.w, 117);
    EXPECT_FLOAT_EQ(r.h, 156);
    EXPECT_FLOAT_EQ(placedSector({0, 0, 1, 1}, 121, 128).x, 121);
    EXPECT_EQ(codePointPrefix("Абв", 2), "Аб");
    EXPECT_EQ(codePointPrefix("Абв", 9), "Абв");
    EXPECT_EQ(codePointPrefix("Абв", 0), "");
}

}  // namespace
}  // namespace zerl
