/*
 * Hands the command-line arguments, without the program name, to RunToolProgram.
 */
#include "tool_commands.h"

int main(int argc, char** argv)
{
    return RunToolProgram(std::vector<std::string>(argv + 1, argv + argc));
}
