#pragma once
#include "archive/Stream.h"
// #include "board/Field.h"
