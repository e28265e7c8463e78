#pragma once
// The game's start and end around its frame loop. WinMain calls them, and so
// does the headless game of the soak and the benchmarks, so that both start the
// game alike.

// Configures and starts the kit, reads the save files and sets the default
// font. waitForVBlank: the flip waits for the vertical blank (Plinoa_vsync)
// rather than for the frame loop's sleeps (Plinoa). False when the kit did not
// start (also when another copy runs): then no file has been touched, and the
// kit is not to be ended.
bool StartGame(bool waitForVBlank);

// After the frame loop: the high-score record saved, the kit ended.
void EndGame();
