// The motion-planning built-ins: grids, linear and potential-field planners, and starting and
// ending an instance's path.
#pragma once

void GridBuiltins_AddRows();
void PlannerBuiltins_AddRows();
