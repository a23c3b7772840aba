// The runner settings object.
#include "runner/code/settings/runner_settings.h"

RunnerSettings g_RunnerSettings;
