#pragma once

#include "stereo_layout.h"
#include "two_stream_rule.h"
#include "two_view_rule.h"

#include <QMetaType>
#include <QObject>
#include <QString>

// Detects the stereo layout of each opened input on a worker thread (container, name, picture;
// stereo_decision.h) and computes the input's identity for the per-file memory. At most one
// result a start: a start drops the result of the one before. A file the probe cannot read,
// or one that takes longer than the time bound, is "nothing decided".
class StereoDetector : public QObject {
    Q_OBJECT

public:
    struct Result {
        quint64 ticket = 0;
        QString input;
        QString identity;
        StereoDetection detection;
        // A pair of video tracks, one per eye, for the engine to stack side by side.
        TwoStreamChoice twoStream;
        // An HEVC stream's layers and views, for the choice of how to show them (which needs
        // to know the engine).
        TwoViewStream views;
    };

    explicit StereoDetector(QObject *parent = nullptr);

    // The ticket of this start; the result carries it.
    quint64 start(const QString &input);
    // Drops the pending result, if any.
    void cancel() { ++m_ticket; }
    quint64 ticket() const { return m_ticket; }

    // The blocking work of one start, for the worker (and for tests).
    static Result detect(const QString &input, int timeBoundMs);

signals:
    void detected(const StereoDetector::Result &result);

private:
    quint64 m_ticket = 0;
};

Q_DECLARE_METATYPE(StereoDetector::Result)
