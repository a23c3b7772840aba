// Live wallpaper: the game's settings and subscriptions as the companion program configures
// them, the messages of the link, and the two built-ins and two variables that expose them.
#pragma once

#include <cstdint>
#include <string>

struct InstanceBuiltinGroup;

// The start-up step "Wallpaper Network": makes the link (live-wallpaper mode only).
void Wallpaper_Start(int32_t port);
// Once per frame at the end of the update pass in live-wallpaper mode.
void Wallpaper_Process();
// Handles one message from the companion.
void Wallpaper_HandleMessage(const std::string& text);
// Forgets the settings, subscriptions and the link, and frames no longer follow the timer
// (shut-down and tests).
void Wallpaper_Reset();

// wallpaper_set_config and wallpaper_set_subscriptions.
void Wallpaper_AddRows();
// wallpaper_config and wallpaper_subscription_data.
extern const InstanceBuiltinGroup g_WallpaperVariableRows;
