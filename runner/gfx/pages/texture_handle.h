// Texture handles as scripts hold them: -1 (none), a texture id, or a page-entry handle issued
// here. A script number is looked up in the table of issued handles; it is never taken as an
// address.
#pragma once

#include <cstdint>

struct TPE;

// Page-entry handles start here, far above any texture id.
constexpr int64_t TEXTURE_HANDLE_ENTRY_BASE = 0x40000000;

// The handle of an entry, issued on the first request and the same from then on; -1 for none.
int64_t TextureHandle_ForEntry(TPE* entry);
// The entry behind an issued handle, null for any other number.
TPE* TextureHandle_Entry(int64_t handle);
// The entry's handle stops resolving (the entry is about to be freed).
void TextureHandle_Revoke(const TPE* entry);
// Forgets every issued handle (a new game image, shut-down).
void TextureHandle_Clear();

// Resolves a handle: -1 gives true with id -1 (no texture); a texture id, or an issued entry's
// page, gives true with that id; any other number gives false.
bool GR_Texture_ResolveHandle(int64_t handle, int32_t* id);
