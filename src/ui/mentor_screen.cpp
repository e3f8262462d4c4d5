/*
 * Chooses the keys of the mentor screens and draws those screens. Outcome is painted whole and
 * returns early; the others let the briefing draw itself and then add what mentorKeys gives for
 * the current state. That choice depends on its arguments alone, so asking again with the same
 * state gives the same rectangles, icons and labels.
 */
#include "ui/mentor_screen.h"

#include "ui/widgets.h"

namespace zerl {

std::array<MentorKey, 2> mentorKeys(ScreenState screen, bool finished, bool advice) {
    // Checked before the screen, so unfinished text gives the skip key in any state, even one the
    // switch answers with nothing.
    if (!finished) return {MentorKey{mentorMainKeyRect, "ПРОПУСТИТЬ", 18, 1, KeycapStyle::Normal}, MentorKey{}};
    switch (screen) {
        case ScreenState::HouseIntro:
            return {MentorKey{mentorMainKeyRect, "ДА", 20, 1, KeycapStyle::Primary},
                    MentorKey{mentorSecondKeyRect, "НЕТ", 19, 0, KeycapStyle::Normal}};
        case ScreenState::Briefing:
            return {MentorKey{mentorMainKeyRect, "ПРИНЯТЬ", 20, 1, KeycapStyle::Primary},
                    MentorKey{mentorSecondKeyRect, advice ? "ЗАДАНИЕ" : "СОВЕТ", 19, 0, KeycapStyle::Normal}};
        case ScreenState::Debrief:
            return {MentorKey{mentorMainKeyRect, "ДАЛЕЕ", 20, 1, KeycapStyle::Primary},
                    MentorKey{mentorSecondKeyRect, "ГЛАВНОЕ МЕНЮ", 19, 0, KeycapStyle::Normal}};
        default:
            return {};
    }
}

void App::drawMentorScreen() {
    graphics.fillRect({0, 0, 1280, 720}, 0x050405, 230);
    if (screen == ScreenState::Outcome) {
        const bool won = game.result > 0;
        graphics.drawKeycap({74, 54, 1132, 462}, KeycapStyle::Dark);
        graphics.drawArt(won ? "rom/scene11" : "rom/scene9", outcomeSceneRect, 1);
        graphics.outlineRect({84, 64, 1112, 440}, 0xB68B53, 1);
        // Counter 42 leaves 18 and shows the title; 43 leaves 19 and hides it for five counts.
        if (screenCounter % outcomeBlinkPeriod < outcomeBlinkShown)
            graphics.drawText(won ? "ПОБЕДА!" : "ПОРАЖЕНИЕ", {0, 518, 1280, 63}, 31, goldText, 0.5f, false);
        drawButton(outcomeKeyRect, "ДАЛЕЕ", 21, 1, KeycapStyle::Primary, false);
        return;
    }
    briefing.draw(graphics, screen == ScreenState::HouseIntro, screen == ScreenState::Debrief ? game.result : 0);
    for (const MentorKey& key : mentorKeys(screen, briefing.isFinished(), briefing.advice)) {
        if (!key.label.empty()) drawButton(key.rect, key.label, key.textPx, key.icon, key.style, false);
    }
}

}  // namespace zerl
