// The runner settings object.
#include "runner/run/runner_settings.h"

RunnerSettings g_RunnerSettings;
