#pragma once
#include <cstdint>
  #  include <kit/kit.h>
