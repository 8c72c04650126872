#pragma once

#ifndef _WIN32
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

// Test programs run side by side (ctest -j) on one display. A test that puts
// a window on it, moves its pointer or reads its pixels holds this lock, so
// no other test's window overlaps its own meanwhile.
#ifdef _WIN32
// Under Wine, programs in one prefix already take turns (tools/wine-run.sh).
class DisplayLock
{
public:
    DisplayLock() = default;
    DisplayLock (const DisplayLock&) = delete;
    DisplayLock& operator= (const DisplayLock&) = delete;
};
#else
class DisplayLock
{
public:
    DisplayLock()
    {
        std::string name = std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "none";
        for (auto& c : name)
            if (c == ':' || c == '/' || c == '.')
                c = '_';
        fd = ::open (("/tmp/vesk-display" + name + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::flock (fd, LOCK_EX);
    }

    ~DisplayLock()
    {
        if (fd >= 0)
            ::close (fd);
    }

    DisplayLock (const DisplayLock&) = delete;
    DisplayLock& operator= (const DisplayLock&) = delete;

private:
    int fd = -1;
};
#endif
