// What the user is told when a receiver is plugged in but this user may not
// open it, which on Linux is the usual first-day problem: the hidraw node
// belongs to root until the editor's udev rule gives the user at the seat
// access to it.
#pragma once

#include <wx/string.h>

// Whether `openError`, the errno of a failed open, means the system refused
// this user access to the receiver.
bool IsReceiverAccessRefused(int openError);

// The udev rule file the editor ships: where an install under `installPrefix`
// put it when it is there, else the rule in the source tree's packaging folder
// (the editor runs from a build tree).
wxString ReceiverRuleFile(const wxString& installPrefix);

// The message for a receiver at `receiverPath` that could not be opened,
// naming `ruleFile` and the commands that make udev apply it.
wxString ReceiverAccessRefusedText(const wxString& receiverPath, const wxString& ruleFile);
