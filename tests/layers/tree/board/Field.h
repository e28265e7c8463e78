#pragma once
#include "framework/Scene.h"
