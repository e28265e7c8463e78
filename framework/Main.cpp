/*
 * Hands the whole run to WinMain; its result is the exit code.
 */
#include "framework/SceneManager.h"

int main() { return WinMain(); }
