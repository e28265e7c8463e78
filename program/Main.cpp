#include "program/WinMain.h"

int main() { return WinMain(); }
