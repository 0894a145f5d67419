#pragma once

#include "present_feedback.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Durations of the last presenting passes (start of the pass to the end of its swap), for the
// median and the 99th percentile the statistics show. Keeps a fixed number of samples.
class PresentCost {
public:
    static constexpr std::size_t kSamples = 1024;

    void add(std::int64_t ns);
    void clear();
    std::size_t count() const { return m_samples.size(); }
    // Nanoseconds; 0 without samples. q in 0..1.
    std::int64_t quantile(double q) const;

private:
    std::vector<std::int64_t> m_samples;
    std::size_t m_next = 0;
};

// The figures a user needs to see whether frame-sequential output works on their setup.
struct PresentFigures {
    // Where the blank times come from (the monitor's source), empty when none runs.
    QString blankSource;
    // Where the present times come from.
    QString presentSource;
    // Whether the blanks are the display's own (not a timer at its nominal rate), and whether
    // the platform reports when each picture reached the screen (not an estimate).
    bool blanksFromDisplay = false;
    bool presentsReported = false;
    // Measured from the blanks; 0 when unknown.
    double refreshHz = 0;
    PresentFeedback::Counters counters;
    std::int64_t decodedFrames = 0;
    std::int64_t droppedFrames = 0;
    std::int64_t costMedianNs = 0;
    std::int64_t costP99Ns = 0;
};

// The figures in the user's words, a line each, as the statistics overlay shows them.
QStringList presentFigureLines(const PresentFigures &figures);
// Every figure on one line with its technical names and sources, for the log (when the overlay
// opens and at the end of playback).
QString presentFigureLogLine(const PresentFigures &figures);
