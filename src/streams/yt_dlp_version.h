#pragma once

#include <QString>

// The probe's answer: either the version yt-dlp reported or an error text to show.
struct YtDlpProbeResult {
    bool isVersion = false;
    // The version ("2023.03.04") or the error text.
    QString text;

    static YtDlpProbeResult version(const QString &v) { return {true, v}; }
    static YtDlpProbeResult error(const QString &e) { return {false, e}; }
};

// A line that looks like a yt-dlp version: a date ("2023.03.04"), possibly with a build number
// or a short suffix ("2025.11.12.232842").
bool isYtDlpVersionLine(const QString &line);

// True when version names a release on or after the given date; false for text that is not a
// version.
bool ytDlpVersionAtLeast(const QString &version, int year, int month, int day);
