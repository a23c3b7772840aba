// The rows of the string built-ins, added to the maths group by MathStrings_AddRows.
#pragma once

void StringConvert_AddRows();
void StringAccess_AddRows();
void StringSearch_AddRows();
void StringEdit_AddRows();
void StringCase_AddRows();
void StringTrim_AddRows();
void StringSplit_AddRows();
void StringJoin_AddRows();
void StringForeach_AddRows();
