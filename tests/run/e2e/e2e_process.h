// Runs a runner executable linked with a test game in a folder, on SDL's offscreen video driver
// and dummy audio driver, and picks out what the game printed.
#pragma once

#include <string>
#include <vector>

// The exit code a sanitizer report gives a child (its ASan, LSan and UBSan options say so), apart
// from every code a game exits with.
constexpr int kSanitizerExitCode = 86;

struct E2ERun {
    int exitCode = -1;
    std::string output; // standard output and standard error
};

// Runs the program in the folder with the arguments and waits for it to end. No display is
// reachable; the video driver is the offscreen one unless given (null: none chosen). The save
// area and the temporary folder ("tmp", made here) lie inside the folder. A child that ends on a
// sanitizer report fails the calling test with the child's output; called from a suite's set-up,
// outside any test, it leaves the report to the exit code. With a display (an X display name) the
// child reaches that display.
E2ERun E2E_Run(const std::string& program, const std::string& folder,
               const std::vector<std::string>& args, const char* videoDriver = "offscreen",
               const char* display = nullptr);

// The lines the game printed ("game: " taken off), with the runner's "Entering main loop." and
// "###game_end###<code>" lines where they fell among them.
std::vector<std::string> E2E_GameLines(const std::string& output);

// A fresh folder under /tmp, removed with its contents by the destructor.
class E2EFolder {
  public:
    E2EFolder();
    ~E2EFolder();
    E2EFolder(const E2EFolder&) = delete;
    E2EFolder& operator=(const E2EFolder&) = delete;
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};
