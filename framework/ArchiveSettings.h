#pragma once
// Settings of the asset archives, made once before the kit starts (the file layer keeps them).
#include "archive/ArchiveSettings.h"
