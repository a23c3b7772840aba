// A value of a save file as the script value json_parse makes of it, without making one: its
// kind among the script's kinds and, for a number or a reference, its bits, converted and
// compared by the runner's own rules for numbers.
#pragma once

#include <cstdint>

#include "runner/core/values/rvalue.h"

struct CJsonNode;
class CValue;

struct CSaveValue {
    uint32_t kind = VALUE_UNDEFINED;
    // A real's or a bool's double, an integer's or a reference's 64 bits, as a value holds them.
    union {
        double real;
        int64_t bits = 0;
    };
    // A reference's asset kind as asset_get_type gives it, -1 for a reference to no asset.
    int32_t assetType = -1;
    // A string's, an array's or a struct's node.
    const CJsonNode* node = nullptr;

    // The script's conversions of a number (a reference converts as its index).
    double Real() const { return kind == VALUE_REAL || kind == VALUE_BOOL ? real : Converted(); }
    int32_t Int() const;
    bool Bool() const;
    // The script's comparison with a number: equal within the epsilon.
    bool Equals(double number, double epsilon) const;

  private:
    double Converted() const;
};

// The value json_parse makes of a number, a bool or null of the tree (a string, an array or a
// struct is its node, for the caller to look into).
CSaveValue SaveValue_OfNode(const CJsonNode& node);
// A number or reference held by the game, for the same rules; any other value is its kind.
CSaveValue SaveValue_OfNumber(const CValue& value);
