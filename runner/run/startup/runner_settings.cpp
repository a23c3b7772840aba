// The runner settings object.
#include "runner/run/startup/runner_settings.h"

RunnerSettings g_RunnerSettings;
