// InitSoundFunctions: the audio built-ins in their registration order.
#include "runner/audio/front/sound_functions.h"

#include "runner/audio/front/sound_buffer_builtins.h"
#include "runner/audio/front/sound_bus_builtins.h"
#include "runner/audio/front/sound_control_builtins.h"
#include "runner/audio/front/sound_world_builtins.h"
#include "runner/audio/recording/recording_builtins.h"
#include "runner/code/builtins/builtin_registry.h"

#include <cstring>
#include <span>
#include <vector>

namespace {

// The order in which the rows take their function indices.
constexpr const char* kOrder[] = {
    "audio_listener_position",
    "audio_listener_velocity",
    "audio_listener_orientation",
    "audio_emitter_create",
    "audio_emitter_free",
    "audio_emitter_exists",
    "audio_emitter_get_x",
    "audio_emitter_get_y",
    "audio_emitter_get_z",
    "audio_emitter_position",
    "audio_emitter_get_vx",
    "audio_emitter_get_vy",
    "audio_emitter_get_vz",
    "audio_emitter_velocity",
    "audio_emitter_falloff",
    "audio_emitter_get_gain",
    "audio_emitter_gain",
    "audio_emitter_get_pitch",
    "audio_emitter_pitch",
    "audio_emitter_get_listener_mask",
    "audio_emitter_set_listener_mask",
    "audio_emitter_get_bus",
    "audio_emitter_bus",
    "audio_system",
    "audio_play_sound",
    "audio_play_sound_on",
    "audio_play_sound_at",
    "audio_play_sound_ext",
    "audio_falloff_set_model",
    "audio_stop_sound",
    "audio_pause_sound",
    "audio_resume_sound",
    "audio_pause_all",
    "audio_resume_all",
    "audio_is_playing",
    "audio_is_paused",
    "audio_exists",
    "audio_system_is_available",
    "audio_system_is_initialised",
    "audio_sound_is_playable",
    "audio_master_gain",
    "audio_get_type",
    "audio_channel_num",
    "audio_play_music",
    "audio_stop_music",
    "audio_pause_music",
    "audio_resume_music",
    "audio_music_is_playing",
    "audio_music_gain",
    "audio_sound_gain",
    "audio_sound_pitch",
    "audio_stop_all",
    "audio_sound_length",
    "audio_listener_set_position",
    "audio_listener_set_velocity",
    "audio_listener_set_orientation",
    "audio_listener_get_data",
    "audio_set_master_gain",
    "audio_get_master_gain",
    "audio_sound_get_gain",
    "audio_sound_get_pitch",
    "audio_get_name",
    "audio_sound_get_asset",
    "audio_sound_set_track_position",
    "audio_sound_get_track_position",
    "audio_sound_loop",
    "audio_sound_get_loop",
    "audio_sound_loop_start",
    "audio_sound_get_loop_start",
    "audio_sound_loop_end",
    "audio_sound_get_loop_end",
    "audio_group_load",
    "audio_group_unload",
    "audio_group_is_loaded",
    "audio_group_load_progress",
    "audio_group_name",
    "audio_group_stop_all",
    "audio_group_set_gain",
    "audio_group_get_gain",
    "audio_group_get_assets",
    "audio_sound_get_audio_group",
    "audio_create_buffer_sound",
    "audio_free_buffer_sound",
    "audio_create_play_queue",
    "audio_free_play_queue",
    "audio_queue_sound",
    "audio_start_recording",
    "audio_stop_recording",
    "audio_get_recorder_count",
    "audio_get_recorder_info",
    "audio_sound_get_listener_mask",
    "audio_sound_set_listener_mask",
    "audio_get_listener_mask",
    "audio_set_listener_mask",
    "audio_get_listener_info",
    "audio_get_listener_count",
    "audio_create_sync_group",
    "audio_destroy_sync_group",
    "audio_play_in_sync_group",
    "audio_start_sync_group",
    "audio_pause_sync_group",
    "audio_resume_sync_group",
    "audio_stop_sync_group",
    "audio_sync_group_get_track_pos",
    "audio_sync_group_debug",
    "audio_sync_group_is_playing",
    "audio_sync_group_is_paused",
    "audio_create_stream",
    "audio_destroy_stream",
    "audio_bus_create",
    "audio_effect_create",
    "audio_bus_get_emitters",
    "audio_bus_clear_emitters",
    "audio_debug",
    "lin_to_db",
    "db_to_lin",
};

} // namespace

// Fixes the function indices by the order of kOrder, not by the tables the rows come from. A name
// that matches no row adds nothing, so the rows after it move up one index, and a row whose name
// is missing from kOrder is never registered. A new built-in therefore needs both a table row and
// a name in kOrder, and moving a name shifts the indices of the names between its old and its new
// place.
void InitSoundFunctions() {
    // The order of the groups does not decide the indices, except between rows of the same name,
    // which would be added one after another in group order. The spans only view their tables, so
    // those tables must stay alive until the loop below has copied the rows.
    const std::span<const BuiltinFunction> groups[] = {
        SoundWorldBuiltins_ListenerAndEmitterRows(),
        SoundControlBuiltins_Rows(),
        SoundWorldBuiltins_GroupRows(),
        SoundBufferBuiltins_BufferRows(),
        RecordingBuiltins_Rows(),
        SoundBufferBuiltins_SyncAndStreamRows(),
        SoundBusBuiltins_Rows(),
    };
    // Gathers copies of the rows in one contiguous block, since Function_AddRows takes a pointer
    // and a count.
    std::vector<BuiltinFunction> rows;
    // Each name searches all the groups, so that the output follows the names. When the three
    // listener names at the top match one row each, audio_emitter_create becomes the fourth row
    // pushed. The row of audio_listener_set_position stands in the same table as that of
    // audio_listener_position, yet it follows audio_sound_length here, as kOrder has it.
    for (const char* name : kOrder)
        for (std::span<const BuiltinFunction> group : groups)
            for (const BuiltinFunction& row : group)
                if (std::strcmp(row.name, name) == 0) rows.push_back(row);
    // The whole set goes over in a single call, so a row's place in the vector is also its place
    // in the batch.
    Function_AddRows(rows.data(), int32_t(rows.size()));
}
