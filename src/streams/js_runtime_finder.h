#pragma once

#include "js_runtime.h"

#include <QObject>

#include <functional>

// Works out, without blocking, which JavaScript runtime the located yt-dlp should get: checks
// yt-dlp's version, then deno's, then Node.js's on the search path. Answers once.
class JsRuntimeFinder : public QObject {
    Q_OBJECT

public:
    explicit JsRuntimeFinder(QObject *parent);
    void start();

signals:
    void decided(const JsRuntimeChoice &choice);

private:
    void askDeno();
    void askNode();
    // Runs "program --version" and hands its standard output on; empty when it fails.
    void askVersion(const QString &program, std::function<void(const QString &)> then);

    YtDlpProbeResult m_ytDlp;
    QString m_denoOutput;
};
