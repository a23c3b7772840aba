// Cutting CSV text into lines and cells, in place: the text behind load_csv.
#pragma once

#include <cstdint>

// Receives one cell: its column and its unquoted text.
using CSVCellFn = void (*)(void* user, int32_t column, const char* text);

// The number of non-empty lines. Outside quotes a line ends at "\r", "\n", "\r\n" or "\n\r";
// inside quotes line ends belong to the field, and a doubled quote stays inside.
int32_t CSV_CountRows(const char* text);
// Replaces the line ends by NULs and stores the first `rows` non-empty lines in order.
void CSV_CutLines(char* text, char** lines, int32_t rows);
// 1 plus the number of commas outside quotes.
int32_t CSV_CountColumns(const char* line);
// Splits a line into cells at the commas outside quotes, drops the quotes (a doubled quote
// inside them gives one) and hands over the first `columns` cells.
void CSV_SplitCells(char* line, int32_t columns, CSVCellFn cell, void* user);
