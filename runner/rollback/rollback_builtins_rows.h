// The handlers of the rollback_* built-ins, for the registration table.
#pragma once

#include <cstdint>

// Declares the script-callable handlers with one common signature, so that a table can hold them
// as plain function pointers; forward declarations are enough because the types appear only as
// pointers.
struct RValue;
class VVObjectBase;

// ROLLBACK_HANDLER(rollback_chat) declares F_rollback_chat. The prefix is pasted on, so each row
// must match the name its definition uses, and the row supplies the closing semicolon.
#define ROLLBACK_HANDLER(name)                                                                     \
    void F_##name(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,           \
                  RValue* args)

ROLLBACK_HANDLER(rollback_use_manual_start);
ROLLBACK_HANDLER(rollback_use_late_join);
ROLLBACK_HANDLER(rollback_chat);
ROLLBACK_HANDLER(rollback_use_player_prefs);
ROLLBACK_HANDLER(rollback_set_player_prefs);
ROLLBACK_HANDLER(rollback_get_player_prefs);
ROLLBACK_HANDLER(rollback_define_player);
ROLLBACK_HANDLER(rollback_define_input);
ROLLBACK_HANDLER(rollback_define_mock_input);
ROLLBACK_HANDLER(rollback_define_input_frame_delay);
ROLLBACK_HANDLER(rollback_define_extra_network_latency);
ROLLBACK_HANDLER(rollback_create_game);
ROLLBACK_HANDLER(rollback_join_game);
ROLLBACK_HANDLER(rollback_start_game);
ROLLBACK_HANDLER(rollback_leave_game);
ROLLBACK_HANDLER(rollback_get_input);
ROLLBACK_HANDLER(rollback_get_info);
ROLLBACK_HANDLER(rollback_use_random_input);
ROLLBACK_HANDLER(rollback_display_events);
ROLLBACK_HANDLER(rollback_sync_on_frame);

#undef ROLLBACK_HANDLER
