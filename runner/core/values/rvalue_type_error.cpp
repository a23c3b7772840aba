// RValue_OperatorTypeError.
#include "runner/core/values/rvalue_type_error.h"

#include "runner/core/errors/error.h"
#include "runner/core/util/text_buffer.h"
#include "runner/core/values/rvalue.h"

#include <cstdio>

// Builds one message from the operator name and both operands, showing the written value and kind
// number of each, and reports it. An operand without text shows as empty, and snprintf cuts the
// message at 1023 characters.
void RValue_OperatorTypeError(const char* op, const RValue* left, const RValue* right) {
    TextBuffer lhs{};
    TextBuffer rhs{};
    TextBuffer_AppendValue(&lhs, left);
    TextBuffer_AppendValue(&rhs, right);
    // Formatted before the report, which may leave by an exception.
    char text[1024];
    std::snprintf(text, sizeof text, "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op,
                  lhs.text ? lhs.text : "", static_cast<int>(left->Kind()),
                  rhs.text ? rhs.text : "", static_cast<int>(right->Kind()));
    TextBuffer_Free(&lhs);
    TextBuffer_Free(&rhs);
    Error_ReportText(text);
}
