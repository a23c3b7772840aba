// Python_Run: the python3 found at configure time, run through Program_Run.
#include "tests/support/python_run.h"

#include "tests/support/program_run.h"

#include <unistd.h>

// Checks that an interpreter can be run, then hands the script and its arguments to Program_Run as
// one argument list. Python_RunText goes the same way with -c in the script's place, so both share
// the check.
bool Python_Run(const std::string& script, const std::vector<std::string>& args,
                std::string* output, std::string* error) {
    const std::string python = PYTHON3_EXECUTABLE;
    // CMake marks a failed search with a value ending in NOTFOUND; access also catches an
    // interpreter removed since configuring.
    if (python.empty() || python.ends_with("NOTFOUND") || access(python.c_str(), X_OK) != 0) {
        *error = "python3 was not found at configure time (\"" + python +
                 "\"); it computes this test's reference values: install it (scripts/deps.txt) "
                 "and configure again";
        return false;
    }
    std::vector<std::string> scriptAndArgs{script};
    scriptAndArgs.insert(scriptAndArgs.end(), args.begin(), args.end());
    return Program_Run(python, scriptAndArgs, output, error);
}

bool Python_RunText(const std::string& program, const std::vector<std::string>& args,
                    std::string* output, std::string* error) {
    std::vector<std::string> textAndArgs{program};
    textAndArgs.insert(textAndArgs.end(), args.begin(), args.end());
    return Python_Run("-c", textAndArgs, output, error);
}
