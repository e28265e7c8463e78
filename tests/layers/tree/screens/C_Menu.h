#pragma once
#include "board/Field.h"
#include "program/WinMain.h"
