// The activity object held for the whole run so that the system does not
// idle-sleep or throttle the program while it talks to a receiver. Platforms
// without such an activity call get an object that only keeps this lifetime.
#pragma once

class KDMacObject {
public:
    KDMacObject();
    ~KDMacObject();
    KDMacObject(const KDMacObject&) = delete;
    KDMacObject& operator=(const KDMacObject&) = delete;
};
