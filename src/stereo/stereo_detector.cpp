#include "stereo_detector.h"

#include "freed_memory.h"
#include "media_identity.h"
#include "stereo_decision.h"
#include "stereo_log.h"
#include "stereo_name_hint.h"
#include "stereo_probe.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>

#include <chrono>

namespace {

// Long enough for a slow disk to give up three pictures, short enough that a file that hangs
// its reads does not hold the choice of mode for long.
constexpr int kTimeBoundMs = 3000;

} // namespace

StereoDetector::StereoDetector(QObject *parent) : QObject(parent) {}

StereoDetector::Result StereoDetector::detect(const QString &input, int timeBoundMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeBoundMs);
    Result result;
    result.input = input;
    result.identity = mediaIdentity(input);
    const QString path = localMediaFile(input);
    const QByteArray name = (path.isEmpty() ? input : path).toUtf8();
    const NameHint hint = stereoHintFromName(std::string_view(name.constData(), name.size()));
    StereoProbe probe;
    if (!path.isEmpty())
        probe = probeStereoFile(path.toStdString(), pictureNeededFor(hint), deadline);
    result.detection = decideStereoLayout(probe.container, hint, probe.picture);
    result.twoStream = probe.twoStream;
    result.views = probe.views;
    if (probe.twoStream.kind == TwoStreamChoice::Kind::Mismatch)
        qCWarning(lcStereo).noquote() << "stereo probe:" << probe.twoStream.problem.c_str();
    if (!probe.failure.empty())
        qCInfo(lcStereo) << "stereo probe:" << probe.failure.c_str();
    return result;
}

quint64 StereoDetector::start(const QString &input)
{
    const quint64 ticket = ++m_ticket;
    QPointer<StereoDetector> self(this);
    QThreadPool::globalInstance()->start([self, ticket, input] {
        Result result = detect(input, kTimeBoundMs);
        // The probe's decoder and pictures are freed by now; without this the pool thread's
        // heap keeps their pages (a few megabytes) while the file plays.
        returnFreedMemory();
        result.ticket = ticket;
        // The application object outlives every detector; the pointer is only looked at on
        // the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result] {
                if (self && self->m_ticket == result.ticket)
                    emit self->detected(result);
            },
            Qt::QueuedConnection);
    });
    return ticket;
}
