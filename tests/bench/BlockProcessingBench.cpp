// Block processing against a baseline that only walks the same MIDI buffer:
// the held-note table should cost little beyond reading the events, and the
// audio thread must not allocate.
//
// For scripts: --benchmark_out=<file> --benchmark_out_format=json writes every
// run, with its "allocations" per block, as JSON besides the console table.
// With --benchmark_repetitions=<n> the summary uses the median time, and a
// "max" statistic gives the most allocations any repetition made.

#include "processor/QuillarentProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <map>

// Counts the heap allocations made on a thread while it asks for counting.
// The framework allocates with malloc and realloc as well as new, so the C
// library's allocator is wrapped (glibc lets a program replace it).
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
}

namespace
{
    thread_local bool countAllocations = false;
    std::atomic<long long> allocationCount { 0 };

    void noteAllocation()
    {
        if (countAllocations)
            allocationCount.fetch_add (1, std::memory_order_relaxed);
    }
}

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* block, size_t size)
    {
        noteAllocation();
        return __libc_realloc (block, size);
    }

    void free (void* block)
    {
        __libc_free (block);
    }
}

void* operator new (size_t size)
{
    if (auto* block = std::malloc (size == 0 ? 1 : size))
        return block;

    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }
void operator delete (void* block) noexcept { std::free (block); }
void operator delete[] (void* block) noexcept { std::free (block); }
void operator delete (void* block, size_t) noexcept { std::free (block); }
void operator delete[] (void* block, size_t) noexcept { std::free (block); }

namespace
{
    juce::MidiBuffer makeMidi (int numEvents)
    {
        juce::MidiBuffer midi;
        juce::Random random (7);

        for (int i = 0; i < numEvents; ++i)
        {
            const auto note = random.nextInt (128);
            midi.addEvent (i % 2 == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                      : juce::MidiMessage::noteOff (1, note),
                           i * 512 / juce::jmax (1, numEvents));
        }

        return midi;
    }

    void baseline (benchmark::State& state)
    {
        auto midi = makeMidi ((int) state.range (0));

        for (auto _ : state)
        {
            int sum = 0;

            for (const auto metadata : midi)
                sum += metadata.data[0] + metadata.numBytes;

            benchmark::DoNotOptimize (sum);
        }
    }

    void processBlock (benchmark::State& state)
    {
        QuillarentProcessor processor ({ "Quillarent", false });
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> audio (2, 512);
        audio.clear();
        auto midi = makeMidi ((int) state.range (0));
        const auto allocationsBefore = allocationCount.load();
        countAllocations = true;

        for (auto _ : state)
        {
            processor.processBlock (audio, midi);
            benchmark::ClobberMemory();
        }

        countAllocations = false;
        state.counters["allocations"] = benchmark::Counter ((double) (allocationCount.load() - allocationsBefore),
                                                            benchmark::Counter::kAvgIterations);
    }

    // Collects each run's time and allocations so that the ratio can be printed at the end.
    class RatioReporter final : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                const auto name = run.run_name.str();
                const auto allocationsOfRun = [&run]
                {
                    const auto counter = run.counters.find ("allocations");
                    return counter != run.counters.end() ? counter->second.value : 0.0;
                };

                const auto isIteration = run.run_type == Run::RT_Iteration;

                // The median of repetitions, reported after them, takes the place of each one.
                if (isIteration || run.aggregate_name == "median")
                    nanoseconds[name] = run.GetAdjustedRealTime();

                if (isIteration || run.aggregate_name == "max")
                    allocations[name] = std::max (allocations[name], allocationsOfRun());
            }
        }

        void printSummary() const
        {
            std::cout << "\nblock processing, 512-sample stereo block (goal: within 1.2x of the baseline, no allocation)\n";

            for (const auto* events : { "0", "16", "256" })
            {
                const auto base = nanoseconds.find (std::string ("baseline/") + events);
                const auto real = nanoseconds.find (std::string ("processBlock/") + events);

                if (base == nanoseconds.end() || real == nanoseconds.end())
                    continue;

                std::cout << "  " << events << " events: " << real->second << " ns per block, baseline "
                          << base->second << " ns, ratio " << real->second / juce::jmax (1.0, base->second)
                          << ", allocations per block " << allocations.at ("processBlock/" + std::string (events)) << "\n";
            }
        }

    private:
        std::map<std::string, double> nanoseconds, allocations;
    };
}

double largest (const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element (values.begin(), values.end());
}

BENCHMARK (baseline)->Arg (0)->Arg (16)->Arg (256)->ComputeStatistics ("max", largest);
BENCHMARK (processBlock)->Arg (0)->Arg (16)->Arg (256)->ComputeStatistics ("max", largest);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    // The counter must see allocations made either way, or a count of 0 would mean nothing.
    {
        const auto before = allocationCount.load();
        countAllocations = true;
        juce::HeapBlock<char> block (64);
        auto* object = new int (1);
        benchmark::DoNotOptimize (block.get());
        benchmark::DoNotOptimize (object);
        delete object;
        countAllocations = false;

        if (allocationCount.load() - before < 2)
        {
            std::cerr << "the allocation counter does not see the program's allocations\n";
            return 1;
        }
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
