// The timeline table: timelines by index with their names, loaded from the timeline chunk and
// extended at run time.
#pragma once

#include <cstdint>
#include <vector>

class CTimeLine;
class CWadChunk;

// Deletes the table and starts empty ones (before the chunks are read).
void TimeLine_Init();
// The timeline chunk: u32 count, count u32 entry offsets (0: an empty slot).
void TimeLine_Load(const CWadChunk& chunk);
// Visits every moment with the timeline-moment event context set; always true.
bool TimeLine_Prepare();
// Frees the table (shut-down).
void TimeLine_Free();
// Appends an empty timeline named "__newtimeline<n>" at n, the table's size; returns n.
int32_t TimeLine_Add();
// Deletes the timeline; later ones move down one index. False when there is none.
bool TimeLine_Delete(int32_t index);
// The timeline, or null.
CTimeLine* TimeLine_Data(int32_t index);
bool TimeLine_Exists(int32_t index);
// The table's size; the number of slots holding a timeline.
int32_t TimeLine_Number();
int32_t TimeLine_Count();
// The timeline's name, or "<undefined>".
const char* TimeLine_GetName(int32_t index);
// The first index named exactly so, -1 when none.
int32_t TimeLine_Find(const char* name);
// Indices of the existing timelines in increasing order.
std::vector<int32_t> TimeLine_GetAllIds();
