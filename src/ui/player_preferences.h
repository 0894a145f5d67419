#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class PlaybackModel;
class PlayerCommands;
class StereoController;

// The player's standing choices that the settings dialog shows: the languages tracks are picked
// by, hardware decoding, the output of 3D files, the anaglyph's mix, the screenshot folder and
// whether the end of a video opens the folder's next one. Each is read from the settings store
// (a stored value that is not sound reads as the default, or the sound part of it), and each
// change is checked, stored and put into effect at once: the engine's choices reach the model,
// the anaglyph's mix is an action of the commands. GUI thread only.
class PlayerPreferences : public QObject {
    Q_OBJECT

public:
    PlayerPreferences(PlaybackModel *playback, PlayerCommands *commands, StereoController *stereo,
                      QObject *parent = nullptr);

    // The stored engine choices into the model's engine, before its first file (they are the
    // engine's own options, which nothing else sets).
    static void applyStored(PlaybackModel *playback);

    // The codes as the field shows them ("en, de"); empty for the file's own default tracks.
    QString audioLanguages() const;
    QString subtitleLanguages() const;
    // The sound codes of the text are kept and hold from the next file; empty when all of it
    // was taken, else the sentence that says what was left out.
    QString setAudioLanguages(const QString &text);
    QString setSubtitleLanguages(const QString &text);

    // The stored choice, else the machine's own (on where there is a graphics card).
    bool hardwareDecoding() const;
    void setHardwareDecoding(bool enabled);

    // A 3D mode code, or empty for the output last chosen.
    QString outputFor3DFiles() const;
    void setOutputFor3DFiles(const QString &code);

    // 0 simple, 1 Dubois, as the 3D controller holds it.
    int anaglyph() const;
    void setAnaglyph(int style);

    // Empty for the user's Pictures folder.
    QString screenshotFolder() const;
    // Empty when the folder is taken (empty text: the Pictures folder again); else the sentence
    // that says why not, and the folder before stays.
    QString setScreenshotFolder(const QString &folder);

    bool playNextInFolder() const;
    void setPlayNextInFolder(bool enabled);

signals:
    // After any of the choices above has been taken.
    void changed();

private:
    QString takeLanguages(const QString &text, void (*store)(const QStringList &));
    void applyLanguages();

    QPointer<PlaybackModel> m_playback;
    QPointer<PlayerCommands> m_commands;
    QPointer<StereoController> m_stereo;
};
