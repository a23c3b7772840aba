// The circle precision: how many segments circles, ellipses and rounded corners are drawn
// with, and the cosine and sine tables of those segments.
#pragma once

#include <cstdint>

// Precision 24 and its tables.
void GR_Draw_Init();
// n below 4 gives 4, above 64 gives 64, else n rounded down to a multiple of 4.
void GR_Draw_SetCirclePrecision(int32_t n);
int32_t GR_Draw_GetCirclePrecision();
// Entry i (0..precision) holds the cosine and sine of 2πi / precision.
const float* GR_Draw_CosTable();
const float* GR_Draw_SinTable();
