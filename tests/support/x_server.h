// An X server of a test's own (Xvfb) with one screen of a chosen size, on a display number it
// picks itself (-displayfd), so that tests running side by side never race for one; stopped with
// the object.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

class CXServer {
  public:
    CXServer(int32_t width, int32_t height);
    ~CXServer();
    CXServer(const CXServer&) = delete;
    CXServer& operator=(const CXServer&) = delete;
    bool Running() const { return m_pid > 0; }
    // ":N", the value of DISPLAY for its clients.
    const std::string& Name() const { return m_name; }

  private:
    void Stop();
    pid_t m_pid = -1;
    std::string m_name;
};
