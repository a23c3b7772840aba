// A game probe run for tests: runs a scenario (optionally with recorded input), expects a clean
// end, and reads the facts it printed by name.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/game/game_recording.h"
#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

class CProbeRun : public ::testing::Test {
  protected:
    void Run(const char* probe, const CGameRecording* recording = nullptr) {
        std::string path;
        if (recording) {
            path = m_folder.Path() + "/input.rec";
            ASSERT_TRUE(recording->Write(path));
        }
        const E2ERun run = recording ? Probe_RunRecorded(probe, m_folder.Path(), path)
                                     : Probe_Run(probe, m_folder.Path());
        Take(run);
    }

    // Run without input, made once for all the tests of the process that ask for the scenario:
    // the later ones check and read the first one's run.
    void RunShared(const char* probe) {
        static std::map<std::string, E2ERun> runs;
        const auto [it, first] = runs.try_emplace(probe);
        if (first) it->second = Probe_Run(probe, m_folder.Path());
        Take(it->second);
    }

    std::vector<double> Numbers(const std::string& name) {
        std::vector<double> numbers;
        for (const std::string& value : m_facts[name])
            numbers.push_back(std::stod(value));
        return numbers;
    }

    double Number(const std::string& name, size_t i = 0) {
        const std::vector<std::string>& values = m_facts[name];
        if (i >= values.size()) {
            ADD_FAILURE() << "the game printed no " << name << " #" << i;
            return NAN;
        }
        return std::stod(values[i]);
    }

    std::vector<std::string> Texts(const std::string& name) {
        std::vector<std::string> texts;
        for (const std::string& value : m_facts[name])
            texts.push_back(value.size() >= 2 ? value.substr(1, value.size() - 2) : value);
        return texts;
    }

    std::string Text(const std::string& name, size_t i = 0) {
        const std::vector<std::string> texts = Texts(name);
        return i < texts.size() ? texts[i] : "(none)";
    }

    E2EFolder m_folder;
    ProbeFacts m_facts;

  private:
    void Take(const E2ERun& run) {
        Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
        m_facts = Probe_ReadFacts(E2E_GameLines(run.output));
        ASSERT_TRUE(m_facts["no_world"].empty()) << "the world never loaded";
    }
};
