#include "settings_dialog.h"

#include "control_choices.h"
#include "control_styles.h"
#include "framed_dialog.h"
#include "player_preferences.h"
#include "screen_fit.h"
#include "screenshot_saver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kStyle[] = R"(
#aboutRoot QCheckBox { color: #ddd; spacing: 8px; }
#aboutRoot QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #888;
                                  border-radius: 3px; background: #00202E; }
#aboutRoot QCheckBox::indicator:hover { border-color: #ccc; }
#aboutRoot QCheckBox::indicator:checked { background: #1F6FB2; border-color: #aaa;
                                          image: url(:/icons/check.svg); }
#aboutRoot QLineEdit { background: #00202E; border: 1px solid #888; border-radius: 4px;
                       padding: 4px; color: #ddd; }
#aboutRoot QLineEdit:focus { border-color: #aaa; }
QPushButton#chooseScreenshotFolderBtn, QPushButton#defaultScreenshotFolderBtn {
    background: #00202E; border: 1px solid #888; border-radius: 4px; color: #ddd;
    padding: 4px 10px; }
QPushButton#chooseScreenshotFolderBtn:hover, QPushButton#defaultScreenshotFolderBtn:hover {
    border-color: #aaa; color: #fff; }
QLabel#settingsProblem { color: #FFD54A; }
QLabel#settingsNote { color: #aaa; }
)";

// Shutter glasses take the shutter mode of each file's own packing (file_stereo_rule.h), so the
// two shutter modes are one choice here.
void addOutputChoices(QComboBox *combo)
{
    combo->addItem(QStringLiteral("The output chosen last"), QString());
    combo->setItemData(0, QStringLiteral("A 3D file opens in the 3D MODE you chose last"),
                       Qt::ToolTipRole);
    for (const ComboChoice &choice : stereoModeChoices()) {
        const QString code = choice.value.toString();
        if (code == QLatin1String("tb"))
            continue;
        if (code == QLatin1String("sbs")) {
            combo->addItem(QStringLiteral("SBS / TB: shutter glasses"), code);
            combo->setItemData(combo->count() - 1,
                               QStringLiteral("Shutter glasses with the 3D Dongle: side by side "
                                              "or top-bottom, as the file is packed"),
                               Qt::ToolTipRole);
            continue;
        }
        combo->addItem(choice.text, code);
        combo->setItemData(combo->count() - 1, choice.toolTip, Qt::ToolTipRole);
    }
}

QLabel *fieldLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

} // namespace

SettingsDialog::SettingsDialog(PlayerPreferences *preferences, QWidget *parent)
    : QDialog(parent), m_preferences(preferences)
{
    setWindowTitle(QStringLiteral("Settings"));
    const FramedDialogParts parts = buildFramedDialog(
        this,
        QLatin1String(kStyle) + comboStyleSheet(QStringLiteral("border:1px solid #888; "
                                                               "border-radius:4px;")),
        QMargins(16, 10, 16, 18), QStringLiteral("Settings"), 1.3);
    QWidget *fields = buildFields();
    parts.layout->addWidget(scrollableBody(fields, parts.root), 1);
    // Return in a field takes what was typed; it must not press a button of the dialog.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QMargins margins = parts.layout->contentsMargins();
    fitDialogToScreen(
        this, QSize(fields->sizeHint().width() + bar + margins.left() + margins.right() + 2, 0));
}

QWidget *SettingsDialog::buildFields()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    column->addLayout(form);

    const auto languageField = [this](const char *name, const QString &text) {
        auto *field = new QLineEdit(text);
        field->setObjectName(QLatin1String(name));
        field->setPlaceholderText(QStringLiteral("The file's own choice"));
        field->setToolTip(QStringLiteral("Language codes such as en, eng or pt-BR, best first, "
                                         "parted by commas; from the next video on"));
        field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 34);
        return field;
    };
    m_audioLanguages = languageField("audioLanguagesEdit", m_preferences->audioLanguages());
    connect(m_audioLanguages, &QLineEdit::editingFinished, this,
            [this] { takeLanguages(m_audioLanguages, true); });
    form->addRow(fieldLabel(QStringLiteral("Audio languages"), m_audioLanguages), m_audioLanguages);
    m_subtitleLanguages =
        languageField("subtitleLanguagesEdit", m_preferences->subtitleLanguages());
    connect(m_subtitleLanguages, &QLineEdit::editingFinished, this,
            [this] { takeLanguages(m_subtitleLanguages, false); });
    form->addRow(fieldLabel(QStringLiteral("Subtitle languages"), m_subtitleLanguages),
                 m_subtitleLanguages);

    m_hardwareDecoding = new QCheckBox(QStringLiteral("Decode on the graphics card"));
    m_hardwareDecoding->setObjectName(QStringLiteral("hardwareDecodingBox"));
    m_hardwareDecoding->setChecked(m_preferences->hardwareDecoding());
    m_hardwareDecoding->setToolTip(QStringLiteral("Less work for the processor where the "
                                                  "graphics card can decode the video; turn it "
                                                  "off if the picture shows faults"));
    connect(m_hardwareDecoding, &QCheckBox::toggled, this, [this](bool on) {
        if (m_preferences)
            m_preferences->setHardwareDecoding(on);
    });
    form->addRow(fieldLabel(QStringLiteral("Hardware decoding"), m_hardwareDecoding),
                 m_hardwareDecoding);

    m_outputFor3D = new QComboBox;
    m_outputFor3D->setObjectName(QStringLiteral("outputFor3DCombo"));
    addOutputChoices(m_outputFor3D);
    // Both shutter modes are the one shutter choice.
    const QString output = m_preferences->outputFor3DFiles();
    m_outputFor3D->setCurrentIndex(std::max(
        0,
        m_outputFor3D->findData(output == QLatin1String("tb") ? QStringLiteral("sbs") : output)));
    m_outputFor3D->setToolTip(QStringLiteral("How a video known to be 3D is shown when it "
                                             "opens; a choice made for the file itself wins"));
    connect(m_outputFor3D, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_preferences)
            m_preferences->setOutputFor3DFiles(m_outputFor3D->itemData(index).toString());
    });
    form->addRow(fieldLabel(QStringLiteral("3D files open in"), m_outputFor3D), m_outputFor3D);

    m_anaglyph = new QComboBox;
    m_anaglyph->setObjectName(QStringLiteral("anaglyphCombo"));
    for (const ComboChoice &choice : anaglyphChoices())
        m_anaglyph->addItem(choice.text, choice.value);
    m_anaglyph->setItemData(0,
                            QStringLiteral("Red from the left eye, green and blue from the "
                                           "right"),
                            Qt::ToolTipRole);
    m_anaglyph->setItemData(1,
                            QStringLiteral("Both eyes mixed for truer colours and less "
                                           "ghosting"),
                            Qt::ToolTipRole);
    m_anaglyph->setCurrentIndex(m_preferences->anaglyph());
    m_anaglyph->setToolTip(QStringLiteral("The colour mix of the RB output"));
    connect(m_anaglyph, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_preferences)
            m_preferences->setAnaglyph(index);
    });
    form->addRow(fieldLabel(QStringLiteral("Anaglyph mix"), m_anaglyph), m_anaglyph);

    // The folder's name takes the whole width; its buttons go under it.
    auto *folderColumn = new QVBoxLayout;
    folderColumn->setContentsMargins(0, 0, 0, 0);
    folderColumn->setSpacing(6);
    auto *folderRow = new QHBoxLayout;
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->setSpacing(6);
    m_screenshotFolder = new QLineEdit(QDir::toNativeSeparators(m_preferences->screenshotFolder()));
    m_screenshotFolder->setObjectName(QStringLiteral("screenshotFolderEdit"));
    m_screenshotFolder->setPlaceholderText(
        QDir::toNativeSeparators(ScreenshotSaver::defaultFolder()));
    m_screenshotFolder->setToolTip(QStringLiteral("Where Ctrl+S saves the picture; empty for "
                                                  "your Pictures folder"));
    connect(m_screenshotFolder, &QLineEdit::editingFinished, this,
            [this] { takeScreenshotFolder(m_screenshotFolder->text()); });
    folderColumn->addWidget(m_screenshotFolder);
    folderColumn->addLayout(folderRow);
    auto *choose = new QPushButton(QStringLiteral("Choose…"));
    choose->setObjectName(QStringLiteral("chooseScreenshotFolderBtn"));
    choose->setToolTip(QStringLiteral("Pick the folder for screenshots"));
    connect(choose, &QPushButton::clicked, this, &SettingsDialog::chooseScreenshotFolder);
    folderRow->addWidget(choose);
    auto *pictures = new QPushButton(QStringLiteral("Pictures"));
    pictures->setObjectName(QStringLiteral("defaultScreenshotFolderBtn"));
    pictures->setToolTip(QStringLiteral("Save screenshots in your Pictures folder again"));
    connect(pictures, &QPushButton::clicked, this, [this] {
        m_screenshotFolder->clear();
        takeScreenshotFolder(QString());
    });
    folderRow->addWidget(pictures);
    folderRow->addStretch();
    form->addRow(fieldLabel(QStringLiteral("Screenshots"), m_screenshotFolder), folderColumn);

    m_playNext = new QCheckBox(QStringLiteral("Play the folder's next video"));
    m_playNext->setObjectName(QStringLiteral("playNextBox"));
    m_playNext->setChecked(m_preferences->playNextInFolder());
    m_playNext->setToolTip(QStringLiteral("When a local video ends, open the next one of its "
                                          "folder in name order"));
    connect(m_playNext, &QCheckBox::toggled, this, [this](bool on) {
        if (m_preferences)
            m_preferences->setPlayNextInFolder(on);
    });
    form->addRow(fieldLabel(QStringLiteral("At the end"), m_playNext), m_playNext);

    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("settingsProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->hide();
    column->addWidget(m_problem);
    auto *note = new QLabel(QStringLiteral("Each setting holds at once; the languages from the "
                                           "next video on."));
    note->setObjectName(QStringLiteral("settingsNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch();
    return body;
}

void SettingsDialog::takeLanguages(QLineEdit *field, bool audio)
{
    if (!m_preferences)
        return;
    const QString text = field->text();
    const QString problem =
        audio ? m_preferences->setAudioLanguages(text) : m_preferences->setSubtitleLanguages(text);
    // The field shows what holds now; the sentence says what was left out.
    field->setText(audio ? m_preferences->audioLanguages() : m_preferences->subtitleLanguages());
    setProblem(field->objectName(), problem);
}

void SettingsDialog::takeScreenshotFolder(const QString &folder)
{
    if (!m_preferences)
        return;
    const QString problem = m_preferences->setScreenshotFolder(folder);
    // A refused folder stays in the field, to be mended; the one before still holds.
    if (problem.isEmpty())
        m_screenshotFolder->setText(QDir::toNativeSeparators(m_preferences->screenshotFolder()));
    setProblem(m_screenshotFolder->objectName(), problem);
}

void SettingsDialog::chooseScreenshotFolder()
{
    const QString start = m_preferences && !m_preferences->screenshotFolder().isEmpty()
                              ? m_preferences->screenshotFolder()
                              : ScreenshotSaver::defaultFolder();
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Folder for screenshots"), start);
    if (folder.isEmpty())
        return;
    m_screenshotFolder->setText(QDir::toNativeSeparators(folder));
    takeScreenshotFolder(folder);
}

void SettingsDialog::setProblem(const QString &field, const QString &sentence)
{
    if (sentence.isEmpty())
        m_problems.remove(field);
    else
        m_problems.insert(field, sentence);
    QStringList sentences;
    for (const QString &text : m_problems)
        sentences.append(text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.'));
    m_problem->setText(sentences.join(QLatin1Char(' ')));
    const bool shown = !sentences.isEmpty();
    if (shown == m_problem->isVisibleTo(this) && !shown)
        return;
    m_problem->setVisible(shown);
    // The sentence is read in full: the dialog takes the height it needs, within the screen.
    if (isVisible())
        fitDialogToScreen(this, QSize(width(), 0));
}

SettingsDialog::~SettingsDialog()
{
    takeWaitingFields();
    // Hiding, on the way out, takes the focus from a field: its end of editing must not reach
    // a dialog that is half gone.
    for (QLineEdit *field : {m_audioLanguages, m_subtitleLanguages, m_screenshotFolder})
        field->disconnect(this);
}

void SettingsDialog::takeWaitingFields()
{
    if (m_audioLanguages->isModified())
        takeLanguages(m_audioLanguages, true);
    if (m_subtitleLanguages->isModified())
        takeLanguages(m_subtitleLanguages, false);
    if (m_screenshotFolder->isModified())
        takeScreenshotFolder(m_screenshotFolder->text());
}

void SettingsDialog::done(int result)
{
    takeWaitingFields();
    QDialog::done(result);
}
