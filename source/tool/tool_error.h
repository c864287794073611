// The one failure gyusb-tool reports: a line for standard error and an exit
// status, 1 unless the command gives another (preset diff fails with 2).
#pragma once

#include <stdexcept>
#include <string>

class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message, int status = 1)
        : std::runtime_error(message), m_status(status) {}
    int Status() const { return m_status; }

private:
    int m_status;
};

// A command that ends with a status other than 0 without a failure to report:
// preset diff exits 1 when the presets differ, as diff does.
class ToolExit {
public:
    explicit ToolExit(int status) : m_status(status) {}
    int Status() const { return m_status; }

private:
    int m_status;
};
