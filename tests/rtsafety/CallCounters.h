#pragma once

// Counts what one thread calls between start() and stop(): heap allocations
// (operator new, and the C allocation functions where they can be replaced),
// the bytes asked for, locks taken through the thread library, and draws
// from the C runtime's random generator.
namespace rtcount
{
struct Counts
{
    long allocations = 0;
    long bytes = 0;
    long locks = 0;
    long randomDraws = 0;

    Counts& operator+= (const Counts& other)
    {
        allocations += other.allocations;
        bytes += other.bytes;
        locks += other.locks;
        randomDraws += other.randomDraws;
        return *this;
    }
};

void start();
Counts stop();

// False in a sanitizer build, whose runtime owns malloc and free: there only
// operator new is counted.
bool countsMalloc();
} // namespace rtcount
