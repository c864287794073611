// One motion axis of a preset; only its name is stored.
#pragma once

#include <istream>
#include <ostream>
#include <string>

class ModuleAxis {
public:
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

    // Writes the AXIS record (name cut to 255 bytes). Returns 1.
    int WriteStream(std::ostream& out) const;
    // Reads one AXIS record. Returns 0 on a wrong tag or version (record
    // untouched) or when the stream ends inside the record, 1 on success.
    int ReadStream(std::istream& in);

    bool operator==(const ModuleAxis& other) const { return m_name == other.m_name; }
    bool operator!=(const ModuleAxis& other) const { return !(*this == other); }

private:
    std::string m_name;
};
