// The groups of data-structure built-ins, each registered in its own order by the "DS.."
// group.
#pragma once

// ds_set_precision and ds_exists.
void DsShared_AddBuiltins();
void DsStack_AddBuiltins();
void DsQueue_AddBuiltins();
void DsList_AddBuiltins();
void DsMap_AddBuiltins();
void DsPriority_AddBuiltins();
void DsGrid_AddBuiltins();
