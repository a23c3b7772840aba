// The tool's expressions run in process: an expression whose code holds a breakpoint word runs
// through without pausing, and one that never ends is cut, as the link's read it runs inside
// cannot serve a pause or wait for ever.
#include "runner/code/interpreter/vm_debug.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/debug/link/debug_evaluate.h"
#include "tests/data/builtin_fixture.h"
#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int32_t g_pauses = 0;

void CountPause(VMContext*) {
    ++g_pauses;
}

class DebugEvaluate : public BuiltinTest {
  protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        m_saved = g_VMDebug;
        g_VMDebug.connected = true;
        g_VMDebug.pause = CountPause;
        g_pauses = 0;
    }
    void TearDown() override {
        g_VMDebug = m_saved;
        BuiltinTest::TearDown();
    }

  private:
    VMDebugLink m_saved;
};

TEST_F(DebugEvaluate, ABreakpointWordInAnExpressionDoesNotPause) {
    datafile::DataFileWriter writer;
    datafile::Assemble(writer, ".code watch\n  pushi.e 7\n  conv.i.v\n  ret.v\n");
    const std::vector<uint32_t>& words = writer.Code().back().bytecode;
    DebugCodeBlob blob;
    blob.code.resize(4 * (words.size() + 1));
    std::memcpy(blob.code.data(), &VM_BREAKPOINT_WORD, 4);
    std::memcpy(blob.code.data() + 4, words.data(), 4 * words.size());
    RValue result{};
    RValue_InitUnset(&result);
    EXPECT_TRUE(Debug_EvaluateCode(blob, nullptr, &result));
    EXPECT_EQ(g_pauses, 0);
    EXPECT_EQ(result.val, 7);
    EXPECT_EQ(g_VMDebug.pause, CountPause);
    RValue_Free(&result);
}

TEST_F(DebugEvaluate, AnExpressionThatNeverEndsIsCutAndFails) {
    datafile::DataFileWriter writer;
    datafile::Assemble(writer, ".code watch\nagain:\n  b again\n");
    const std::vector<uint32_t>& words = writer.Code().back().bytecode;
    DebugCodeBlob blob;
    blob.code.resize(4 * words.size());
    std::memcpy(blob.code.data(), words.data(), blob.code.size());
    RValue result{};
    RValue_InitUnset(&result);
    EXPECT_FALSE(Debug_EvaluateCode(blob, nullptr, &result));
    ASSERT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValue_GetText(&result), "Unable to evaluate");
    // The link's own hooks are back.
    EXPECT_EQ(g_VMDebug.pause, CountPause);
    EXPECT_EQ(g_VMDebug.service, nullptr);
    EXPECT_FALSE(g_VMDebug.periodicService);
    RValue_Free(&result);
}

} // namespace
