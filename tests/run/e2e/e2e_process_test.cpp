// The process helper: a child's sanitizer report fails the test, even when the child ends with
// the exit code the test expects of it. A dynamic TLS block 16 bytes into a page, which this
// sanitizer runtime misreads unless told not to intercept those blocks, leaves the leak check
// whole: it reports the lost block and not the one held through the TLS.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/run/e2e/e2e_process.h"

namespace {

TEST(E2EProcess, AChildsSanitizerReportFailsTheTestWithItsOutput) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "built without AddressSanitizer";
#else
    struct Case {
        std::vector<std::string> args;
        const char* report;
        const char* printed; // by the child, when its case needs the stage it sets
    };
    const Case cases[] = {
        {{"leak"}, "ERROR: LeakSanitizer: detected memory leaks", nullptr},
        {{"overflow"}, "runtime error: signed integer overflow", nullptr},
        {{"tls_leak", DYNAMIC_TLS_MODULE},
         "Direct leak of 64 byte(s) in 1 object(s)",
         "dynamic TLS block 16 bytes into its page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        E2EFolder folder;
        E2ERun run;
        EXPECT_NONFATAL_FAILURE(run = E2E_Run(SANITIZER_FAULT_CHILD, folder.Path(), c.args),
                                c.report);
        EXPECT_EQ(run.exitCode, kSanitizerExitCode);
        if (c.printed) {
            EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
        }
        EXPECT_EQ(run.output.find("4321 byte"), std::string::npos) << run.output;
    }
#endif
}

} // namespace
