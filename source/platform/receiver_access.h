// What the user is told when a receiver is plugged in but this user may not
// open it, which on Linux is the usual first-day problem: the hidraw node
// belongs to root until the editor's udev rule gives the user at the seat
// access to it. The message says which step is missing, from what the system
// shows: the rule, its application to the node, or a session at the seat.
#pragma once

#include <wx/string.h>

#include <string>

// Whether `openError`, the errno of a failed open, means the system refused
// this user access to the receiver.
bool IsReceiverAccessRefused(int openError);

// The udev rule file the editor ships: where an install under `installPrefix`
// put it when it is there, else the rule in the source tree's packaging folder
// (the editor runs from a build tree).
wxString ReceiverRuleFile(const wxString& installPrefix);

// What the system shows about access to one receiver's node.
struct ReceiverAccessFacts {
    // Where udev reads the editor's rule from; empty when none of udev's rule
    // folders holds it.
    std::string installedRule;
    // The login manager keeps seats (/run/systemd/seats exists); without them
    // the rule's access for the user at the seat is never given.
    bool seatsKept = false;
    // This user is the active user of a seat, the one the rule gives access to.
    bool activeAtSeat = false;
    // The node's owner, group, mode or access list lets this user read and
    // write it now.
    bool nodeAllowsUser = false;
};

// Looks at the system under `root` ("" for the running system): udev's rule
// folders, the login manager's seats for this user, and the node itself.
ReceiverAccessFacts SeeReceiverAccess(const std::string& nodePath, const std::string& root = {});

enum class ReceiverAccessFix {
    Replug,           // the node allows access by now: the refusal came before udev applied the rule
    NoSeats,          // no seats are kept: the rule can never apply, an administrator must give access
    InstallRule,      // the rule is in no udev folder
    NotAtSeat,        // the rule applies to the active user at the seat, and that is not this user
    ReloadAndReplug,  // the rule is installed but not applied to this node yet
};

ReceiverAccessFix ChooseReceiverAccessFix(const ReceiverAccessFacts& facts);

// The message for a receiver at `receiverPath` that could not be opened: the
// missing step and the commands that take it; `shippedRule` is the rule file
// to install when none is.
wxString ReceiverAccessRefusedText(const wxString& receiverPath, const ReceiverAccessFacts& facts,
                                   const wxString& shippedRule);
