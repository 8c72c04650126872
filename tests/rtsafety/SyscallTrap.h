#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs work in a child process of this one in which every system call is
// refused and recorded (a seccomp filter that raises a signal): whatever the
// work calls that enters the kernel shows up in the report.
namespace syscalltrap
{
struct Report
{
    bool ran = false;          // the filter was in place and the work returned
    std::string problem;       // why not, otherwise empty
    int calls = 0;             // system calls the work attempted
    std::vector<int> numbers;  // the first of them, by number
    long result = 0;           // what the work returned
};

// The work must finish without output (writing is a system call too).
Report run (const std::function<long()>& work, int timeoutMilliseconds);

// False in sanitizer builds, whose runtimes make system calls of their own.
bool supported();
} // namespace syscalltrap
