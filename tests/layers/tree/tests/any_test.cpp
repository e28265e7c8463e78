#include "program/WinMain.h"
#include "screens/C_Menu.h"
