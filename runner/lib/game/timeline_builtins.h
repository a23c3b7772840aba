// The timeline built-ins of the resource group.
#pragma once

// Adds the rows that make, change, query and delete timelines.
void TimelineBuiltins_AddRows();
