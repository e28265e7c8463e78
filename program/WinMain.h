#pragma once

// The whole program: start-up, frame loop, shut-down. Returns the exit code.
int WinMain();
