#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while a scope is alive.
// The test executable replaces the global operator new to feed it.
class AllocationCounter final
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

private:
    std::size_t start;
    bool wasCounting;
};
