// The run-time curves the managed instances hold. A curve a state load drops leaves the curve
// table (the collector keeps it while anything else holds it): else every load would add the
// curves it makes to the table for good. Curves of the data file stay; the copies of them that
// loads make carry the data file's flag but are the loads' own.
#pragma once

#include <unordered_set>
#include <vector>

class CAnimCurve;
class CRoom;

using CurveSet = std::unordered_set<CAnimCurve*>;

// The curves the room's live managed instances reach through their variables, structs, arrays
// and methods (other instances are not entered).
CurveSet Rollback_HeldCurves(CRoom* room);
// Every curve of the room's live managed instances but the data file's leaves the table.
void Rollback_ForgetHeldCurves(CRoom* room);
// After a load: the curves held before it and the ones it made that the instances no longer
// hold leave the table; the data-file copies it made that they hold are noted as the loads' own.
void Rollback_ForgetDroppedCurves(CRoom* room, const CurveSet& before,
                                  const std::vector<CAnimCurve*>& made);
// Forgets which curves were the loads' copies, as a session ends and before the curve table can
// be filled again: a copy still held stays in the table.
void Rollback_ForgetCurveCopies();
