// The run-time part of a sequence element: the sequence instance it plays.
#pragma once

class CRoom;
struct CLayerSequenceElement;

// Makes the element's instance, enters the element in the room's list and runs the sequence's
// create script; false when no instance could be made.
bool SequenceElement_Setup(CRoom* room, CLayerSequenceElement* element);
// Takes the element off the room's list, runs the clean-up script and destroys the instance.
void SequenceElement_Release(CRoom* room, CLayerSequenceElement* element);
