// Drawing of one board and its panels, and the display counters it moves.
#include <algorithm>

#include "board/Field.h"
#include "framework/GameState.h"
#include "framework/Owners.h"
#include "kit/kit.h"

namespace {

// Width and height of one cell in pixels: columns step by it across the field and rows step by it
// down.
constexpr int kCell = 26;
// Screen y of row 0 before the rise offset is subtracted; cellY and the chain popup both start
// from it.
constexpr int kFieldTop = 111;

// Indices into textImages, chosen in Draw once the round is over or the game is paused.
enum { TEXT_GAME_OVER = 0, TEXT_WIN = 1, TEXT_LOSE = 2, TEXT_PAUSE = 3 };

// Blend parameters come from timers; keep them in the kit's range.
int BlendParam(double value) {
    // Written as !(value > 0) so that a NaN, zero and any negative value all give 0.
    if (!(value > 0)) return 0;
    if (value >= 255) return 255;
    return int(value);
}

// Only colours 1..5 are drawn; these values index the image arrays, so the check also keeps every
// lookup in range.
bool ValidColour(int colour) { return colour >= 1 && colour <= 5; }

// Draws value with its ones digit at (x, y), each further digit step pixels to
// the left, at most maxDigits digits; 0 draws one digit.
void DrawNumber(int value, int x, int y, int step, int maxDigits, const int (&digits)[10]) {
    // Negatives draw as 0. Only the lowest maxDigits digits are drawn. For example, 305 with step
    // 16 puts 5 at x, 0 at x-16 and 3 at x-32, then stops.
    value = std::max(0, value);
    for (int i = 0; i < maxDigits; ++i) {
        DrawGraphic(x - step * i, y, digits[value % 10], 1);
        value /= 10;
        if (value == 0) break;
    }
}

struct Icon {
    int image;    // index into counterImages
    int units;    // value in attack units
    int advance;  // pixels to the next icon
};

// Ordered largest first, so the first row that fits is the greedy choice in DrawIncomingAttack.
const Icon kIcons[] = {
    {5, 500, 18}, {4, 200, 18}, {3, 100, 18}, {2, 50, 18}, {1, 10, 18}, {0, 1, 9},
};

// Horizontal shake by the odd counter values -19..19.
const int kShake[20] = {10, -10, 9, -9, 8, -8, 7, -7, 6, -6, 5, -5, 4, -4, 3, -3, 2, -2, 1, -1};

}  // namespace

// C++ % keeps the sign of shake, so negative counters reach the negative half of kShake. For
// example, shake 61 gives r 1 and kShake[10], which is 5; shake 19 gives kShake[19], which is -1;
// shake 25 gives 0.
int C_Field::ShakeOffset() {
    const int r = shake % 60;
    if (r % 2 == 0 || r <= -20 || r >= 20) return 0;
    return kShake[(r + 19) / 2];
}

void C_Field::Draw(int s) {
    const int p = playerNo;
    const int sh = ShakeOffset();
    // The board's left edge: 20 for playerNo 1 and 437 for playerNo 2.
    const int x0 = 417 * p - 397;
    const bool paused = s == PlayStates::STATE_PAUSED;
    const bool roundOver = s == PlayStates::STATE_ENDED || s == PlayStates::STATE_FADE_END;
    // Rows move up by risePx. For example, row 0 with risePx 10 lies at y 101.
    auto cellY = [&](int r) { return kFieldTop + kCell * r - risePx; };

    DrawImage(112 * p + 103, 205, faceBack, 1);
    DrawImage(112 * p + 103, 205, faceFrame, 1);

    bool normalFace = true;
    // The face shows losing only when no chain is running, the top row holds blocks, and the round
    // has not ended with hp left.
    if (!(roundOver && hp > 0) && chain < 1 && !IsTopRowEmpty()) normalFace = false;
    // Drawing also records the face state that the rest of the board reads.
    faceState = normalFace ? FACE_NORMAL : FACE_LOSING;
    const int frame = std::clamp(faceAnimFrame, 0, 19);
    DrawGraphic(112 * p + 108, 210, normalFace ? normalFaces[frame] : loseFaces[frame], 1);
    DrawImage(112 * p + 108, 298, namePlate, 1);

    // The field back moves with the shake offset sh; the next panel and the scoreboard stay still.
    DrawImage(sh + x0 - 5, 35, fieldBack, 1);
    DrawImage(144 * p + 71, 35, nextBack, 1);
    DrawImage(x0 - 5, 0, scoreBoard, 1);

    const int current = queue[0];
    // While paused, nothing on the field is drawn, so the blocks stay hidden.
    if (!paused) {
        if (ValidColour(current)) DrawImage(sh + x0 + kCell * cursor, kFieldTop, guideBars[current], 1);

        for (int c = 0; c < kColumns; ++c) {
            for (int r = 0; r < kRows; ++r) {
                const int x = sh + x0 + kCell * c;
                const int y = cellY(r);
                auto& images = star[c][r] ? starBlockImages : blockImages;
                if (ValidColour(cells[c][r])) DrawImage(x, y, images[cells[c][r]], 1);
                // The block being erased fades out as the animation runs down.
                SetBlendMode(1, BlendParam(animTimer * 6));
                // The erasing colour is drawn at animTimer*6: 20 gives 120, and 43 or more reaches
                // the 255 cap.
                if (ValidColour(eraseColour[c][r])) DrawImage(x, y, images[eraseColour[c][r]], 1);
                // The blend is reset after each cell so the next cell's plain blocks draw opaque.
                SetBlendMode(0, 0);
            }
        }

        // The flying block uses flyY directly, not a row of the grid.
        if (ValidColour(current)) DrawImage(sh + x0 + kCell * flyColumn, flyY, blockImages[current], 1);
        for (int i = 1; i <= 3; ++i)
            if (ValidColour(queue[i])) DrawImage(144 * p + 91, 5 + 50 * i, blockImages[queue[i]], 1);

        // Half-transparent black shades the strip of the rising row, risePx high, at the bottom of
        // the field.
        SetBlendMode(1, 128);
        DrawRectangle(sh + x0, 475 - risePx, x0 + 182, 475, MakeColorCode(0, 0, 0), 1);
        SetBlendMode(0, 0);
    }

    int text = -1;
    if (paused) {
        text = TEXT_PAUSE;
    } else if (roundOver) {
        // Survival and both versus modes show win or lose by hp, score attack shows no text, and
        // every other mode shows game over.
        const int mode = gameState.playMode;
        if (mode == MODE_SURVIVAL || mode == MODE_VS_2P || mode == MODE_VS_COM) text = hp > 0 ? TEXT_WIN : TEXT_LOSE;
        else if (mode != MODE_SCORE_ATTACK) text = TEXT_GAME_OVER;
    }
    if (text >= 0) DrawImage(x0, 150, textImages[text], 1);

    // DrawScore and DrawIncomingAttack also advance their shown counters, so Draw runs once per
    // frame.
    DrawScore(s);
    DrawHpGauge();
    // The frames go on after the blocks so they cover the field's edges; erase effects go over the
    // frames.
    DrawImage(sh + x0 - 5, 35, fieldFrame, 1);
    DrawImage(144 * p + 71, 35, nextFrame, 1);

    if (!paused) {
        for (int c = 0; c < kColumns; ++c) {
            for (int r = 0; r < kRows; ++r) {
                const int colour = eraseColour[c][r];
                if (!ValidColour(colour)) continue;
                // For whole animTimer values, truncation toward zero makes 11 to 17 all give f 0.
                // Values of 10 and below, or 46 and above, fall outside 0..7 and draw no effect.
                const int f = int((animTimer - 14) * 0.25);
                if (f < 0 || f > 7) continue;
                // As animTimer counts down, f falls from 7 to 0, so the effect plays frames 0
                // through 7.
                DrawGraphic(sh + x0 + kCell * c - 27, cellY(r) - 26, eraseEffects[colour - 1][7 - f], 1);
            }
        }
    }

    DrawIncomingAttack(s);
    if (boardState == BOARD_ERASE_ANIMATION && !paused) DrawChainPopup();
    if (launcherState == LAUNCHER_READY && !paused && ValidColour(current))
        DrawImage(x0 + kCell * cursor, 75, blockImages[current], 1);
}

void C_Field::DrawChainPopup() {
    const int x0 = 417 * playerNo - 397;
    const int n = std::clamp(chain, 0, 99);
    const int points = std::clamp(popupPoints, 0, 999999);
    // A two-digit count in column 0 would leave the screen.
    const int xo = chain >= 10 && popupColumn == 0 ? 15 : 0;
    const int cx = x0 + kCell * popupColumn + xo;
    const int cy = kFieldTop + kCell * popupRow - risePx;

    DrawGraphic(cx - 19, cy - 7, numR[n % 10], 1);
    if (n >= 10) DrawGraphic(cx - 35, cy - 7, numR[n / 10], 1);
    DrawImage(cx - 4, cy - 5, rensaImage, 1);
    // Points are right-aligned with the ones digit at cx+37, stepping 10 pixels left for up to six
    // digits.
    DrawNumber(points, cx + 37, cy + 17, 10, 6, miniNum);
    DrawImage(cx - 20, cy + 17, plusImage, 1);
}

void C_Field::DrawScore(int s) {
    const int x0 = 417 * playerNo - 397;
    // While paused, the shown score is drawn without moving toward score.
    scoreDigits = shownScore;
    if (s != PlayStates::STATE_PAUSED) {
        if (shownScore < score) {
            // Steps 48 per frame without overshooting. For example, 0 toward 100 shows 48, then
            // 96, then 100.
            shownScore += 48;
            if (shownScore > score) shownScore = score;
        } else if (shownScore > score) {
            shownScore -= 48;
            if (shownScore < score) shownScore = score;
        }
        scoreDigits = shownScore;
    }
    DrawNumber(std::min(scoreDigits, 99999999), x0 + 121, 6, 16, 8, numR);
}

void C_Field::DrawHpGauge() {
    const int p = playerNo;
    const bool blinkOn = blinkCounter % 12 < 6;
    bool yellow;
    if (hp <= 0) {
        // A non-positive hp is written back as 0, not only drawn as 0.
        hp = 0;
        yellow = true;
    } else {
        yellow = !IsTopRowEmpty() && chain == 0 && blinkOn;
    }
    // Taken after the clamp, so no value indexes outside the digits.
    const int v = int((hp + 9) / 100);
    DrawImage(112 * p + 103, 333, yellow ? hpYellow : hpGreen, 1);
    // Below 50 the digits blink between yellow and green. At 0 they stay yellow.
    const int(&digits)[10] = (v < 50 && blinkOn) ? numY : (v > 0 ? numG : numY);
    DrawNumber(v, 112 * p + 177, 344, 16, 3, digits);
}

void C_Field::DrawIncomingAttack(int s) {
    const int u = AttackUnit();
    const int sh = ShakeOffset();
    const int left = sh + 417 * playerNo - 397;
    // The gap in attack units, taken from the values before this frame's step.
    const int diff = (incomingAttack - shownIncoming) / u;

    int rest = shownIncoming;
    // Greedy fill of the 180-pixel strip. With u 100 and 1260 shown: one 10-unit icon, two 1-unit
    // icons, then empty 9-pixel steps to the edge.
    for (int x = left + 1; x < left + 181;) {
        const Icon* icon = nullptr;
        for (const Icon& i : kIcons)
            if (rest >= i.units * u) {
                icon = &i;
                break;
            }
        if (!icon) {
            x += 9;
            continue;
        }
        DrawImage(x, 44, counterImages[icon->image], 1);
        rest -= icon->units * u;
        x += icon->advance;
    }

    // While paused, the icons are drawn but the count does not move.
    if (s == PlayStates::STATE_PAUSED) return;
    if (shownIncoming < incomingAttack) {
        // Counts up by the largest band the gap exceeds. A gap of 120 units moves 100 per frame; a
        // gap under one unit still moves one.
        const int step = diff > 500 ? 500 : diff > 200 ? 200 : diff > 100 ? 100 : diff > 50 ? 50 : diff > 10 ? 10 : 1;
        shownIncoming += step * u;
        if (shownIncoming > incomingAttack) shownIncoming = incomingAttack;
    } else if (shownIncoming > incomingAttack) {
        // Counts down at a fixed 5 units per frame and stops at incomingAttack.
        shownIncoming -= 5 * u;
        if (shownIncoming < incomingAttack) shownIncoming = incomingAttack;
    }
}
