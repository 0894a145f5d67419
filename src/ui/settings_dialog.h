#pragma once

#include <QDialog>
#include <QMap>
#include <QPointer>

class PlayerPreferences;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The player's settings in one small dialog: preferred audio and subtitle languages, hardware
// decoding, the output 3D files open in, the anaglyph's mix, the screenshot folder and playing
// the folder's next video. Every change holds at once (the languages from the next video), so
// there is nothing to confirm; what cannot be taken is said under the fields in one sentence,
// and the setting before stays. Modal and frameless like the other dialogs.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    SettingsDialog(PlayerPreferences *preferences, QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // What was typed and not yet taken is taken before the dialog goes.
    void done(int result) override;

private:
    QWidget *buildFields();
    void takeWaitingFields();
    void takeLanguages(QLineEdit *field, bool audio);
    void takeScreenshotFolder(const QString &folder);
    void chooseScreenshotFolder();
    void setProblem(const QString &field, const QString &sentence);

    QPointer<PlayerPreferences> m_preferences;
    QLineEdit *m_audioLanguages = nullptr;
    QLineEdit *m_subtitleLanguages = nullptr;
    QCheckBox *m_hardwareDecoding = nullptr;
    QComboBox *m_outputFor3D = nullptr;
    QComboBox *m_anaglyph = nullptr;
    QLineEdit *m_screenshotFolder = nullptr;
    QCheckBox *m_playNext = nullptr;
    QLabel *m_problem = nullptr;
    // The last refusal of each field, by field; shown together.
    QMap<QString, QString> m_problems;
};
