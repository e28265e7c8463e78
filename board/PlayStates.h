#pragma once
// The sub-states (C_Scene::state) of the play scenes. Their boards are handed
// them too: the round-over update lets the stack rise only in play, and the
// drawing hides the field while paused and shows the end texts after the round.

struct PlayStates {
    enum : int {
        STATE_COUNTDOWN = 0,  // fades in and counts down
        STATE_PLAYING = 1,
        STATE_PAUSED = 2,
        STATE_ENDED = 3,       // the round is over; waits for the player to confirm
        STATE_FADE_END = -1,   // fades out after the round
        STATE_FADE_QUIT = -2,  // fades out after a pause item that leaves the game
    };
};
