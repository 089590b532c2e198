// Texel work the texture loader needs before handing pixels to the device.
#pragma once
#include "Platform/types.h"

// Every texel equal to `keyArgb` (all four channels; an opaque key is
// 0xFF000000 | rgb) becomes transparent black (0x00000000).
void GfxApplyColorKey(u32 *argb, u32 count, u32 keyArgb);

// Number of levels of the full mip chain of a w x h image (1 x 1 is the last).
u32 GfxFullMipCount(u32 width, u32 height);
