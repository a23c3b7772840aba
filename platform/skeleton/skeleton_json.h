// Reading skeleton data from the skeleton JSON text, with attachments bound to atlas regions.
#pragma once

#include <memory>
#include <string>

#include "platform/skeleton/skeleton_atlas.h"
#include "platform/skeleton/skeleton_data.h"

// The skeleton data of the text, or null with the reason in `error`.
std::unique_ptr<CSkelData> SkelJson_Read(const char* text, size_t length, const CSkelAtlas& atlas,
                                         std::string* error);
