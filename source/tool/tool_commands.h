// The commands of gyusb-tool, callable without a process of their own.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Runs one command line (without the program name). Results go to `out`;
// a failure is one line on `err` and result 1, with no file written.
int RunTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The program itself: RunTool on the standard streams, with standard output
// line-buffered and a write it refused counted as a failure.
int RunToolProgram(const std::vector<std::string>& args);
