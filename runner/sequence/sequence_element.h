// The run-time part of a sequence element: the sequence instance it plays.
#pragma once

#include <cstdint>
#include <vector>

class CRoom;
struct CLayerSequenceElement;

// Makes the element's instance, enters the element in the room's list and runs the sequence's
// create script; false when no instance could be made.
bool SequenceElement_Setup(CRoom* room, CLayerSequenceElement* element);
// Takes the element off the room's list, runs the clean-up script and destroys the instance.
void SequenceElement_Release(CRoom* room, CLayerSequenceElement* element);
// Places the listed sequences that exist on a new layer "Sequence" at depth 0 of the room, one
// element each at (0, 0); their instances are made when the room starts.
void Sequence_PlaceRoomSequences(CRoom* room, const std::vector<int32_t>& list);
// The same for every room of the table with the list it read, once every chunk is read.
void Sequence_PlaceAllRoomSequences();
