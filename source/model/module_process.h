// One Process module of a preset: the axis it listens to and how it conditions
// the signal. Two byte forms: the PROC record of a preset file and the 6-byte
// form the receiver exchanges.
#pragma once

#include "byte_stream.h"

#include <istream>
#include <ostream>
#include <string>

class ModuleProcess {
public:
    ModuleProcess();

    // Empties the name and restores the defaults (enabled, no input, calibration 127).
    void Reset();

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int GetEnabled() const { return m_enabled; }
    void SetEnabled(int value) { m_enabled = value; }
    // Index of the feeding axis, -1 for none.
    int GetInput() const { return m_input; }
    void SetInput(int value) { m_input = value; }
    int GetInvert() const { return m_invert; }
    void SetInvert(int value) { m_invert = value; }
    int GetCalibration() const { return m_calibration; }
    void SetCalibration(int value) { m_calibration = value; }
    int GetSmooth() const { return m_smooth; }
    void SetSmooth(int value) { m_smooth = value; }
    int GetDepth() const { return m_depth; }
    void SetDepth(int value) { m_depth = value; }

    // Writes the PROC record (name cut to 255 bytes). Returns 1.
    int WriteStream(std::ostream& out) const;
    // Reads one PROC record. Returns 0 with the record untouched on a wrong tag
    // or version, 0 with a partly read record when the stream ends inside it
    // (missing bytes read as zero), 1 on success.
    int ReadStream(std::istream& in);

    // Replaces `bytes` with the 6-byte device form. Returns 1.
    int ToDataVector(DataVector& bytes) const;
    // Sets the record from a device form and logs it on standard output; bytes
    // missing from a short vector count as zero. Returns 1.
    int FromDataVector(const DataVector& bytes);

    bool operator==(const ModuleProcess& other) const;
    bool operator!=(const ModuleProcess& other) const { return !(*this == other); }

private:
    std::string m_name;
    int m_enabled;
    int m_input;
    int m_invert;
    int m_calibration;
    int m_smooth;
    int m_depth;
};
