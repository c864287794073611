/*
 * Builds the texts for the outcome of a read-back: a match, a list of differences with the choices
 * that follow it, or a failure.
 */
#include "receiver_readback.h"

namespace {

const char* const kOnTheReceiver = "on the receiver";
const char* const kInTheEditor = "in the editor";

std::string ModuleCountText(std::size_t count)
{
    return count == 1 ? "1 module" : std::to_string(count) + " modules";
}

} // namespace

std::string ReadbackResultText(const std::vector<FieldDifference>& differences)
{
    if (differences.empty())
        return "The receiver matches the editor";
    std::string text = "The receiver differs from the editor in " +
                       ModuleCountText(DifferingModules(differences).size()) + ":\n";
    for (const FieldDifference& difference : differences)
        text += "\n" + DifferenceLine(difference, kOnTheReceiver, kInTheEditor);
    return text + "\n\nWhat do you want to do?";
}

std::vector<std::string> ReadbackChoices()
{
    // Each text's position is the value of its ReadbackChoice, so index 1 must stay SendEditors;
    // reorder the texts and the enum together.
    return {"Save the receiver's preset to a file...", "Send the editor's preset to the receiver",
            "Take the receiver's preset into the editor"};
}

std::string ReadbackFailureText(const std::string& problem)
{
    return "The preset could not be read from the receiver: " + problem + ".\n\nNothing was changed.";
}
