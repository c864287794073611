// What a run of gyusb-tool gave, and reading the files it wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

inline std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
