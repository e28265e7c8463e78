#pragma once
// The interface's strips of the digits 0 to 9, one picture per colour.

// Cuts "Material/CG/InterFace/Num_<colour>.png" (colour B, R, G or Y) into its
// ten 16 x 22 cells, digit d in cells[d]: plain kit handles that the caller
// deletes. The kit's result: 0, or -1 with every cell -1.
int LoadDigitStrip(char colour, int (&cells)[10]);
