// What the fuzz targets share: quiet consoles, built-ins called by their script names with
// script errors caught, and the collection of what an input left behind.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "runner/core/values/rvalue.h"

class VVLFCException;

// A value released when it goes out of scope: undefined, a number or a text.
struct FuzzValue {
    RValue v{};

    FuzzValue() { v.kind = VALUE_UNDEFINED; }
    explicit FuzzValue(double number);
    explicit FuzzValue(const std::string& text);
    FuzzValue(const FuzzValue&) = delete;
    FuzzValue& operator=(const FuzzValue&) = delete;
    ~FuzzValue();

    // The text it holds ("" for none).
    std::string Text() const;
};

// Sets up what a running game has: quiet consoles, script errors that throw (so that a
// built-in stops where it raises one) and the global object, which keeps the runner's own
// objects alive through collections. A target that loads a game leaves the global object to
// the loader.
void Fuzz_Start(bool makeGlobalObject = true);
// Runs the built-in registered under the name into the result; false when it raised a script
// error. The name must be registered.
bool Fuzz_Call(const char* name, FuzzValue* result, std::initializer_list<const FuzzValue*> args);
// Frees every collected object nothing holds any more, and starts the error state afresh.
void Fuzz_Collect();
// Registers the function for the process's end, to run while the collector's list of root
// sources still exists (a run adds to the list after start-up, which would otherwise make the
// list end first).
void Fuzz_AtExit(void (*end)());
// Writes the bytes as a file; false when it cannot.
bool Fuzz_WriteFile(const std::string& path, const uint8_t* data, size_t size);
// Writes the seed FOLDER/NAME of a seed writer; false, with a line on the error stream, when it
// cannot.
bool Fuzz_SaveSeed(const std::string& folder, const std::string& name, const uint8_t* data,
                   size_t size);
bool Fuzz_SaveSeed(const std::string& folder, const std::string& name, const std::string& bytes);

// A request of the memory manager that the sanitizer refused as too large (see the target's
// allocation cap) ends the run as a finding: printed plainly through a console, or raised as a
// script error, which the target hands to Fuzz_CheckAllocation.
void Fuzz_StopOnAllocationFailures();
void Fuzz_CheckAllocation(const VVLFCException& error);
