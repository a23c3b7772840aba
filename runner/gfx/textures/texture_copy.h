// Copying a whole render target onto another without drawing.
#pragma once

struct GPUTexture;

// Copies every pixel of `from` onto `to`, flushing the batch first; false (nothing copied)
// unless both are single-sampled targets of one size and of one format or the two 8-bit
// colour orders.
bool GR_Texture_CopyWhole(GPUTexture* to, GPUTexture* from);
