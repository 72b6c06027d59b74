// Block processing against a baseline that only walks the same MIDI buffer:
// the held-note table should cost little beyond reading the events.

#include "processor/QuillarentProcessor.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>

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

        for (auto _ : state)
        {
            processor.processBlock (audio, midi);
            benchmark::ClobberMemory();
        }
    }

    // Collects each run's time so that the ratio can be printed at the end.
    class RatioReporter final : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
                if (run.run_type == Run::RT_Iteration)
                    nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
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
                          << base->second << " ns, ratio " << real->second / juce::jmax (1.0, base->second) << "\n";
            }
        }

    private:
        std::map<std::string, double> nanoseconds;
    };
}

BENCHMARK (baseline)->Arg (0)->Arg (16)->Arg (256);
BENCHMARK (processBlock)->Arg (0)->Arg (16)->Arg (256);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
