// The per-view Other events of the Other-event pass.
#pragma once

class CRoom;

// Outside View and Boundary View events of the room's visible views.
void Event_DispatchViews(CRoom* room);
