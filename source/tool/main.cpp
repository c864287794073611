#include "tool_commands.h"

#include <iostream>

int main(int argc, char** argv)
{
    return RunTool(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
