#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class QImage;

// Writes a picture of what the video window shows as a PNG into a folder, off the GUI thread,
// and says how it went: saved with the file's name, or failed with a sentence for the user.
class ScreenshotSaver : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The user's Pictures folder, else the home folder.
    static QString defaultFolder();
    // "Tandemvue NAME 2027-01-04 08-30-12.png": the media's name without the characters a file
    // name cannot hold on either system, at most 60 of them.
    static QString fileNameFor(const QString &mediaName, const QDateTime &when);

    // folder: empty for the default one. A name already taken gets " (2)", " (3)" …
    // A folder that cannot be written gives way to the default one, and the sentence says so.
    void save(const QImage &picture, const QString &folder, const QString &mediaName);

signals:
    // instead: empty when the picture went where it was asked to; else the sentence that says
    // where it went and why.
    void saved(const QString &path, const QString &instead);
    void failed(const QString &sentence);
};
