// The process helper: a child's sanitizer report fails the test, even when the child ends with
// the exit code the test expects of it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/run/e2e/e2e_process.h"

namespace {

TEST(E2EProcess, AChildsSanitizerReportFailsTheTestWithItsOutput) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "built without AddressSanitizer";
#else
    struct Case {
        const char* fault;
        const char* report;
    };
    const Case cases[] = {
        {"leak", "ERROR: LeakSanitizer: detected memory leaks"},
        {"overflow", "runtime error: signed integer overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        E2EFolder folder;
        E2ERun run;
        EXPECT_NONFATAL_FAILURE(run = E2E_Run(SANITIZER_FAULT_CHILD, folder.Path(), {c.fault}),
                                c.report);
        EXPECT_EQ(run.exitCode, kSanitizerExitCode);
    }
#endif
}

} // namespace
