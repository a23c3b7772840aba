// The fixed fields of an instance record of the saved state, in record order, with the labels
// the state comparison prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CInstance;
struct CInstancePathState;

enum StateFieldType : uint8_t { FIELD_U32, FIELD_S32, FIELD_F32, FIELD_S16 };

struct StateField {
    const char* label;
    StateFieldType type;
    double value;
};

// Fields 1 to 34 of the record (the twelve alarms as twelve "timer[]" fields).
std::vector<StateField> Rollback_HeadFields(CInstance* instance);
// The thirteen fields of the path-and-timeline part.
std::vector<StateField> Rollback_PathFields(const CInstancePathState& path);
// The mouse-over state and the last image number.
std::vector<StateField> Rollback_TailFields(const CInstance* instance);
// The same lists with zero values, for reading.
std::vector<StateField> Rollback_HeadLayout();
std::vector<StateField> Rollback_PathLayout();
std::vector<StateField> Rollback_TailLayout();

// Stores read fields into an instance; the object index only when asked.
void Rollback_ApplyHeadFields(CInstance* instance, const std::vector<StateField>& fields,
                              bool setObject);
void Rollback_ApplyPathFields(CInstance* instance, const std::vector<StateField>& fields);
void Rollback_ApplyTailFields(CInstance* instance, const std::vector<StateField>& fields);
