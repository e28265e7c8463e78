#pragma once
#include "kit/kit.h"
#include "archive/Stream.h"
