// The application-position, compiled-code, analytics, cloud and rating built-ins.
#pragma once

void VumoMiscBuiltins_AddRows();
