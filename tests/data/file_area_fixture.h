// Fixture of the file tests: a temporary root holding the game folder, the save area (through
// XDG_DATA_HOME), a current directory and a folder outside both areas. HOME and TMPDIR point
// into the root as well, so no test touches the real home.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class FileAreaTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Absolute paths under the root; the folders end in '/'.
    static std::string Root();
    static std::string GameFolder() { return Root() + "/game/"; }
    static std::string SaveFolder() { return Root() + "/xdg/TestGame/"; }
    static std::string RunFolder() { return Root() + "/run/"; }
    static std::string Outside() { return Root() + "/outside/"; }

    // Writes a file, creating its folders.
    static void WriteFile(const std::string& path, const std::string& bytes);
    // The file's bytes, or "<missing>".
    static std::string ReadFile(const std::string& path);
    static bool Exists(const std::string& path);
    // Names of the entries of a folder, sorted, joined by spaces.
    static std::string List(const std::string& folder);

  private:
    std::string m_savedCurrent;
    // The variables SetUp points into the root, as they were before.
    std::vector<std::pair<const char*, std::optional<std::string>>> m_savedEnvironment;
};
