/*
 * Builds the strip's path from the colour letter and cuts it into cells through the kit.
 */
#include "framework/DigitStrip.h"

#include <string>

#include "kit/kit.h"

int LoadDigitStrip(char colour, int (&cells)[10]) {
    const std::string path = std::string("Material/CG/InterFace/Num_") + colour + ".png";
    return LoadGraphicCells(path.c_str(), 10, 10, 1, 16, 22, cells, 0);
}
