#include "kit/kit.h"
#include "../framework/Scene.h"
