// Linux does not throttle the timers of a background process, so there is no
// activity to begin or end.
#include "kd_mac_object.h"

KDMacObject::KDMacObject() = default;

KDMacObject::~KDMacObject() = default;
