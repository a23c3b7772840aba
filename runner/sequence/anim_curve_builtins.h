// The animation-curve built-ins of the resource group.
#pragma once

// Adds the rows that make, find, query, destroy and evaluate curves.
void AnimCurveBuiltins_AddRows();
