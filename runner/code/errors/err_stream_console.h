// TErrStreamConsole: a console that collects the text of one error report.
#pragma once

#include <cstdint>

#include "runner/core/system/console.h"

struct TErrStreamConsole : tagIConsole {
    uint32_t capacity;
    char* text;

    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    bool IsReady() override { return true; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    // Appends the formatted text; returns where it begins in the collected text.
    char* Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* GetText() const { return text; }
};
