// The overlay's own state and the base of its windows. Only the overlay folder includes this.
#pragma once

#include <cstdint>

struct GPUTexture;
struct RValue;

// One of the overlay's windows: its name, open flag and bit in the flag words.
class LFDebugWindowBase {
  public:
    LFDebugWindowBase(const char* name, uint32_t bit);
    LFDebugWindowBase(const LFDebugWindowBase&) = delete;
    LFDebugWindowBase& operator=(const LFDebugWindowBase&) = delete;
    virtual ~LFDebugWindowBase() = default;

    // open = the bit is set in the flag word.
    virtual void ReadVisibility();
    // Collapsed from the collapsed mask, background alpha from the overlay's alpha.
    virtual void PreDraw();
    // Each window begins, draws and ends its own window, calling PostDraw before the end.
    virtual void DrawContents() = 0;
    virtual void DrawHook() {}
    // The window's collapsed state back into the collapsed mask.
    virtual void PostDraw();
    // The open flag back into the flag word.
    virtual void ApplyVisibility();

    LFDebugWindowBase* next = nullptr;
    const char* name;
    bool open = false;
    uint32_t bit;
};

struct OverlayState {
    bool ready = false;
    int32_t uiFrameBegun = 0;
    GPUTexture* fontTexture = nullptr;
    uint32_t frameCount = 0;
    LFDebugWindowBase* windows = nullptr; // FPS, Log, Audio, Memory, Texture, DebugView
};

extern OverlayState g_Overlay;

// The windows, made anew by every initialisation.
LFDebugWindowBase* FPSWindow_Create();
LFDebugWindowBase* LogWindow_Create();
LFDebugWindowBase* AudioWindow_Create();
LFDebugWindowBase* MemoryWindow_Create();
LFDebugWindowBase* TextureWindow_Create();
LFDebugWindowBase* DebugViewWindow_Create();

// A button's callable, called with the number 0 once the overlay's frame is drawn.
void DebugView_QueueCall(const RValue* callable);
void DebugView_RunQueuedCalls();

// The renderer side: the atlas texture, and the interface's draw lists through the vertex batch.
void OverlayRender_CreateFontTexture();
void OverlayRender_DrawData();
// Merges the fonts queued by dbg_add_font_glyphs into the interface's font.
void OverlayFonts_ProcessRequests();
// The platform side: display size, time and input for the next interface frame.
void OverlayPlatform_FeedInput();
